// Running the real varnix binary and the data kit from a test, in the working directory.
#pragma once

#include <string>
#include <vector>

#include "frontend/config.h"
#include "support/picture.h"

struct RUN_RESULT {
    int exitCode;
    std::string errors;  // what the program wrote to standard error
};

// Runs the program with the settings added to the environment and nothing on standard input.
RUN_RESULT RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment);
// Writes the sample data set into the working directory; its exit code. The intro movie is
// left out unless asked for: the game plays no movie whose file is missing, so a key script's
// frames go from the boot pictures straight to the front end.
int RunDataKit(bool withIntroMovie = false);
// The VARNIX_INPUT lines that go from the boot pictures through the main menu to Miami's first
// free drive, picked on frame 340.
const char* GetFreeDriveInput();
// The presented frame that first shows that drive, after its loading picture, when the run has
// VARNIX_TICK_PER_FRAME=1.
int GetFirstDriveFrame();
// The 640 x 480 shot "frame_F.bmp" of VARNIX_SHOTS at a quarter of its size (every fourth
// pixel of every fourth row) in the screen's 5-6-5 form; empty when missing or of another size.
Picture ReadQuarterShot(int frame);
// The same shot with every step-th pixel of every step-th row; step 1 is the whole frame, for
// pictures whose text must stay readable.
Picture ReadShot(int frame, int step);

// A key going down on a frame and up two frames later.
struct KEY_PRESS {
    int frame;
    const char* key;
};
// VARNIX_INPUT lines for the presses, after a key held through the boot pictures to cut them
// short.
std::string BuildKeyScript(const std::vector<KEY_PRESS>& presses);

// The body of "config.dat" in the working directory (zero when it is missing or of another
// size), and the file written anew with a body and its header.
CONFIG_DAT ReadConfigBody();
void WriteConfigBody(const CONFIG_DAT& body);
