// The key-name and typing tables.
#include "frontend/keytables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/files.h"
#include "platform/input.h"
#include "platform/text.h"

// Turns keyboard scan codes and joystick control codes into display names, and key hits into typed
// characters. BuildTables fills the tables indexed by scan code; LoadKeyNames then reads
// replacement names from the language's file and lays the French or German letters over the
// result, in that order. The query functions look up these shared tables alongside the live input
// state. The names they hand out lie in static storage, part of which a later load rewrites in
// place.
const char* KeyNames[256];
char KeyNameBlock[KEY_NAME_SLOTS][KEY_NAME_LENGTH];
uint8_t TypingPlain[256];
uint8_t TypingShifted[256];

namespace {

constexpr uint8_t KEY_ESCAPE = 0x01, KEY_BACKSPACE = 0x0e, KEY_RETURN = 0x1c, KEY_SPACE = 0x39;
constexpr uint8_t KEY_LSHIFT = 0x2a, KEY_RSHIFT = 0x36, KEY_CAPITAL = 0x3a;
constexpr int SLOT_UP = 27, SLOT_DOWN = 30, SLOT_ERROR = 31, SLOT_NONE = 32;

// The order is shared with NamedKeyCodes and with the lines of the key-name file: slot 27, "Up",
// belongs to scan code 0xc8. The last two slots have no key; GetJoyControlName uses them.
const char* const BuiltInNames[KEY_NAME_SLOTS] = {
    "Return", "L Ctrl", "L Shift", "R Shift", "Num *", "L Alt", "Space", "Num Lock", "Num 7", "Num 8", "Num 9",
    "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3", "Num 0", "Num .", "Num =",
    "Num Enter", "R Ctrl", "Num ,", "Num /", "R Alt", "Up", "Left", "Right", "Down", "Error", "None",
};

// The scan codes of block slots 0..30.
const uint8_t NamedKeyCodes[31] = {
    0x1c, 0x1d, 0x2a, 0x36, 0x37, 0x38, 0x39, 0x45, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e,
    0x4f, 0x50, 0x51, 0x52, 0x53, 0x8d, 0x9c, 0x9d, 0xb3, 0xb5, 0xb8, 0xc8, 0xcb, 0xcd, 0xd0,
};

// Printable keys: scan code, plain character, shifted character, key name.
struct PRINTABLE_KEY {
    uint8_t code;
    char plain, shifted;
    const char* name;
};

const PRINTABLE_KEY PrintableKeys[] = {
    {0x02, '1', '!', "1"}, {0x03, '2', '2', "2"}, {0x04, '3', '3', "3"}, {0x05, '4', '4', "4"},
    {0x06, '5', '5', "5"}, {0x07, '6', '6', "6"}, {0x08, '7', '7', "7"}, {0x09, '8', '8', "8"},
    {0x0a, '9', '(', "9"}, {0x0b, '0', ')', "0"}, {0x0c, '-', '_', "-"}, {0x0d, '=', '+', "="},
    {0x10, 'q', 'Q', "Q"}, {0x11, 'w', 'W', "W"}, {0x12, 'e', 'E', "E"}, {0x13, 'r', 'R', "R"},
    {0x14, 't', 'T', "T"}, {0x15, 'y', 'Y', "Y"}, {0x16, 'u', 'U', "U"}, {0x17, 'i', 'I', "I"},
    {0x18, 'o', 'O', "O"}, {0x19, 'p', 'P', "P"}, {0x1a, '[', '[', "["}, {0x1b, ']', ']', "]"},
    {0x1e, 'a', 'A', "A"}, {0x1f, 's', 'S', "S"}, {0x20, 'd', 'D', "D"}, {0x21, 'f', 'F', "F"},
    {0x22, 'g', 'G', "G"}, {0x23, 'h', 'H', "H"}, {0x24, 'j', 'J', "J"}, {0x25, 'k', 'K', "K"},
    {0x26, 'l', 'L', "L"}, {0x27, ';', ':', ";"}, {0x28, '\'', '"', "'"}, {0x2b, '\\', '\\', "\\"},
    {0x2c, 'z', 'Z', "Z"}, {0x2d, 'x', 'X', "X"}, {0x2e, 'c', 'C', "C"}, {0x2f, 'v', 'V', "V"},
    {0x30, 'b', 'B', "B"}, {0x31, 'n', 'N', "N"}, {0x32, 'm', 'M', "M"}, {0x33, ',', ',', ","},
    {0x34, '.', '.', "."}, {0x35, '/', '?', "/"}, {0x92, ':', ':', ":"},
};

// Keys that type without a single-character name of their own.
const PRINTABLE_KEY TypingOnlyKeys[] = {
    {0x37, '*', '*', nullptr}, {0x39, ' ', ' ', nullptr}, {0x47, '7', '7', nullptr}, {0x48, '8', '8', nullptr},
    {0x49, '9', '9', nullptr}, {0x4a, '-', '-', nullptr}, {0x4b, '4', '4', nullptr}, {0x4c, '5', '5', nullptr},
    {0x4d, '6', '6', nullptr}, {0x4e, '+', '+', nullptr}, {0x4f, '1', '1', nullptr}, {0x50, '2', '2', nullptr},
    {0x51, '3', '3', nullptr}, {0x52, '0', '0', nullptr}, {0x53, '.', '.', nullptr}, {0x8d, '=', '=', nullptr},
    {0xb3, ',', ',', nullptr}, {0xb5, '/', '/', nullptr},
};

struct LAYOUT_KEY {
    uint8_t code;
    char letter;  // lower case
};

const char* const LanguageCodes[6] = {"ENG", "FRE", "GER", "SPA", "ITA", "USA"};
const LAYOUT_KEY FrenchLayout[] = {{0x10, 'a'}, {0x11, 'z'}, {0x1e, 'q'}, {0x27, 'm'}, {0x2c, 'w'}};
const LAYOUT_KEY GermanLayout[] = {{0x15, 'z'}, {0x2c, 'y'}};
char LayoutNames[8][2];

void BuildTables() {
    std::memset(KeyNames, 0, sizeof KeyNames);
    std::memset(TypingPlain, 0, sizeof TypingPlain);
    std::memset(TypingShifted, 0, sizeof TypingShifted);
    for (int slot = 0; slot < KEY_NAME_SLOTS; slot++)
        std::snprintf(KeyNameBlock[slot], KEY_NAME_LENGTH, "%s", BuiltInNames[slot]);
    for (const PRINTABLE_KEY& key : PrintableKeys) {
        TypingPlain[key.code] = uint8_t(key.plain);
        TypingShifted[key.code] = uint8_t(key.shifted);
        KeyNames[key.code] = key.name;
    }
    for (const PRINTABLE_KEY& key : TypingOnlyKeys) {
        TypingPlain[key.code] = uint8_t(key.plain);
        TypingShifted[key.code] = uint8_t(key.shifted);
    }
    // The names are linked by pointer, not copied, so ReadNameLines can change the block
    // afterwards and KeyNames shows the new text.
    for (int slot = 0; slot < 31; slot++) KeyNames[NamedKeyCodes[slot]] = KeyNameBlock[slot];
}

// Changes the typing characters and the name of each moved key together. Letters must be lower
// case, since the capital comes from an offset: 'z' - 'a' + 'A' gives 'Z'.
template <size_t N>
void ApplyLayout(const LAYOUT_KEY (&keys)[N]) {
    static_assert(N <= 8);
    for (size_t i = 0; i < N; i++) {
        const uint8_t code = keys[i].code;
        TypingPlain[code] = uint8_t(keys[i].letter);
        TypingShifted[code] = uint8_t(keys[i].letter - 'a' + 'A');
        LayoutNames[i][0] = char(TypingShifted[code]);
        LayoutNames[i][1] = 0;
        KeyNames[code] = LayoutNames[i];
    }
}

// One name a line; trailing control characters go and the rest is cut to 15 characters.
void ReadNameLines(const std::string& text) {
    size_t at = 0;
    // A blank line still uses up its slot and gives an empty name, while slots past the end of the
    // text keep their built-in names, so a short file is accepted.
    for (int slot = 0; slot < KEY_NAME_SLOTS && at < text.size(); slot++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Bytes from 128 up are negative where char is signed; the cast below keeps such letters
        // from being stripped as control characters.
        std::string line = text.substr(at, end - at);
        while (!line.empty() && uint8_t(line.back()) < 32) line.pop_back();
        std::snprintf(KeyNameBlock[slot], KEY_NAME_LENGTH, "%.15s", line.c_str());
        at = end + 1;
    }
}

int ReadKeyNameFile() {
    char path[16];
    std::snprintf(path, sizeof path, "KEYS.%s", LanguageCodes[LanguageIndex]);
    FILE* file = OpenGameFile(path, "r");
    if (!file) return 0;
    std::string text;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    ReadNameLines(text);
    return 1;
}

}  // namespace

int LoadKeyNames() {
    if (LanguageIndex < 0 || LanguageIndex > 5) LanguageIndex = 0;
    BuildTables();
    const int read = ReadKeyNameFile();
    // The layouts come last because BuildTables resets these keys to the base letters; they apply
    // whether or not the file was read.
    if (LanguageIndex == 1) ApplyLayout(FrenchLayout);
    if (LanguageIndex == 2) ApplyLayout(GermanLayout);
    return read;
}

int GetTypedChar() {
    // Return has a name as soon as BuildTables has run, so null here means there are no tables
    // yet. This late build has the base letters and built-in names.
    if (!KeyNames[KEY_RETURN]) BuildTables();
    if (IsKeyHit(KEY_ESCAPE)) return -3;
    if (IsKeyHit(KEY_RETURN)) return -2;
    if (IsKeyHit(KEY_BACKSPACE)) return -1;
    // Caps Lock counts as Shift for digits and signs as well, and the two together do not cancel
    // out.
    const bool shifted = KeyState[KEY_LSHIFT] || KeyState[KEY_RSHIFT] || KeyState[KEY_CAPITAL];
    const uint8_t* table = shifted ? TypingShifted : TypingPlain;
    for (uint32_t code = 0; code < 256; code++)
        if (table[code] && IsKeyHit(code)) return table[code];
    return 0;
}

// A key can be bound only if it has a name to show, which leaves out Escape, Backspace and Caps
// Lock. Before the tables are built, the answer is -1 whatever is hit.
int GetBindableKeyHit() {
    for (uint32_t code = 0; code < 256; code++)
        if (KeyNames[code] && IsKeyHit(code)) return int(code);
    return -1;
}

// Only the low eight bits count, so 0x11c reads as 0x1c. The result is null for a key without a
// name.
const char* GetKeyName(uint32_t code) { return KeyNames[code & 0xff]; }

int GetJoyControlHit() {
    for (uint32_t control = 0; control < JOY_CONTROL_NONE; control++)
        if (IsJoyControlHit(control)) return int(control);
    // Space picks the "None" control; -1 means that nothing was hit.
    return IsKeyHit(KEY_SPACE) ? int(JOY_CONTROL_NONE) : -1;
}

const char* GetJoyControlName(uint32_t code) {
    // Each button has its own buffer, so the names of several buttons can be held at once; code 0
    // becomes "B1".
    static char buttonNames[JOY_CONTROL_BUTTONS][4];
    if (code < JOY_CONTROL_BUTTONS) {
        std::snprintf(buttonNames[code], sizeof buttonNames[code], "B%u", code + 1);
        return buttonNames[code];
    }
    if (code == JOY_CONTROL_STICK_UP) return KeyNameBlock[SLOT_UP];
    if (code == JOY_CONTROL_STICK_DOWN) return KeyNameBlock[SLOT_DOWN];
    if (code == JOY_CONTROL_NONE) return KeyNameBlock[SLOT_NONE];
    return KeyNameBlock[SLOT_ERROR];
}
