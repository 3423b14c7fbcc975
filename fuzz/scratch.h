// Fuzz targets whose readers work on the current directory run in one scratch directory of their
// own, removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/files.h"

inline std::string ScratchDirectory;

inline void RemoveScratchDirectory() {
    std::error_code error;
    std::filesystem::remove_all(ScratchDirectory, error);
}

// Creates the directory and the game directory the target writes into, once per run.
inline void EnterScratchDirectory(const char* gameDirectory) {
    if (!ScratchDirectory.empty()) return;
    char pattern[] = "/tmp/varnix-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0 || !CreateGameDirectory(gameDirectory)) std::abort();
    ScratchDirectory = pattern;
    std::atexit(RemoveScratchDirectory);
}
