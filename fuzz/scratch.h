// Fuzz targets whose readers work on the current directory run in one scratch directory of their
// own, removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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

// Writes the input as the game file the reader opens.
inline void WriteScratchFile(const char* gamePath, const uint8_t* data, size_t size) {
    FILE* file = OpenGameFile(gamePath, "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, size, 1, file) != 1) std::abort();
    std::fclose(file);
}

// The directories a target writes into besides its first.
inline void CreateScratchDirectories(std::initializer_list<const char*> directories) {
    for (const char* directory : directories)
        if (!CreateGameDirectory(directory)) std::abort();
}
