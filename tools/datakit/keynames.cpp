// The kit's key names: the same English names under every language code.
#include "datakit/keynames.h"

#include <filesystem>
#include <string>

#include "platform/file.h"

const char* const KitKeyNames[33] = {
    "Enter", "Left Ctrl", "Left Shift", "Right Shift", "Pad *", "Left Alt", "Space bar", "Num Lock", "Pad 7",
    "Pad 8", "Pad 9", "Pad -", "Pad 4", "Pad 5", "Pad 6", "Pad +", "Pad 1", "Pad 2", "Pad 3", "Pad 0", "Pad .",
    "Pad =", "Pad Enter", "Right Ctrl", "Pad ,", "Pad /", "Right Alt", "Up", "Left", "Right", "Down", "Error",
    "None",
};

int WriteKeyNameFiles(const char* outDir) {
    std::string text;
    for (const char* name : KitKeyNames) text += std::string(name) + "\n";
    for (const char* code : {"ENG", "FRE", "GER", "SPA", "ITA", "USA"}) {
        const std::string path = (std::filesystem::path(outDir) / (std::string("KEYS.") + code)).string();
        if (!SaveFile(path.c_str(), text.data(), int32_t(text.size()))) return 0;
    }
    return 1;
}
