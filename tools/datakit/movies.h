// The sample movies and answerphone messages: title cards of our own, drawn here picture by
// picture and written as MPEG movies by the host's movie writer, with a tone under them.
// The intro movie (0, intro_movie.h) and movie 1 are in the data set's "FMVDATA", movie 2 on
// its CD ("cdrom/FMVDATA"). Message 1 is "AUDIO/MOTEL/ANS001.WAV".
#pragma once

#include <cstdint>
#include <vector>

constexpr int MOVIE_FRAMES_PER_SECOND = 25;

// The RGB colour a title card is filled with, and the picture of one of its frames: the fill,
// a white band across the middle third and a black bar that moves one column step per frame.
struct MOVIE_COLOUR {
    uint8_t r, g, b;
};
MOVIE_COLOUR GetTitleCardColour(int movie);
std::vector<uint8_t> BuildTitleCard(int movie, int frame, int width, int height);

// A movie of frameCount title-card frames, with a 440 Hz tone when sound is asked for; 1 on
// success.
int WriteTitleMovie(const char* path, int movie, int width, int height, int frameCount, bool sound);

// The movies and messages under outDir; 1 on success.
int WriteMovieFiles(const char* outDir);
