// File names taken from a script.
#include "missions/script_files.h"

#include <cstring>

int IsPlainFileName(const char* name) {
    if (name[0] == 0) return 0;
    if (std::strpbrk(name, "/\\:")) return 0;
    return std::strstr(name, "..") == nullptr;
}
