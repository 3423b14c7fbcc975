#include "support/program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/testdir.h"

RUN_RESULT RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
    const std::string errorsPath = "program.stderr";
    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RUN_RESULT result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(errorsPath)};
    unlink(errorsPath.c_str());
    return result;
}

int RunDataKit(bool withIntroMovie) {
    const int exitCode = RunProgram(VARNIX_DATAKIT_BINARY, {"."}, {}).exitCode;
    if (exitCode == 0 && !withIntroMovie) unlink("FMVDATA/RENDER00.MPG");
    return exitCode;
}

// Past the boot pictures, round the ring to "take a ride", Miami, its first drive.
const char* GetFreeDriveInput() {
    return "1 SPACE down\n170 SPACE up\n"
           "200 LEFT down\n202 LEFT up\n210 LEFT down\n212 LEFT up\n220 LEFT down\n222 LEFT up\n"
           "240 RETURN down\n242 RETURN up\n300 RETURN down\n302 RETURN up\n340 RETURN down\n342 RETURN up\n";
}

int GetFirstDriveFrame() { return 385; }

static uint32_t ReadShotWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

Picture ReadShot(int frame, int step) {
    const std::string bmp = ReadBytes("frame_" + std::to_string(frame) + ".bmp");
    Picture picture;
    if (step < 1 || bmp.size() < 54 || ReadShotWord(bmp, 18) != 640 || ReadShotWord(bmp, 22) != 480) return picture;
    const size_t pixels = ReadShotWord(bmp, 10);
    if (bmp.size() < pixels + 640 * 480 * 3) return picture;
    picture.width = 640 / step;
    picture.height = 480 / step;
    for (int y = 0; y < 480; y += step)
        for (int x = 0; x < 640; x += step) {
            const auto* p = reinterpret_cast<const uint8_t*>(bmp.data() + pixels + (size_t(479 - y) * 640 + size_t(x)) * 3);
            picture.pixels.push_back(uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3)));
        }
    return picture;
}

Picture ReadQuarterShot(int frame) { return ReadShot(frame, 4); }

std::string BuildKeyScript(const std::vector<KEY_PRESS>& presses) {
    std::string script = "1 SPACE down\n170 SPACE up\n";
    for (const KEY_PRESS& press : presses) {
        script += std::to_string(press.frame) + " " + press.key + " down\n";
        script += std::to_string(press.frame + 2) + " " + press.key + " up\n";
    }
    return script;
}
