// varnix-datakit OUT_DIR: writes the game's sample data set into OUT_DIR.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datakit/cdtracks.h"
#include "datakit/city_level.h"
#include "datakit/city_map.h"
#include "datakit/city_pedestrians.h"
#include "datakit/config_writer.h"
#include "datakit/demo_replays.h"
#include "datakit/free_drives.h"
#include "datakit/frontend_data.h"
#include "datakit/languages.h"
#include "datakit/keynames.h"
#include "datakit/ladder.h"
#include "datakit/missions.h"
#include "datakit/motel_data.h"
#include "datakit/movies.h"
#include "datakit/recordings.h"
#include "datakit/sine_table.h"
#include "datakit/sounds.h"
#include "datakit/training_ghost.h"

// The directories the game writes into.
static const char* const GameDirectories[] = {"SAVES", "ReplayData/User", "Scripts"};

// Parents are made along the way, so "ReplayData/User" needs no entry for "ReplayData". A
// directory that already exists is no error, so the kit can be run again over the same place.
static int MakeDirectories(const std::filesystem::path& out) {
    std::error_code error;
    for (const char* directory : GameDirectories) {
        std::filesystem::create_directories(out / directory, error);
        if (error) return 0;
    }
    return 1;
}

// Exits with 2 when the argument count is wrong, 1 when a directory or a data file cannot be
// written, and 0 when all steps succeed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnix-datakit OUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    // MakeDirectories runs only if the output directory itself could be made, as the test stops at
    // the first error.
    if (error || !MakeDirectories(out)) {
        std::fprintf(stderr, "varnix-datakit: cannot create directories in %s\n", argv[1]);
        return 1;
    }
    // A writer fits the table if it takes the output directory and returns nonzero on success; its
    // text completes the message "cannot write the ...".
    struct STEP {
        const char* what;
        int (*write)(const char*);
    };
    const STEP steps[] = {
        {"config.dat", WriteDefaultConfig},
        {"language files", WriteLanguageFiles},
        {"sine table", WriteSineTable},
        {"sounds", WriteSoundFiles},
        {"mission scripts", WriteMissionScripts},
        {"free drives", WriteFreeDriveScripts},
        {"demo replays", WriteDemoReplays},
        {"mission ladder", WriteLadderFile},
        {"key names", WriteKeyNameFiles},
        {"CD tracks", WriteCdTracks},
        {"movies", WriteMovieFiles},
        {"cities", WriteCityLevels},
        {"pedestrians' motion files", WritePedestrianMotion},
        {"overhead map", WriteCityOverheadMap},
        {"front end's textures and pictures", WriteFrontEndData},
        {"motel", WriteMotelData},
        {"training ghost", WriteTrainingGhost},
        {"recorded replays and chases", WriteKitRecordings},
    };
    // Steps run in table order, and the first that returns 0 ends the program. What earlier steps
    // wrote is not removed, so a failed run can leave a partial data set.
    for (const STEP& step : steps) {
        if (!step.write(argv[1])) {
            std::fprintf(stderr, "varnix-datakit: cannot write the %s\n", step.what);
            return 1;
        }
    }
    return 0;
}
