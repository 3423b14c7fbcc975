/*
 * Runs programs as child processes, prepares their data in the working directory and reads back
 * what they leave there. RunDataKit lays out the data, RunProgram runs a binary with settings such
 * as a key script, and ReadShot or ReadConfigBody picks up the results. The kit is written once
 * into a cache beside the kit program and copied from there. Results are found by relative name,
 * so these calls must share a working directory.
 */
#include "support/program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "support/testdir.h"

// Blocks until the child ends. A normal exit gives its code and a signal 128 plus its number, so
// signal 11 gives 139; 127 also stands for a program that could not be started.
RUN_RESULT RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
    // One fixed name in the working directory, so two runs there must not overlap.
    const std::string errorsPath = "program.stderr";
    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        // putenv keeps the pointer, not a copy; the strings live until execv, and the change stays
        // in the child.
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RUN_RESULT result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(errorsPath)};
    unlink(errorsPath.c_str());
    return result;
}

// The kit's files depend only on the kit program, so the tests of one build copy one written
// kit rather than each writing its own (the kit plays whole games to record its replays). The
// copy is keyed by the program's time and size; the first test to need it writes it under a lock.
static std::string GetKitCachePath() {
    struct stat info {};
    if (stat(VARNIX_DATAKIT_BINARY, &info) != 0) return "";
    const std::filesystem::path binary(VARNIX_DATAKIT_BINARY);
    return (binary.parent_path() / "kit-cache" /
            ("kit-" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "-" +
             std::to_string(info.st_size)))
        .string();
}

// Another build's kits are of no further use.
static void RemoveOtherKits(const std::filesystem::path& kit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kit.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Keeps names that start with the kit's own, so the lock file held at this moment
        // survives.
        if (name.rfind(kit.filename().string(), 0) != 0) std::filesystem::remove_all(entry.path(), error);
    }
}

static int WriteCachedKit(const std::string& kit) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(kit).parent_path(), error);
    const int lock = open((kit + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0) return -1;
    // Other callers wait here, then find the finished directory and skip the writing.
    flock(lock, LOCK_EX);
    int exitCode = 0;
    if (!std::filesystem::is_directory(kit, error)) {
        RemoveOtherKits(kit);
        // Written under another name and renamed when complete, so a directory with the final name
        // is a whole kit; a leftover from an interrupted run is cleared first.
        const std::string partial = kit + ".part";
        std::filesystem::remove_all(partial, error);
        std::filesystem::create_directories(partial, error);
        exitCode = RunProgram(VARNIX_DATAKIT_BINARY, {partial}, {}).exitCode;
        if (exitCode == 0) std::filesystem::rename(partial, kit, error);
        if (exitCode == 0 && error) exitCode = -1;
        if (exitCode != 0) std::filesystem::remove_all(partial, error);
    }
    flock(lock, LOCK_UN);
    close(lock);
    return exitCode;
}

int RunDataKit(bool withIntroMovie) {
    const std::string kit = GetKitCachePath();
    if (kit.empty()) return -1;
    const int exitCode = WriteCachedKit(kit);
    if (exitCode != 0) return exitCode;
    std::error_code error;
    std::filesystem::copy(kit, ".", std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    if (error) return -1;
    // The cached kit keeps the movie and only the copy loses it, so one cache serves both choices.
    if (!withIntroMovie) unlink("FMVDATA/RENDER00.MPG");
    return 0;
}

// Past the boot pictures, round the ring to "take a ride", Miami, its first drive.
const char* GetFreeDriveInput() {
    return "1 SPACE down\n170 SPACE up\n"
           "200 LEFT down\n202 LEFT up\n210 LEFT down\n212 LEFT up\n220 LEFT down\n222 LEFT up\n"
           "240 RETURN down\n242 RETURN up\n300 RETURN down\n302 RETURN up\n340 RETURN down\n342 RETURN up\n";
}

// 45 frames after the last press in GetFreeDriveInput, at 340; a change to that script can move
// this number.
int GetFirstDriveFrame() { return 385; }

static uint32_t ReadShotWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The cast to uint8_t stops sign extension of bytes from 0x80 up: 80 02 00 00 gives 0x280,
    // which is 640.
    for (size_t i = 0; i < 4; i++) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// The step must divide 640 and 480 for the width and height to agree with the pixels pushed; step
// 4 gives 160 x 120.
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
            // Rows are stored bottom up and pixels as blue, green, red; 640 * 3 = 1920 bytes is a
            // multiple of four, so rows carry no padding.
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

CONFIG_DAT ReadConfigBody() {
    CONFIG_DAT body{};
    const std::string bytes = ReadBytes("config.dat");
    if (bytes.size() == sizeof(SAVE_HEADER) + sizeof body) std::memcpy(&body, bytes.data() + sizeof(SAVE_HEADER), sizeof body);
    return body;
}

void WriteConfigBody(const CONFIG_DAT& body) {
    // The sum is taken over the body as given, so an edited body gets a header that matches it.
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    WriteBytes("config.dat", std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                                 std::string(reinterpret_cast<const char*>(&body), sizeof body));
}
