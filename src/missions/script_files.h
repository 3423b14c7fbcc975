// File names taken from a script.
#pragma once

// A script names a file inside the directory the game looks in: a plain name without path
// separators, drive letters or "..". Anything else could reach files outside the game's data.
int IsPlainFileName(const char* name);
