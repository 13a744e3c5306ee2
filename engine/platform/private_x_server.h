#pragma once
// An X server of the program's own, for a tool that draws off screen and
// finds no $DISPLAY: Xvfb started as a child with -displayfd (the server
// picks a free display number and says which), so tools started side by
// side never share one, and the tool stays the process the user started.
// The server is in a process group of its own (a Ctrl-C at the terminal
// reaches the tool, which then stops it) and ends with the tool: stopped
// and reaped at exit, at an abandoned end (AbandonProcess) and by the
// kernel should the tool be killed.
#include <cstdint>
#include <string>

// Starts the server with a screen of at least width x height and sets
// $DISPLAY to it. False with a message when it cannot be started.
bool StartPrivateXServer(uint32_t width, uint32_t height, std::string* error);

// The display the server answers on (":N"), empty when none was started.
const std::string& PrivateXDisplay();
