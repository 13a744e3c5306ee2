#pragma once

// Sanitizer builds: keeps dynamically loaded GL driver code mapped until exit
// so leak reports inside it can be attributed and suppressed. No-op otherwise.
void PinLibrariesForLeakReports();
