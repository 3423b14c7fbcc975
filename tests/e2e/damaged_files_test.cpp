// The real varnix binary fed damaged and hostile files, and denied its saves: each damaged file is
// refused with its log line and the game plays on or quits cleanly; a save the disk refuses is
// reported to the player and the log, and what was saved before is kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/highscores.h"
#include "interface/replays.h"
#include "platform/general.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

std::string Floats(float value, int count) {
    std::string bytes;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < count; i++)
        for (int b = 0; b < 4; b++) bytes.push_back(char(uint8_t(bits >> (8 * b))));
    return bytes;
}

std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

// What the game writes to standard error or the log when it is run under a sanitizer and finds
// something: none of it may appear.
void ExpectNoFaultReport(const RUN_RESULT& run) {
    for (const char* report : {"MEMORY FAULT", "runtime error", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(run.errors.find(report), std::string::npos) << report << "\n" << run.errors;
}

// The free drive of the menus, a pause and its return (which writes "config.dat"), then back to
// the menus by the pause's quit and out by the quit question.
std::string DriveAndQuitInput() {
    return BuildKeyScript({
        {200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {240, "RETURN"}, {300, "RETURN"}, {340, "RETURN"},
        {400, "ESCAPE"}, {416, "ESCAPE"},                  // pause and go on: the configuration is saved
        {430, "ESCAPE"}, {442, "UP"}, {446, "RETURN"}, {450, "LEFT"}, {454, "RETURN"},  // quit the drive
        {490, "ESCAPE"}, {510, "RIGHT"}, {530, "RETURN"},  // and the game
    });
}
constexpr int DRIVE_LAST_FRAME = 900;

class DamagedFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    static RUN_RESULT Run(const std::string& input, int frames, const std::string& shots = "") {
        WriteBytes("input.txt", input);
        std::vector<std::string> settings = {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                             "VARNIX_EXIT_AFTER=" + std::to_string(frames)};
        if (!shots.empty()) settings.push_back("VARNIX_SHOTS=" + shots);
        return RunProgram(VARNIX_BINARY, {}, settings);
    }
    static std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }
    TestDirectory dir;
};

// A saved replay whose set-up names no game, beside a director file with its cameras: the load
// screen refuses it, and the program still quits with every block freed once.
TEST_F(DamagedFilesTest, AReplayWithADamagedSetUpIsRefusedAndTheProgramQuitsClean) {
    InitMemoryTracking();
    REPLAY_CONFIG setup{};
    setup.kind = 99;
    WriteBytes("ReplayData/User/$TEMP$.CFG", std::string(reinterpret_cast<const char*>(&setup), sizeof setup));
    WriteBytes("ReplayData/User/$TEMP$.PADS", std::string(64, '\0'));
    ASSERT_EQ(SaveReplay(0, "damaged"), 1) << "the replay file holds the set-up, the cameras and the pads";
    for (const char* temporary : {"$TEMP$.CFG", "$TEMP$.CAMS", "$TEMP$.PADS"})
        std::filesystem::remove("ReplayData/User/" + std::string(temporary));

    // The replays, the load screen, its first slot.
    const RUN_RESULT run =
        Run(BuildKeyScript({{200, "RIGHT"}, {220, "RETURN"}, {250, "RETURN"}, {290, "RETURN"}}), 360, "340");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    const std::string log = Log();
    EXPECT_NE(log.find("LoadReplayConfig: the set-up names no kind of game; not loaded\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("MEMORY FAULT"), std::string::npos) << log;
    EXPECT_TRUE(MatchesPicture("damaged_replay_refused", ReadQuarterShot(340))) << "the load screen says so";
}

// Files a player could change, damaged at once: a sine table of NaNs, a city start record of
// random bytes, a sample list naming a file outside the game and a fly-by of NaNs. Each is
// refused with its line and the drive is played.
TEST_F(DamagedFilesTest, HostileFilesAreRefusedAndTheDriveIsPlayed) {
    WriteBytes("FSIN.DAT", Floats(std::numeric_limits<float>::quiet_NaN(), 4096));
    std::filesystem::create_directories("ReplayData");
    WriteBytes("ReplayData/StartPos.0", RandomBytes(328, 7));
    // Without its own start the drive starts from the city's start record.
    std::string script = ReadBytes("Scripts/Missions/Mission46.dms");
    script.erase(script.find("SETPLAYERPOSITION"), script.find('\n', script.find("SETPLAYERPOSITION")) + 1 -
                                                       script.find("SETPLAYERPOSITION"));
    WriteBytes("Scripts/Missions/Mission46.dms", script);
    WriteBytes("master.dss", ReadBytes("master.dss") + "..\\..\\..\\..\\etc\\passwd /LOOP\n");
    const std::string nanFlyBy =
        "VARNIX Fly-By Text-file\n\nKey frame    0\n  Position: nan, 0.0, 0.0\n  Rotation: 1.0, 0.0, 0.0, 0.0\n"
        "  Zoom:     nan\n  Frame:    0\n\nKey frame    1\n  Position: 0.0, inf, 0.0\n  Rotation: nan, 0.0, 0.0, 0.0\n"
        "  Zoom:     1152.0\n  Frame:    100\n\nEnd of Fly-By\n";
    for (const char* mission : {"MISSION0.FBD", "MISSION46.FBD"}) WriteBytes("Scripts/FLYBY/" + std::string(mission), nanFlyBy);

    const RUN_RESULT run = Run(DriveAndQuitInput(), DRIVE_LAST_FRAME);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    const std::string log = Log();
    for (const char* line : {"LoadSineTable: FSIN.DAT holds values outside -1..1; it is not used\n",
                             "ReadCarRecordFile: ReplayData\\StartPos.0 holds a damaged car record; it is not used\n",
                             "LoadSampleList: ..\\..\\..\\..\\ETC\\PASSWD is not a file under the data directory; not loaded\n",
                             "ReadFlyByFile: SCRIPTS\\FLYBY\\MISSION"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const size_t ended = log.find("EndGame: ");
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_NE(log.substr(ended, log.find('\n', ended) - ended).find(" ticks"), std::string::npos);
    EXPECT_FALSE(PathExists("frame_" + std::to_string(DRIVE_LAST_FRAME - 1) + ".bmp")) << "the program quit itself";
}

// A career save whose sum is right but whose car is none of the player's: the career continues
// from its room, the motel, with the first car.
TEST_F(DamagedFilesTest, ACareerSaveWithAHugeCarContinuesWithTheFirstCar) {
    WriteBytes("DATA/MLADDER.DML", "SETCITY [MIAMI]\nROOM\nMISSION 2\nENDROOM\nEND\n");
    SAVE_GAME save{};
    std::memcpy(save.name, "Huge car", 9);
    save.citiesUnlocked = 2;
    save.ladderRecord = 1;  // the ladder's room
    save.careerCar = 0x7fffffff;
    const SAVE_HEADER header = {SAVE_GAME_MAGIC, ByteSum(&save, sizeof save)};
    WriteBytes("SAVES/GAME1.BIN", std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                                      std::string(reinterpret_cast<const char*>(&save), sizeof save));
    // The career, "load a career", its first slot; the window closes in the motel.
    const RUN_RESULT run = Run(BuildKeyScript({{200, "RETURN"}, {240, "DOWN"}, {260, "RETURN"}, {300, "RETURN"}}), 520);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    const std::string log = Log();
    const size_t restored = log.find("RestoreSavedCareer: the save's car is none of the player's cars; the first is used\n");
    ASSERT_NE(restored, std::string::npos) << log;
    const size_t motel = log.find("RunMotel: the motel opens in city 0\n", restored);
    ASSERT_NE(motel, std::string::npos) << log;
    EXPECT_NE(log.find("RunMotel: the motel closes with -1, car 0\n", motel), std::string::npos) << log;
}

// A sine table of values near the float's largest is refused as the NaNs are.
TEST_F(DamagedFilesTest, ASineTableOfHugeValuesIsRefused) {
    WriteBytes("FSIN.DAT", Floats(3.4e38f, 4096));
    const RUN_RESULT run = Run(GetFreeDriveInput(), GetFirstDriveFrame() + 2, std::to_string(GetFirstDriveFrame()));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    EXPECT_NE(Log().find("LoadSineTable: FSIN.DAT holds values outside -1..1; it is not used\n"), std::string::npos);
    // The table computed in its place is the kit's own: the drive opens as it always does.
    EXPECT_TRUE(MatchesPicture("frontend_first_drive_frame", ReadQuarterShot(GetFirstDriveFrame())));
}

// The replay of a drive is watched to its end and then saved to the first slot, whose file cannot
// be written (its temporary name is taken by a directory no user may replace): the pause menu's
// message page tells the player, the old file stays, and the log and standard error say why.
TEST_F(DamagedFilesTest, AReplayThatCannotBeSavedIsToldOnThePauseMenusMessagePage) {
    WriteBytes("SAVES/REPLAY1.BIN", "saved before");
    std::filesystem::create_directories("SAVES/REPLAY1.BIN.tmp/held");
    const std::string input = BuildKeyScript({
        {200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {240, "RETURN"}, {300, "RETURN"}, {340, "RETURN"},
        {396, "ESCAPE"}, {412, "DOWN"}, {418, "DOWN"}, {424, "DOWN"}, {430, "DOWN"}, {436, "DOWN"},
        {444, "RETURN"}, {456, "LEFT"}, {464, "RETURN"},  // view the replay, and yes
        {570, "DOWN"}, {576, "DOWN"}, {582, "RETURN"},    // at its end: save the replay
        {600, "RETURN"}, {610, "A"}, {620, "RETURN"},     // in the first slot, named "a"
    });
    const RUN_RESULT run = Run(input, 660, "640");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    EXPECT_EQ(ReadBytes("SAVES/REPLAY1.BIN"), "saved before");
    EXPECT_NE(Log().find("SaveFile: SAVES\\REPLAY1.BIN was not saved (Is a directory); the old file is kept\n"),
              std::string::npos)
        << Log();
    EXPECT_NE(run.errors.find("varnix: SAVES\\REPLAY1.BIN was not saved: Is a directory\n"), std::string::npos)
        << run.errors;
    EXPECT_TRUE(MatchesPicture("replay_not_saved", ReadQuarterShot(640))) << "the message page over the replay's end";
}

// ---- Saves the disk refuses ------------------------------------------------------------------

// Runs the program in "data" under a file-size limit, or with "data" read-only to it (as root,
// which may write anywhere, the child gives up root first).
RUN_RESULT RunDenied(const std::vector<std::string>& environment, rlim_t fileSizeLimit, bool readOnly) {
    const std::string errorsPath = std::filesystem::absolute("program.stderr").string();
    const pid_t child = fork();
    if (child == 0) {
        const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(errors, 2);
        dup2(open("/dev/null", O_RDONLY), 0);
        if (chdir("data") != 0) _exit(126);
        if (fileSizeLimit != RLIM_INFINITY) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (readOnly && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        execl(VARNIX_BINARY, VARNIX_BINARY, nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RUN_RESULT result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(errorsPath)};
    std::filesystem::remove(errorsPath);
    return result;
}

class DeniedSavesTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("data");
        ASSERT_EQ(chdir("data"), 0);
        const bool made = RunDataKit() == 0;
        // The high scores saved by an earlier game.
        InitHighScores();
        SaveHighScores();
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_TRUE(made);
        ASSERT_TRUE(PathExists("data/SAVES/SCORES.HI"));
        WriteBytes("data/input.txt", DriveAndQuitInput());
        scores = ReadBytes("data/SAVES/SCORES.HI");
        config = ReadBytes("data/config.dat");
    }
    std::vector<std::string> Settings() const {
        return {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                "VARNIX_EXIT_AFTER=" + std::to_string(DRIVE_LAST_FRAME)};
    }
    static void SetDirectoriesWritable(bool writable) {
        const auto mode = writable ? std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec
                                   : std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
        std::filesystem::permissions(".", std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec);
        std::vector<std::filesystem::path> directories = {"data"};
        for (const auto& entry : std::filesystem::recursive_directory_iterator("data"))
            if (entry.is_directory()) directories.push_back(entry.path());
        for (const auto& directory : directories) std::filesystem::permissions(directory, mode);
    }
    TestDirectory dir;
    std::string scores, config;
};

// The high-score table is longer than the limit: its save at the drive's start fails, the game is
// not ended by the signal the limit raises, and the old table is kept whole.
TEST_F(DeniedSavesTest, AFileSizeLimitFailsTheSaveWithALineAndKeepsTheOldFile) {
    ASSERT_GT(scores.size(), 4096u);
    const RUN_RESULT run = RunDenied(Settings(), 4096, false);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    EXPECT_EQ(ReadBytes("data/SAVES/SCORES.HI"), scores);
    EXPECT_FALSE(PathExists("data/SAVES/SCORES.HI.tmp"));
    const std::string log = ReadBytes("data/debug.log");
    EXPECT_NE(log.find("SaveFile: SAVES\\SCORES.HI was not saved (File too large); the old file is kept\n"),
              std::string::npos)
        << log;
    EXPECT_NE(run.errors.find("varnix: SAVES\\SCORES.HI was not saved: File too large\n"), std::string::npos)
        << run.errors;
    EXPECT_NE(log.find("EndGame: "), std::string::npos) << "the drive was played";
}

// Nothing in the directory may be written: the log goes to standard error, each save says why
// it failed, and the files saved before stay as they were.
TEST_F(DeniedSavesTest, AReadOnlyDataDirectoryLogsToStandardErrorAndKeepsTheSavedFiles) {
    SetDirectoriesWritable(false);
    const RUN_RESULT run = RunDenied(Settings(), RLIM_INFINITY, true);
    SetDirectoriesWritable(true);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoFaultReport(run);
    EXPECT_FALSE(PathExists("data/debug.log"));
    EXPECT_NE(run.errors.find("varnix: debug.log cannot be written (Permission denied); its lines follow here\n"),
              std::string::npos)
        << run.errors;
    for (const char* line : {"SaveFile: SAVES\\SCORES.HI was not saved (Permission denied); the old file is kept\n",
                             "SaveFile: config.dat was not saved (Permission denied); the old file is kept\n",
                             "Attempting to load: Scripts\\Missions\\Mission46.dms\n"})
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    EXPECT_EQ(ReadBytes("data/SAVES/SCORES.HI"), scores);
    EXPECT_EQ(ReadBytes("data/config.dat"), config);
}

}  // namespace
