// The sample lists the game loads ("master.dss", "cops.dss", "TITLE.DSS", "MOTEL.DSS",
// "BANK0.DSS", "BANK1.DSS") and the synthesized wave files they name, all made here from oscillators and
// seeded noise, so the kit writes the same bytes every time.
#pragma once

#include <string>
#include <vector>

// A mono PCM wave file of samples in -1..1 at rate Hz, 8 (unsigned) or 16 bits; 1 on success.
int WriteWaveFile(const char* path, int rate, int bits, const std::vector<float>& samples);
// The same file as bytes.
std::string BuildWaveImage(int rate, int bits, const std::vector<float>& samples);

// One line of a sample list: the wave file (a game path) and its options ("/LOOP /2D ...").
struct SAMPLE_LIST_LINE {
    const char* file;
    const char* options;
};
// Writes the list with CR LF line ends, after a comment line naming it; 1 on success.
int WriteSampleList(const char* path, const std::vector<SAMPLE_LIST_LINE>& lines);

// The lists and their wave files under outDir; 1 on success.
int WriteSoundFiles(const char* outDir);

// The lines of each list the kit writes, for the tests that load them.
const std::vector<SAMPLE_LIST_LINE>& MasterSampleList();
const std::vector<SAMPLE_LIST_LINE>& CopsSampleList();
const std::vector<SAMPLE_LIST_LINE>& TitleSampleList();
const std::vector<SAMPLE_LIST_LINE>& MotelSampleList();
const std::vector<SAMPLE_LIST_LINE>& InterviewSampleList();
const std::vector<SAMPLE_LIST_LINE>& MissionSpeechSampleList();
