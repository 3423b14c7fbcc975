/*
 * Moves the whole process into a fresh directory under /tmp for the life of an object and back
 * afterwards, with byte-exact file helpers beside it.
 */
#include "support/testdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TestDirectory::TestDirectory() {
    char pattern[] = "/tmp/varnix-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

TestDirectory::~TestDirectory() {
    // The error_code overloads report a filesystem failure without throwing from the destructor.
    // The old directory is restored before the temporary one is deleted.
    std::error_code error;
    std::filesystem::current_path(previous, error);
    std::filesystem::remove_all(path, error);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }
