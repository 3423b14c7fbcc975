// What the CD-audio stand-in's files share: the track files of the CD directory.
#pragma once

#include <cstdint>
#include <vector>

namespace host::cd {

constexpr uint32_t CD_RATE = 44100;
constexpr uint32_t CD_FRAMES_PER_MCI_FRAME = CD_RATE / 75;

// The length in CD frames (1/44100 s) of a track file, from its header alone; false when the
// file is missing or not a PCM wave file we can play.
bool ReadTrackLength(const char* gamePath, uint32_t* frames);
// The whole track as interleaved 16-bit stereo at 44100 Hz.
bool LoadTrackAudio(const char* gamePath, std::vector<int16_t>* stereo);

}  // namespace host::cd
