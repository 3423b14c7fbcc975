// The keyboard's side of the stand-in: the one table between SDL's scancodes, DirectInput's key
// codes and their names, the keys the host holds down, and the VARNIX_INPUT script.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dinput_internal.h"
#include "host/host.h"

namespace {

// Builds the keyboard state from an array of keys held by the host, written by SetHostKey and by
// script lines, and from SDL's own keyboard. LoadInputScript parses a file into ScriptLine records
// and UseScript installs them by frame; they press nothing until ReadKeyboardState applies those
// that are due. It then copies the array and adds the keys SDL reports, translated through a table
// built from kKeys. All this state is global and has no lock, so the calls belong on one thread.
struct KeyName {
    uint8_t code;
    const char* name;
    int scancode;  // SDL_SCANCODE_UNKNOWN: a second name of a key listed before
};

// DirectInput codes are the PC's set-1 scan codes; the keys the PC sends with an E0 prefix
// have 0x80 added.
constexpr KeyName kKeys[] = {
    {0x01, "ESCAPE", SDL_SCANCODE_ESCAPE},
    {0x02, "1", SDL_SCANCODE_1},
    {0x03, "2", SDL_SCANCODE_2},
    {0x04, "3", SDL_SCANCODE_3},
    {0x05, "4", SDL_SCANCODE_4},
    {0x06, "5", SDL_SCANCODE_5},
    {0x07, "6", SDL_SCANCODE_6},
    {0x08, "7", SDL_SCANCODE_7},
    {0x09, "8", SDL_SCANCODE_8},
    {0x0A, "9", SDL_SCANCODE_9},
    {0x0B, "0", SDL_SCANCODE_0},
    {0x0C, "MINUS", SDL_SCANCODE_MINUS},
    {0x0D, "EQUALS", SDL_SCANCODE_EQUALS},
    {0x0E, "BACK", SDL_SCANCODE_BACKSPACE},
    {0x0F, "TAB", SDL_SCANCODE_TAB},
    {0x10, "Q", SDL_SCANCODE_Q},
    {0x11, "W", SDL_SCANCODE_W},
    {0x12, "E", SDL_SCANCODE_E},
    {0x13, "R", SDL_SCANCODE_R},
    {0x14, "T", SDL_SCANCODE_T},
    {0x15, "Y", SDL_SCANCODE_Y},
    {0x16, "U", SDL_SCANCODE_U},
    {0x17, "I", SDL_SCANCODE_I},
    {0x18, "O", SDL_SCANCODE_O},
    {0x19, "P", SDL_SCANCODE_P},
    {0x1A, "LBRACKET", SDL_SCANCODE_LEFTBRACKET},
    {0x1B, "RBRACKET", SDL_SCANCODE_RIGHTBRACKET},
    {0x1C, "RETURN", SDL_SCANCODE_RETURN},
    {0x1D, "LCONTROL", SDL_SCANCODE_LCTRL},
    {0x1E, "A", SDL_SCANCODE_A},
    {0x1F, "S", SDL_SCANCODE_S},
    {0x20, "D", SDL_SCANCODE_D},
    {0x21, "F", SDL_SCANCODE_F},
    {0x22, "G", SDL_SCANCODE_G},
    {0x23, "H", SDL_SCANCODE_H},
    {0x24, "J", SDL_SCANCODE_J},
    {0x25, "K", SDL_SCANCODE_K},
    {0x26, "L", SDL_SCANCODE_L},
    {0x27, "SEMICOLON", SDL_SCANCODE_SEMICOLON},
    {0x28, "APOSTROPHE", SDL_SCANCODE_APOSTROPHE},
    {0x29, "GRAVE", SDL_SCANCODE_GRAVE},
    {0x2A, "LSHIFT", SDL_SCANCODE_LSHIFT},
    {0x2B, "BACKSLASH", SDL_SCANCODE_BACKSLASH},
    {0x2B, "BACKSLASH", SDL_SCANCODE_NONUSHASH},  // the same place on ISO keyboards
    {0x2C, "Z", SDL_SCANCODE_Z},
    {0x2D, "X", SDL_SCANCODE_X},
    {0x2E, "C", SDL_SCANCODE_C},
    {0x2F, "V", SDL_SCANCODE_V},
    {0x30, "B", SDL_SCANCODE_B},
    {0x31, "N", SDL_SCANCODE_N},
    {0x32, "M", SDL_SCANCODE_M},
    {0x33, "COMMA", SDL_SCANCODE_COMMA},
    {0x34, "PERIOD", SDL_SCANCODE_PERIOD},
    {0x35, "SLASH", SDL_SCANCODE_SLASH},
    {0x36, "RSHIFT", SDL_SCANCODE_RSHIFT},
    {0x37, "MULTIPLY", SDL_SCANCODE_KP_MULTIPLY},
    {0x38, "LMENU", SDL_SCANCODE_LALT},
    {0x39, "SPACE", SDL_SCANCODE_SPACE},
    {0x3A, "CAPITAL", SDL_SCANCODE_CAPSLOCK},
    {0x3B, "F1", SDL_SCANCODE_F1},
    {0x3C, "F2", SDL_SCANCODE_F2},
    {0x3D, "F3", SDL_SCANCODE_F3},
    {0x3E, "F4", SDL_SCANCODE_F4},
    {0x3F, "F5", SDL_SCANCODE_F5},
    {0x40, "F6", SDL_SCANCODE_F6},
    {0x41, "F7", SDL_SCANCODE_F7},
    {0x42, "F8", SDL_SCANCODE_F8},
    {0x43, "F9", SDL_SCANCODE_F9},
    {0x44, "F10", SDL_SCANCODE_F10},
    {0x45, "NUMLOCK", SDL_SCANCODE_NUMLOCKCLEAR},
    {0x46, "SCROLL", SDL_SCANCODE_SCROLLLOCK},
    {0x47, "NUMPAD7", SDL_SCANCODE_KP_7},
    {0x48, "NUMPAD8", SDL_SCANCODE_KP_8},
    {0x49, "NUMPAD9", SDL_SCANCODE_KP_9},
    {0x4A, "SUBTRACT", SDL_SCANCODE_KP_MINUS},
    {0x4B, "NUMPAD4", SDL_SCANCODE_KP_4},
    {0x4C, "NUMPAD5", SDL_SCANCODE_KP_5},
    {0x4D, "NUMPAD6", SDL_SCANCODE_KP_6},
    {0x4E, "ADD", SDL_SCANCODE_KP_PLUS},
    {0x4F, "NUMPAD1", SDL_SCANCODE_KP_1},
    {0x50, "NUMPAD2", SDL_SCANCODE_KP_2},
    {0x51, "NUMPAD3", SDL_SCANCODE_KP_3},
    {0x52, "NUMPAD0", SDL_SCANCODE_KP_0},
    {0x53, "DECIMAL", SDL_SCANCODE_KP_PERIOD},
    {0x56, "OEM_102", SDL_SCANCODE_NONUSBACKSLASH},
    {0x57, "F11", SDL_SCANCODE_F11},
    {0x58, "F12", SDL_SCANCODE_F12},
    {0x64, "F13", SDL_SCANCODE_F13},
    {0x65, "F14", SDL_SCANCODE_F14},
    {0x66, "F15", SDL_SCANCODE_F15},
    {0x70, "KANA", SDL_SCANCODE_INTERNATIONAL2},
    {0x73, "ABNT_C1", SDL_SCANCODE_INTERNATIONAL1},
    {0x79, "CONVERT", SDL_SCANCODE_INTERNATIONAL4},
    {0x7B, "NOCONVERT", SDL_SCANCODE_INTERNATIONAL5},
    {0x7D, "YEN", SDL_SCANCODE_INTERNATIONAL3},
    {0x8D, "NUMPADEQUALS", SDL_SCANCODE_KP_EQUALS},
    {0x9C, "NUMPADENTER", SDL_SCANCODE_KP_ENTER},
    {0x9D, "RCONTROL", SDL_SCANCODE_RCTRL},
    {0xB3, "NUMPADCOMMA", SDL_SCANCODE_KP_COMMA},
    {0xB5, "DIVIDE", SDL_SCANCODE_KP_DIVIDE},
    {0xB7, "SYSRQ", SDL_SCANCODE_PRINTSCREEN},
    {0xB8, "RMENU", SDL_SCANCODE_RALT},
    {0xC5, "PAUSE", SDL_SCANCODE_PAUSE},
    {0xC7, "HOME", SDL_SCANCODE_HOME},
    {0xC8, "UP", SDL_SCANCODE_UP},
    {0xC9, "PRIOR", SDL_SCANCODE_PAGEUP},
    {0xCB, "LEFT", SDL_SCANCODE_LEFT},
    {0xCD, "RIGHT", SDL_SCANCODE_RIGHT},
    {0xCF, "END", SDL_SCANCODE_END},
    {0xD0, "DOWN", SDL_SCANCODE_DOWN},
    {0xD1, "NEXT", SDL_SCANCODE_PAGEDOWN},
    {0xD2, "INSERT", SDL_SCANCODE_INSERT},
    {0xD3, "DELETE", SDL_SCANCODE_DELETE},
    {0xDB, "LWIN", SDL_SCANCODE_LGUI},
    {0xDC, "RWIN", SDL_SCANCODE_RGUI},
    {0xDD, "APPS", SDL_SCANCODE_APPLICATION},
    // The names DirectInput also accepts for keys above.
    {0x0E, "BACKSPACE", SDL_SCANCODE_UNKNOWN},
    {0x37, "NUMPADSTAR", SDL_SCANCODE_UNKNOWN},
    {0x38, "LALT", SDL_SCANCODE_UNKNOWN},
    {0x3A, "CAPSLOCK", SDL_SCANCODE_UNKNOWN},
    {0x4A, "NUMPADMINUS", SDL_SCANCODE_UNKNOWN},
    {0x4E, "NUMPADPLUS", SDL_SCANCODE_UNKNOWN},
    {0x53, "NUMPADPERIOD", SDL_SCANCODE_UNKNOWN},
    {0xB5, "NUMPADSLASH", SDL_SCANCODE_UNKNOWN},
    {0xB8, "RALT", SDL_SCANCODE_UNKNOWN},
    {0xC8, "UPARROW", SDL_SCANCODE_UNKNOWN},
    {0xC9, "PGUP", SDL_SCANCODE_UNKNOWN},
    {0xCB, "LEFTARROW", SDL_SCANCODE_UNKNOWN},
    {0xCD, "RIGHTARROW", SDL_SCANCODE_UNKNOWN},
    {0xD0, "DOWNARROW", SDL_SCANCODE_UNKNOWN},
    {0xD1, "PGDN", SDL_SCANCODE_UNKNOWN},
};

struct ScriptLine {
    int frame;
    uint8_t code;
    bool down;
};

// Indexed by DirectInput code, 0x80 for a held key, else 0. Scripts and SetHostKey share it, so
// the last to write a key wins.
uint8_t hostKeys[host::input::KEY_COUNT];
std::vector<ScriptLine> script;  // by frame; lines of one frame in file order
// The lines before this index have been applied; it only moves forward until UseScript resets it.
size_t nextLine = 0;
// Set once a script was installed, cleared or looked for, so VARNIX_INPUT is consulted at most
// once and does not replace a script loaded earlier by a call.
bool scriptChosen = false;

// Ignores case. The last test holds only when both strings end together: UP against UPARROW leaves
// the loop after two letters, compares the terminator with A and fails.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // Trailing blanks bring at and end to the end of the line together. The test keeps that
        // empty word out, and ParseLine relies on words having a first character.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A frame is a plain decimal count.
bool ParseFrame(const std::string& word, int* frame) {
    // strtoll alone would take signs and ignore trailing letters; this refuses -1 and 12x.
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    // On overflow strtoll returns LLONG_MAX, which is refused here too. With a 32-bit int,
    // 2147483647 is the last frame that passes.
    if (value > INT_MAX) return false;
    *frame = int(value);
    return true;
}

void ReportBadLine(int number, const char* why, const std::string& text) {
    std::fprintf(stderr, "VARNIX_INPUT line %d: %s: %s\n", number, why, text.c_str());
}

// False, with the reason on standard error, for a line that is neither blank, a comment nor
// "FRAME KEY down|up".
bool ParseLine(const std::string& text, int number, std::vector<ScriptLine>* lines) {
    const std::vector<std::string> words = SplitWords(text);
    // A comment needs # at the start of the first word. Behind a complete entry it only adds
    // words, and the line is refused for not having three.
    if (words.empty() || words[0][0] == '#') return true;
    ScriptLine line{};
    if (words.size() != 3 || !ParseFrame(words[0], &line.frame) ||
        !(SameName(words[2].c_str(), "down") || SameName(words[2].c_str(), "up"))) {
        ReportBadLine(number, "expected FRAME KEY down|up", text);
        return false;
    }
    const int code = FindKeyCode(words[1].c_str());
    if (code < 0) {
        ReportBadLine(number, "unknown key", text);
        return false;
    }
    line.code = uint8_t(code);
    line.down = SameName(words[2].c_str(), "down");
    lines->push_back(line);
    return true;
}

// The stable sort keeps a down and an up of the same frame in file order. With nextLine back at
// zero, lines whose frame has already passed are applied at the next read. Keys already held are
// not released.
void UseScript(std::vector<ScriptLine> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    script = std::move(lines);
    nextLine = 0;
    scriptChosen = true;
}

void ChooseScriptOnce() {
    if (scriptChosen) return;
    // Set before the lookup, because without the variable no script is loaded and nothing else
    // would stop the next read from looking again.
    scriptChosen = true;
    const char* path = std::getenv("VARNIX_INPUT");
    if (path && *path) LoadInputScript(path);
}

void ApplyDueLines() {
    ChooseScriptOnce();
    const int presented = GetPresentedFrameCount();
    // Catches up on everything due since the last read. With A down at frame 10 and up at 12, a
    // read at frame 11 finds A held; if the first read comes at frame 15, both lines run and A
    // ends up released.
    for (; nextLine < script.size() && script[nextLine].frame <= presented; ++nextLine)
        hostKeys[script[nextLine].code] = script[nextLine].down ? 0x80 : 0;
}

// SDL's scancodes index this; built from the table on first use.
struct ScancodeTable {
    uint8_t codes[SDL_NUM_SCANCODES] = {};
    // Second names are skipped, as their SDL_SCANCODE_UNKNOWN is no real key. Two scancodes may
    // share a code, as the two BACKSLASH entries share 0x2B. A slot left at 0 means the scancode
    // has no DirectInput code.
    ScancodeTable() {
        for (const KeyName& key : kKeys)
            if (key.scancode != SDL_SCANCODE_UNKNOWN) codes[key.scancode] = key.code;
    }
};

const ScancodeTable& Scancodes() {
    static const ScancodeTable table;
    return table;
}

}  // namespace

namespace host::input {

void ReadKeyboardState(uint8_t state[KEY_COUNT]) {
    // Comes before the copy, so that a line due at the current frame already shows in this read.
    ApplyDueLines();
    std::memcpy(state, hostKeys, KEY_COUNT);
    int count = 0;
    // SDL owns this array and refreshes it as events are pumped; without pumping, the same keys
    // are seen again.
    const Uint8* sdlKeys = SDL_GetKeyboardState(&count);
    for (int scancode = 0; sdlKeys && scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
        const uint8_t code = Scancodes().codes[scancode];
        // Keys are only added: one held by the host stays down even while SDL reports it up.
        if (code && sdlKeys[scancode]) state[code] = 0x80;
    }
}

}  // namespace host::input

uint8_t TranslateSdlScancode(int scancode) {
    return scancode > 0 && scancode < SDL_NUM_SCANCODES ? Scancodes().codes[scancode] : 0;
}

// Looks through second names too, in either case: back and BACKSPACE both give 0x0E. Null and
// unknown names give -1.
int FindKeyCode(const char* name) {
    if (!name) return -1;
    for (const KeyName& key : kKeys)
        if (SameName(name, key.name)) return key.code;
    return -1;
}

void SetHostKey(uint8_t code, int down) { hostKeys[code] = down ? 0x80 : 0; }

// The script is left alone, so lines not yet applied can still press keys.
void ReleaseHostKeys() { std::memset(hostKeys, 0, sizeof hostKeys); }

int LoadInputScript(const char* path) {
    std::ifstream file(path ? path : "");
    if (!file) {
        std::fprintf(stderr, "VARNIX_INPUT: cannot read %s\n", path ? path : "(none)");
        // An unreadable file still replaces the earlier script, with an empty one. The -1 sets
        // this apart from a file without entries, which gives 0.
        UseScript({});
        return -1;
    }
    std::vector<ScriptLine> lines;
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        // SplitWords would drop the carriage return as a blank, but ReportBadLine prints the text
        // as it stands.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A bad line is reported and left out while the rest are kept. Blank and comment lines
        // count in number, so it matches the line in the file.
        ParseLine(text, number, &lines);
    }
    const int taken = int(lines.size());
    UseScript(std::move(lines));
    return taken;
}

// Drops the waiting lines but leaves pressed keys down; ReleaseHostKeys lets those go. It also
// counts as a choice, so VARNIX_INPUT is not looked up afterwards.
void ClearInputScript() { UseScript({}); }
