/*
 * Checks how game paths, with backslashes, drive letters and free use of case, map onto a real
 * directory tree, and that opening, renaming, removing and creating follow the same mapping. Each
 * test starts in a fresh directory whose names are deliberately spelled differently from the
 * game's. Results are checked through the plain file system with exact spelling, so a duplicate
 * made under another case would be noticed.
 */
#include "host/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testdir.h"

namespace {

namespace fs = std::filesystem;

// A tree spelled the way a data set on disk might be, with names the game spells otherwise.
class HostFiles : public testing::Test {
protected:
    void SetUp() override {
        // Without the variable, drive D falls back to the cdrom directory made below.
        unsetenv("VARNIX_CDROM");
        fs::create_directories("Scripts/Missions");
        fs::create_directories("REPLAYDATA/USER");
        fs::create_directories("cdrom/Movies");
        fs::create_directories("Dup");
        WriteBytes("Scripts/Missions/Mission1.dms", "mission");
        WriteBytes("cdrom/Movies/Intro.mpg", "movie");
        // Three files whose names differ only in case can exist together just on a case-sensitive
        // file system.
        for (const char* name : {"readme", "ReadMe", "README"}) WriteBytes(std::string("Dup/") + name, name);
    }

    // Turns a refusal into a marker text, so that failures fit the same table of expected strings
    // as successes.
    std::string Resolve(const std::string& gamePath) {
        char out[512];
        if (!ResolveGamePath(gamePath.c_str(), out, sizeof out)) return "<unresolved>";
        return out;
    }

    // Constructed before SetUp runs, so the relative paths created there land inside it.
    TestDirectory directory;
};

struct ResolveCase {
    const char* gamePath;
    const char* hostPath;
};

TEST_F(HostFiles, ResolvesGamePathsAgainstTheTreeOnDisk) {
    // Drive C is the tree itself, with or without a slash after the colon; D is the disc
    // directory, and E has no mapping. Repeated separators, single dots and a trailing separator
    // drop out. In the last tie, README wins because capitals sort before small letters.
    const ResolveCase cases[] = {
        {"Scripts\\Missions\\Mission1.dms", "Scripts/Missions/Mission1.dms"},
        {"SCRIPTS\\missions\\MISSION1.DMS", "Scripts/Missions/Mission1.dms"},
        {"scripts/Missions\\mission1.Dms", "Scripts/Missions/Mission1.dms"},
        {"C:\\Scripts\\Missions\\Mission1.dms", "Scripts/Missions/Mission1.dms"},
        {"c:scripts\\missions", "Scripts/Missions"},
        {".\\Scripts\\\\.\\Missions\\", "Scripts/Missions"},
        {"D:\\MOVIES\\intro.MPG", "cdrom/Movies/Intro.mpg"},
        {"d:\\", "cdrom"},
        {"C:\\", "."},
        // New names keep the game's spelling, inside directories that keep theirs.
        {"ReplayData\\User\\$TEMP$.CAMS", "REPLAYDATA/USER/$TEMP$.CAMS"},
        {"replaydata\\NewDir\\Sub\\File.Txt", "REPLAYDATA/NewDir/Sub/File.Txt"},
        // An exact name wins; otherwise the smallest of the names that differ only in case.
        {"dup\\ReadMe", "Dup/ReadMe"},
        {"dup\\readme", "Dup/readme"},
        {"dup\\rEADME", "Dup/README"},
        {"E:\\Scripts", "<unresolved>"},
    };
    for (const ResolveCase& test : cases) EXPECT_EQ(Resolve(test.gamePath), test.hostPath) << test.gamePath;
}

TEST_F(HostFiles, ResolvesAbsolutePathsAndTheConfiguredCdDirectory) {
    EXPECT_EQ(Resolve(directory.path + "/scripts/MISSIONS"), directory.path + "/Scripts/Missions");
    fs::create_directories("Disc/Audio");
    setenv("VARNIX_CDROM", "Disc", 1);
    // Audio exists and keeps its spelling on disk; the track does not, so its name stays as the
    // game wrote it. The variable is obeyed although it was set after earlier lookups.
    EXPECT_EQ(Resolve("D:\\audio\\Track02.wav"), "Disc/Audio/Track02.wav");
    unsetenv("VARNIX_CDROM");
}

TEST_F(HostFiles, RefusesAPathThatDoesNotFitTheBuffer) {
    const std::string hostPath = "Scripts/Missions/Mission1.dms";
    // The path has 29 characters and needs a thirtieth byte for the terminator, so 29 bytes are
    // refused and 30 are just enough.
    std::vector<char> out(hostPath.size() + 1);
    EXPECT_EQ(ResolveGamePath("scripts\\missions\\mission1.dms", out.data(), out.size() - 1), 0);
    ASSERT_EQ(ResolveGamePath("scripts\\missions\\mission1.dms", out.data(), out.size()), 1);
    EXPECT_EQ(std::string(out.data()), hostPath);
}

TEST_F(HostFiles, WritesAndReadsThroughAnySpelling) {
    FILE* out = OpenGameFile("replaydata\\user\\Saved.CAMS", "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("a\nb\n", out);
    std::fclose(out);
    EXPECT_EQ(ReadBytes("REPLAYDATA/USER/Saved.CAMS"), "a\nb\n");

    FILE* in = OpenGameFile("REPLAYDATA\\USER\\SAVED.cams", "rt");
    ASSERT_NE(in, nullptr);
    // Zero-filled and larger than the 4 bytes read, so the text is terminated for the string
    // comparison.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 4u);
    std::fclose(in);
    EXPECT_STREQ(text, "a\nb\n");
    EXPECT_EQ(GameFileExists("replaydata\\USER\\saved.cams"), 1);
}

TEST_F(HostFiles, MissingFilesAndDirectoriesAreNotFiles) {
    EXPECT_EQ(OpenGameFile("Scripts\\Missions\\Mission9.dms", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile("NoSuchDir\\Mission1.dms", "rb"), nullptr);
    EXPECT_EQ(GameFileExists("Scripts\\Missions\\Mission9.dms"), 0);
    // The path exists but is a directory, which does not count as a file.
    EXPECT_EQ(GameFileExists("Scripts\\Missions"), 0);
    EXPECT_EQ(RemoveGameFile("Scripts\\Missions\\Mission9.dms"), 0);
}

TEST_F(HostFiles, RenameReplacesTheTargetOfAnySpelling) {
    fs::create_directories("Saves");
    WriteBytes("Saves/SLOT1.SAV", "old");
    WriteBytes("Saves/$temp$.sav", "new");
    // The target must resolve to the existing SLOT1.SAV and replace it. A second file called
    // slot1.sav would leave two entries, which the count below rules out.
    ASSERT_EQ(RenameGameFile("saves\\$TEMP$.SAV", "SAVES\\slot1.sav"), 1);
    EXPECT_EQ(ReadBytes("Saves/SLOT1.SAV"), "new");
    EXPECT_FALSE(PathExists("Saves/$temp$.sav"));
    EXPECT_EQ(std::distance(fs::directory_iterator("Saves"), fs::directory_iterator()), 1);
    // The source was moved away by the first rename, so there is nothing left to rename.
    EXPECT_EQ(RenameGameFile("saves\\$TEMP$.SAV", "saves\\slot2.sav"), 0);
}

TEST_F(HostFiles, RemovesAFileNamedInAnyCase) {
    ASSERT_EQ(RemoveGameFile("scripts\\missions\\MISSION1.DMS"), 1);
    EXPECT_FALSE(PathExists("Scripts/Missions/Mission1.dms"));
    EXPECT_EQ(RemoveGameFile("scripts\\missions\\MISSION1.DMS"), 0);
}

TEST_F(HostFiles, CreatesNestedDirectoriesInsideExistingOnesOfAnotherCase) {
    ASSERT_EQ(CreateGameDirectory("replaydata\\User\\Deep\\Deeper"), 1);
    EXPECT_TRUE(fs::is_directory("REPLAYDATA/USER/Deep/Deeper"));
    // The existing upper-case directories are reused; just the missing Deep and Deeper are
    // created.
    EXPECT_FALSE(PathExists("replaydata"));
    // A directory that already exists in another case counts as success, and no second one is
    // made.
    EXPECT_EQ(CreateGameDirectory("REPLAYDATA\\user\\deep"), 1);
    EXPECT_FALSE(PathExists("REPLAYDATA/USER/deep"));
    // A file already holds this name, so no directory can be created there.
    EXPECT_EQ(CreateGameDirectory("Scripts\\Missions\\Mission1.dms"), 0);
}

}  // namespace
