// Running the real varnix binary and the data kit from a test, in the working directory.
#pragma once

#include <string>
#include <vector>

struct RUN_RESULT {
    int exitCode;
    std::string errors;  // what the program wrote to standard error
};

// Runs the program with the settings added to the environment and nothing on standard input.
RUN_RESULT RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment);
// Writes the sample data set into the working directory; its exit code.
int RunDataKit();
// The VARNIX_INPUT lines that go from the boot pictures through the main menu to Miami's first
// free drive, picked on frame 340.
const char* GetFreeDriveInput();
