// The intro movie (movie 0, "FMVDATA\RENDER00.MPG"), which the front end plays at start-up
// after the boot pictures; Escape cuts it short.
#pragma once

#include <cstdint>
#include <vector>

constexpr int INTRO_MOVIE_WIDTH = 320, INTRO_MOVIE_HEIGHT = 160;
constexpr int INTRO_MOVIE_FRAMES_PER_SECOND = 25;
constexpr int INTRO_MOVIE_FRAMES = 100;

// One picture of the movie, RGB rows top down.
std::vector<uint8_t> BuildIntroFrame(int frame);

// Writes the whole movie with its sound; 1 on success.
int WriteIntroMovie(const char* path);
