#pragma once
#include <cstdint>
#include <string>

// Reads the window's back buffer (before the swap) and writes it as a 24-bit
// PNG. False with a message in `error` when the file cannot be written.
bool WriteBackBufferPng(uint32_t width, uint32_t height, const std::string& path, std::string* error);

// "DIR/000090.png" for frame 90.
std::string FramePath(const std::string& dir, uint64_t frame);
