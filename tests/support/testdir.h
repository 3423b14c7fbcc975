// A fresh temporary directory that a test works in; the old working directory comes back and
// the directory is removed when the test ends.
#pragma once

#include <string>

struct TestDirectory {
    TestDirectory();
    ~TestDirectory();
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    std::string path;
    std::string previous;
};

// Small file helpers for fixtures.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
