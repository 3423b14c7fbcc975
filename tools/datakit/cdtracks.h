// The sample disc's music: "cdrom/track02.wav" ... in the data set's CD directory, short
// synthesized tunes of our own, one for the front end (2), the motel (3) and each city (4 on).
#pragma once

#include <vector>

constexpr int CD_FIRST_TRACK = 2;
constexpr int CD_LAST_TRACK = 10;
constexpr int CD_TRACK_RATE = 22050;
constexpr double CD_TRACK_SECONDS = 3.0;

// The main note of a track's tune in Hz, which the tests listen for.
double GetCdTrackPitch(int track);
// The tune of a track, in -1..1 at CD_TRACK_RATE.
std::vector<float> BuildCdTrack(int track);

// The tracks into outDir/cdrom; 1 on success.
int WriteCdTracks(const char* outDir);
