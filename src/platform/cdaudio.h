// CD audio: the game's music is the audio tracks of the CD, one track played at a time from its
// start to its end, with the CD's own volume control set while the game runs and given back at
// the end. A poll on the timer thread keeps CDPlaying true only while the disc really plays.
#pragma once

#include <cstdint>

extern int32_t CDAudioOpen;
extern uint32_t CDDeviceId;
extern int32_t CDTrackCount;
extern uint32_t CDPlayEnd;  // TMSF end of the track last started; 0: the disc's end
// 1 while a track plays; the CD poll on the timer thread clears it when the track stops.
extern volatile int32_t CDPlaying;
extern int32_t CDVolumeDevice;  // -1: none
extern uint32_t CDSavedVolume;
extern int32_t CDPollTimer;  // -1: none

// The front end plays track 2, the motel track 3, a game its city's track.
constexpr int32_t FIRST_AUDIO_TRACK = 2;
constexpr uint32_t CD_POLL_MS = 10000;

int InitCDAudio();
void CloseCDAudio();
int GetCDTOC();
int PlayCDTrack(int32_t track);
void StopCDTrack();
void PauseCDTrack();
void ResumeCDTrack();
void SetCDVolume(int32_t volume);
void PollCDAudio();
