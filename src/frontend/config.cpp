// The files the game keeps for the player: "config.dat", the saved careers and the saved
// replays, the detail presets behind the configuration, and the per-game reset.
#include "frontend/config.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/DirectorStorage.h"
#include "interface/replays.h"
#include "platform/cdaudio.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"

// Moves the player's settings between global variables and files, and stores careers and replays
// in numbered slots. Settings pass through CONFIG_DAT: ReadConfig checks the file, UnpackConfig
// forces values into range and applies them to the joystick and sound, and WriteConfig packs the
// globals again. Careers pass through SaveGameBuffer. A replay is a checked name block followed by
// three tagged chunks, copied from temporary files on saving and extracted to the same files on
// loading. The checked files share one header of magic and byte sum, and writes end in either a
// commit or an abort.
static_assert(KEY_BINDING_SLOTS == KEY_BINDING_COUNT, "the saved bindings are the live ones");

// DirectInput key codes: PC set-1 scan codes.
enum : uint8_t {
    SCAN_NONE = 0x00,
    SCAN_1 = 0x02,
    SCAN_2 = 0x03,
    SCAN_RETURN = 0x1c,
    SCAN_H = 0x23,
    SCAN_J = 0x24,
    SCAN_K = 0x25,
    SCAN_L = 0x26,
    SCAN_APOSTROPHE = 0x28,
    SCAN_BACKSLASH = 0x2b,
    SCAN_Z = 0x2c,
    SCAN_X = 0x2d,
    SCAN_C = 0x2e,
    SCAN_SLASH = 0x35,
    SCAN_SPACE = 0x39,
    SCAN_F1 = 0x3b,
    SCAN_F2 = 0x3c,
    SCAN_F3 = 0x3d,
    SCAN_F4 = 0x3e,
};

// Joystick controls of the button map: 0..31 are buttons.
enum : uint8_t { JOYMAP_STICK_UP = 32, JOYMAP_STICK_DOWN = 33 };

// The only two input devices accepted from a saved configuration; UnpackDisplayAndControls turns
// other values into the keyboard.
constexpr uint32_t INPUT_KEYBOARD = 0;
constexpr uint32_t INPUT_JOYSTICK = 2;
// Enough for the longer pattern: "SAVES\\REPLAY" is 12 characters, a slot number at most 10,
// ".BIN" 4 and the NUL 1, 27 in all.
constexpr int SLOT_PATH_LENGTH = 32;
constexpr size_t CAREER_NAME_LENGTH = sizeof(SAVE_GAME::name);

constexpr uint32_t CFG_TAG = MakeChunkTag("CFG!");
constexpr uint32_t CAMS_TAG = MakeChunkTag("CAMS");
constexpr uint32_t PADS_TAG = MakeChunkTag("PADS");
static const char TEMP_CFG_PATH[] = "REPLAYDATA\\USER\\$TEMP$.CFG";
static const char TEMP_CAMS_PATH[] = "REPLAYDATA\\USER\\$TEMP$.CAMS";
static const char TEMP_PADS_PATH[] = "REPLAYDATA\\USER\\$TEMP$.PADS";

// The row number is what config.dat stores, so moving a row changes the meaning of saved files.
// The row with width -1 ends the table and is outside the range that loading accepts.
const DISPLAY_MODE DisplayModes[DISPLAY_MODE_COUNT + 1] = {
    {320, 240, "320 x 240", 1},      {512, 384, "512 x 384", 3},       {640, 480, "640 x 480", 7},
    {800, 600, "800 x 600", 8},      {1024, 768, "1024 x 768", 12},    {1280, 1024, "1280 x 1024", 13},
    {1600, 1200, "1600 x 1200", 14}, {-1, 0, "", 0},
};

// The position in this table is the slot in both the saved and the live bindings, so the order is
// part of the file format.
const uint8_t DefaultKeyBindings[KEY_BINDING_COUNT] = {
    SCAN_F1, SCAN_F2, SCAN_F3, SCAN_F4,  // view distance
    SCAN_Z, SCAN_X, SCAN_APOSTROPHE, SCAN_SLASH,  // left, right, accelerate, brake
    SCAN_SPACE, SCAN_RETURN, SCAN_BACKSLASH,  // pad bits 0x10, 0x20, 0x40
    SCAN_J, SCAN_K, SCAN_L,  // cameras
    SCAN_C, SCAN_H,  // pad bits 0x80, 0x100
    SCAN_1, SCAN_2,  // cameras
    SCAN_NONE, SCAN_NONE,
};

const uint8_t DefaultJoystickMap[JOYSTICK_MAP_COUNT] = {
    JOYMAP_STICK_UP, JOYMAP_STICK_DOWN,  // accelerate and brake on the stick
    0, 2, 1, 3, 4, 5, 6, 7, 8, 9,
};

CONFIG_DAT ConfigBody;
int32_t UseFrontEnd = 1;
int32_t WatchingReplay;
uint32_t RenderDeviceIndex, DisplayModeIndex = DEFAULT_DISPLAY_MODE, DisplayDepth = 16, InputDevice;
int32_t DisplayWidth = 640, DisplayHeight = 480;
uint8_t SavedKeyBindings[KEY_BINDING_COUNT];
uint8_t JoystickButtonMap[JOYSTICK_MAP_COUNT];
uint32_t ShadowsEnabled, SmokeEnabled, DebrisEnabled, MirrorEnabled, SkidTextures, SkidMarksEnabled;
uint32_t CarShineEnabled, LensFlareEnabled, LampsOn, TranslucencyEnabled, RadarEnabled;
uint32_t SoundEffectsEnabled, CdMusicEnabled, DopplerEnabled;
float EffectsVolume = 1.0f, MusicVolume = 1.0f;
uint32_t CitiesUnlocked = 2, AnalogueSteeringOption, JoystickDeadZone, NightBrightness;
float DrawDistance, MirrorDistance, ViewWindowScale = 1.0f;
int32_t MaxPedestrians = 32, MaxTrafficCars = 32;
uint32_t ForceFeedbackEnabled, LampLights, FogEnabled, DetailedShadows, TrafficColours, MoviesEnabled;
uint32_t HandlingAssist, CopDifficulty, FrameRateLock, FrameRateSync, FrameRateDivisor = 1, DetailPreset = 4;
uint32_t LampLightsFar, SampleBits = 8, SampleRate = 22050, SpeakerConfig;
uint32_t SecretUnlocks[SECRET_UNLOCK_COUNT];
uint32_t SoundDevice, SoundBufferMode, EaxEnabled = 1, TripleBufferOption, No8BitTexturesOption;
int32_t CdVolume;

uint32_t LadderRecordIndex, LadderCity, LadderTriggerBits, CareerCar;
// Holds the last career read successfully or the last one prepared for saving. SaveGame overwrites
// it before the file is written, so its contents change even when the write fails.
SAVE_GAME SaveGameBuffer;

// The replay name block and its header, built by SaveReplay for WriteReplaySlot.
static SAVE_HEADER ReplayHeader;
static char ReplayNameBlock[REPLAY_NAME_LENGTH];

// The first two members are switches that SetDetailPreset copies into a whole group of settings at
// once.
struct DETAIL_PRESET {
    uint32_t textured;  // detailed shadows, smoke, debris, car shine, traffic colours, skids
    uint32_t scenic;  // lens flare, lamps, mirror, lamp lights, fog, translucency
    uint32_t lampLightsFar;
    float mirrorDistance;
    float drawDistance;
    int32_t maxPedestrians;
    int32_t maxTrafficCars;
};

constexpr int DETAIL_PRESET_COUNT = 4;
// The smallest and largest distances here are also the limits UnpackSmallSettings clamps to, so a
// preset beyond them would be cut back on the next load.
static const DETAIL_PRESET DetailPresets[DETAIL_PRESET_COUNT] = {
    {0, 0, 0, 15000.0f, 15000.0f, 8, 16},
    {1, 0, 0, 15000.0f, 30000.0f, 16, 32},
    {1, 1, 0, 30000.0f, 45000.0f, 32, 48},
    {1, 1, 1, 42000.0f, 45000.0f, 64, 64},
};
constexpr int DEFAULT_PRESET = 1;

// Adds the bytes as unsigned values and wraps at 32 bits; ff 01 gives 256. Readers and writers
// must sum exactly the same bytes, which are the body without its header.
uint32_t ByteSum(const void* bytes, size_t length) {
    const auto* byte = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += byte[i];
    return sum;
}

static uint32_t ClampUnsigned(uint32_t value, uint32_t low, uint32_t high) {
    return value < low ? low : value > high ? high : value;
}

static int32_t ClampSigned(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// A NaN compares false with everything, so it is caught before the range.
static float ClampFloat(float value, float low, float high, float otherwise) {
    if (std::isnan(value)) return otherwise;
    return value < low ? low : value > high ? high : value;
}

// An invalid volume becomes one half instead of the nearest limit: 1.2 gives 0.5. A NaN fails both
// comparisons and ends up there too.
static float ValidVolume(float volume) { return volume >= 0.0f && volume <= 1.0f ? volume : 0.5f; }

// Writes no NUL of its own: the block must be zeroed beforehand, and the last byte is left
// untouched as the terminator. A null name leaves the block empty.
static void CopyName(char* block, size_t blockSize, const char* name) {
    if (!name) return;
    std::memcpy(block, name, strnlen(name, blockSize - 1));
}

// A name read from a file need not end in a NUL; the copy always does.
static void CopyTerminatedName(char* out, size_t outSize, const char* name, size_t nameSize) {
    // Reads no further than the source field and leaves room for the NUL: with both sizes 8, at
    // most 7 characters are copied.
    size_t length = strnlen(name, nameSize < outSize ? nameSize : outSize - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

// --- Reading and writing checked files -------------------------------------------------------

static int BuildSlotPath(char* path, const char* pattern, int slot, int slotCount) {
    // Slots count from 0 but file names from 1, so career slot 0 is SAVES\GAME1.BIN. For a slot
    // out of range path is not written, and callers must stop on the 0.
    if (slot < 0 || slot >= slotCount) return 0;
    std::snprintf(path, SLOT_PATH_LENGTH, pattern, slot + 1);
    return 1;
}

static int BuildCareerPath(char* path, int slot) {
    return BuildSlotPath(path, "SAVES\\GAME%d.BIN", slot, CAREER_SLOT_COUNT);
}

static int BuildReplayPath(char* path, int slot) {
    return BuildSlotPath(path, "SAVES\\REPLAY%d.BIN", slot, REPLAY_SLOT_COUNT);
}

// A file that stops short of the body is refused like a damaged one.
static int ReadCheckedFile(const char* path, uint32_t magic, void* body, size_t size) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    SAVE_HEADER header;
    // The body is filled before it is checked, so callers read into a local and copy it on only
    // after success. Bytes after the body are ignored, which lets ReadReplayName use this on a
    // file that goes on with chunks.
    int complete = std::fread(&header, sizeof header, 1, file) == 1 && std::fread(body, size, 1, file) == 1;
    std::fclose(file);
    return complete && header.magic == magic && header.sum == ByteSum(body, size);
}

static int PutHeaderAndBody(FILE* file, const SAVE_HEADER* header, const void* body, size_t size) {
    return std::fwrite(header, sizeof *header, 1, file) == 1 && std::fwrite(body, size, 1, file) == 1;
}

static int WriteCheckedFile(const char* path, uint32_t magic, const void* body, size_t size) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return 0;
    const SAVE_HEADER header = {magic, ByteSum(body, size)};
    // A short write is aborted, so only a complete header and body ever reach the commit.
    if (!PutHeaderAndBody(file, &header, body, size)) {
        AbortSafeWrite(&safe);
        return 0;
    }
    return CommitSafeWrite(&safe);
}

static int WriteWholeFile(const char* path, const void* bytes, size_t length) {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return 0;
    // fwrite returns 0 for an item of size zero, so an empty file skips the call instead of being
    // taken for a failure.
    if (length > 0 && std::fwrite(bytes, length, 1, file) != 1) {
        AbortSafeWrite(&safe);
        return 0;
    }
    return CommitSafeWrite(&safe);
}

// --- Configuration ---------------------------------------------------------------------------

static void UnpackDisplayAndControls(const CONFIG_DAT* body) {
    RenderDeviceIndex = body->renderDeviceIndex;
    // The index is used on DisplayModes without another check, so a bad one has to be replaced
    // here.
    DisplayModeIndex = body->displayModeIndex < DISPLAY_MODE_COUNT ? body->displayModeIndex : DEFAULT_DISPLAY_MODE;
    DisplayDepth = body->displayDepth;
    InputDevice = body->inputDevice & 0xff;
    if (InputDevice != INPUT_JOYSTICK) InputDevice = INPUT_KEYBOARD;
    std::memcpy(SavedKeyBindings, body->keyBindings, KEY_BINDING_COUNT);
    // Loaded bindings go into the live table as well as the saved copy, so they apply at once.
    std::memcpy(KEY_BINDINGS, SavedKeyBindings, KEY_BINDING_COUNT);
    std::memcpy(JoystickButtonMap, body->joystickButtonMap, JOYSTICK_MAP_COUNT);
}

static void UnpackDetailAndSound(const CONFIG_DAT* body) {
    ShadowsEnabled = body->shadowsEnabled;
    SmokeEnabled = body->smokeEnabled;
    DebrisEnabled = body->debrisEnabled;
    MirrorEnabled = body->mirrorEnabled;
    SkidTextures = body->skidTextures;
    SkidMarksEnabled = body->skidMarksEnabled;
    CarShineEnabled = body->carShineEnabled;
    LensFlareEnabled = body->lensFlareEnabled;
    LampsOn = body->lampsOn;
    TranslucencyEnabled = body->translucencyEnabled;
    RadarEnabled = body->radarEnabled;
    SoundEffectsEnabled = body->soundEffectsEnabled;
    CdMusicEnabled = body->cdMusicEnabled;
    DopplerEnabled = body->dopplerEnabled;
    EffectsVolume = ValidVolume(body->effectsVolume);
    MusicVolume = ValidVolume(body->musicVolume);
}

static void UnpackSmallSettings(const CONFIG_DAT* body) {
    CitiesUnlocked = ClampUnsigned(body->citiesUnlocked, 1, 4);
    AnalogueSteeringOption = ClampUnsigned(body->analogueSteeringOption, 0, 1);
    JoystickDeadZone = ClampUnsigned(body->joystickDeadZone, 0, 4);
    NightBrightness = ClampUnsigned(body->nightBrightness, 0, 3);
    // Values outside the range go to the nearest limit, while a NaN takes the distance of preset
    // 1: 30000 for drawing and 15000 for the mirror.
    DrawDistance = ClampFloat(body->drawDistance, 15000.0f, 45000.0f, DetailPresets[DEFAULT_PRESET].drawDistance);
    MirrorDistance =
        ClampFloat(body->mirrorDistance, 15000.0f, 42000.0f, DetailPresets[DEFAULT_PRESET].mirrorDistance);
    ViewWindowScale = ClampFloat(body->viewWindowScale, 0.2f, 1.0f, 1.0f);
    // The count is signed, so a negative one in the file becomes 0 and not a huge number.
    MaxPedestrians = ClampSigned(body->maxPedestrians, 0, MAX_PEDESTRIANS);
    ForceFeedbackEnabled = body->forceFeedbackEnabled;
    LampLights = body->lampLights;
    FogEnabled = body->fogEnabled;
    DetailedShadows = body->detailedShadows;
    TrafficColours = body->trafficColours;
    MoviesEnabled = body->moviesEnabled;
    HandlingAssist = body->handlingAssist;
    CopDifficulty = ClampUnsigned(body->copDifficulty, 0, 2);
}

static void UnpackGameAndDevices(const CONFIG_DAT* body) {
    FrameRateLock = body->frameRateLock;
    FrameRateSync = body->frameRateSync;
    // The lower limit of 1 keeps a zero divisor out of the global.
    FrameRateDivisor = ClampUnsigned(body->frameRateDivisor, 1, 5);
    DetailPreset = ClampUnsigned(body->detailPreset, 0, 4);
    LampLightsFar = body->lampLightsFar;
    // Only the listed formats are taken and there is no rounding to the nearest: a rate of 11025
    // becomes 22050, and so does 48000.
    SampleBits = body->sampleBits == 8 || body->sampleBits == 16 ? body->sampleBits : 8;
    SampleRate = body->sampleRate == 22050 || body->sampleRate == 44100 ? body->sampleRate : 22050;
    SpeakerConfig = ClampUnsigned(body->speakerConfig, 0, 4);
    std::memcpy(SecretUnlocks, body->secretUnlocks, sizeof SecretUnlocks);
    MaxTrafficCars = ClampSigned(body->maxTrafficCars, 0, MAX_TRAFFIC_CARS);
    // Widened to 64 bits so that the unsigned number meets the signed count by value: 0xffffffff
    // stays 4294967295 and falls back to device 0, where a 32-bit signed reading would make it -1
    // and accept it.
    SoundDevice = int64_t(body->soundDevice) < SoundDeviceCount ? body->soundDevice : 0;
    SoundBufferMode = ClampUnsigned(body->soundBufferMode, 0, 2);
    EaxEnabled = body->eaxEnabled;
    TripleBufferOption = body->tripleBufferOption;
    No8BitTexturesOption = body->no8BitTexturesOption;
}

// Done after the whole body is in, so that the dead zone and force feedback the joystick
// setting uses are the saved ones.
static void SelectSavedJoystick(uint32_t index) {
    if (InputDevice != INPUT_JOYSTICK) return;
    // A joystick that can no longer be selected switches the player to the keyboard, so the game
    // does not start with a device that gives no input.
    if (!SelectJoystick(index)) {
        InputDevice = INPUT_KEYBOARD;
        return;
    }
    SetJoystickDeadZone();
    // The saved wish for force feedback is dropped when the selected joystick has none.
    if (!JoystickForceFeedback) ForceFeedbackEnabled = 0;
}

static void ApplySoundSettings() {
    SetMasterVolume(EffectsVolume);
    // Scales 0..1 to 0..65535 and rounds halves away from zero: 0.5 gives 32767.5 and so 32768.
    // MusicVolume has already been through ValidVolume.
    CdVolume = int32_t(std::lround(double(MusicVolume) * 65535.0));
    SetCDVolume(CdVolume);
    SetOutputFormat(SampleBits, SampleRate);
    SetSpeakerConfig(SpeakerConfig);
}

void UnpackConfig(const CONFIG_DAT* body) {
    // The caller may pass ConfigBody itself, which needs no copy. The copy keeps the values as
    // they were given; the corrected ones are in the globals.
    if (body != &ConfigBody) ConfigBody = *body;
    UnpackDisplayAndControls(body);
    UnpackDetailAndSound(body);
    UnpackSmallSettings(body);
    UnpackGameAndDevices(body);
    SelectSavedJoystick(body->joystickIndex);
    // Derived from the index after it was checked; the size itself is not taken from the file.
    DisplayWidth = DisplayModes[DisplayModeIndex].width;
    DisplayHeight = DisplayModes[DisplayModeIndex].height;
    ApplySoundSettings();
}

// A refused file leaves ConfigBody as it was: nothing of a damaged file is taken.
int ReadConfig() {
    // Without the front end, or while a replay is watched, the settings in force stay as they are,
    // and this counts as success.
    if (!UseFrontEnd || WatchingReplay) return 1;
    CONFIG_DAT body;
    if (!ReadCheckedFile("config.dat", CONFIG_MAGIC, &body, sizeof body)) {
        // The globals get usable defaults even though the result reports the failure.
        SetDefaultConfig();
        return 0;
    }
    UnpackConfig(&body);
    return 1;
}

// Refuses in the same two cases in which ReadConfig reads nothing, so settings that came with a
// replay do not replace the player's own.
int WriteConfig() {
    if (!UseFrontEnd || WatchingReplay) return 0;
    PackConfig(&ConfigBody);
    return WriteCheckedFile("config.dat", CONFIG_MAGIC, &ConfigBody, sizeof ConfigBody);
}

static void PackDisplayAndDetail(CONFIG_DAT* body) {
    body->renderDeviceIndex = RenderDeviceIndex;
    body->displayModeIndex = DisplayModeIndex;
    body->displayDepth = DisplayDepth;
    body->inputDevice = InputDevice & 0xff;
    // The saved copy goes to the file, not the live KEY_BINDINGS, so a change to the live table
    // alone is not kept.
    std::memcpy(body->keyBindings, SavedKeyBindings, KEY_BINDING_COUNT);
    std::memcpy(body->joystickButtonMap, JoystickButtonMap, JOYSTICK_MAP_COUNT);
    // The joystick has no global here: the input layer is asked which one is selected, and loading
    // hands the number back to SelectJoystick.
    body->joystickIndex = uint32_t(GetSelectedJoystick());
    body->shadowsEnabled = ShadowsEnabled;
    body->smokeEnabled = SmokeEnabled;
    body->debrisEnabled = DebrisEnabled;
    body->mirrorEnabled = MirrorEnabled;
    body->skidTextures = SkidTextures;
    body->skidMarksEnabled = SkidMarksEnabled;
    body->carShineEnabled = CarShineEnabled;
    body->lensFlareEnabled = LensFlareEnabled;
    body->lampsOn = LampsOn;
    body->translucencyEnabled = TranslucencyEnabled;
    body->radarEnabled = RadarEnabled;
}

static void PackSoundAndViews(CONFIG_DAT* body) {
    body->soundEffectsEnabled = SoundEffectsEnabled;
    body->cdMusicEnabled = CdMusicEnabled;
    body->dopplerEnabled = DopplerEnabled;
    body->effectsVolume = EffectsVolume;
    body->musicVolume = MusicVolume;
    // These four fields are narrowed to bytes; loading clamps them to at most 4, so nothing is cut
    // off within those ranges.
    body->citiesUnlocked = uint8_t(CitiesUnlocked);
    body->analogueSteeringOption = uint8_t(AnalogueSteeringOption);
    body->joystickDeadZone = uint8_t(JoystickDeadZone);
    body->nightBrightness = uint8_t(NightBrightness);
    body->drawDistance = DrawDistance;
    body->mirrorDistance = MirrorDistance;
    body->viewWindowScale = ViewWindowScale;
    body->maxPedestrians = MaxPedestrians;
    body->forceFeedbackEnabled = ForceFeedbackEnabled;
    body->lampLights = LampLights;
    body->fogEnabled = FogEnabled;
    body->detailedShadows = DetailedShadows;
    body->trafficColours = TrafficColours;
}

static void PackGameAndDevices(CONFIG_DAT* body) {
    body->moviesEnabled = MoviesEnabled;
    body->handlingAssist = HandlingAssist;
    body->copDifficulty = CopDifficulty;
    body->frameRateLock = FrameRateLock;
    body->frameRateSync = FrameRateSync;
    body->frameRateDivisor = FrameRateDivisor;
    body->detailPreset = DetailPreset;
    body->lampLightsFar = LampLightsFar;
    body->sampleBits = SampleBits;
    body->sampleRate = SampleRate;
    body->speakerConfig = SpeakerConfig;
    std::memcpy(body->secretUnlocks, SecretUnlocks, sizeof SecretUnlocks);
    body->maxTrafficCars = MaxTrafficCars;
    body->soundDevice = SoundDevice;
    body->soundBufferMode = SoundBufferMode;
    body->eaxEnabled = EaxEnabled;
    body->tripleBufferOption = TripleBufferOption;
    body->no8BitTexturesOption = No8BitTexturesOption;
}

// The counterpart of UnpackConfig: a new setting needs a line in one helper on each side, or it is
// lost at the next save or load.
void PackConfig(CONFIG_DAT* body) {
    // Whatever the helpers do not set goes out as zero and not as leftovers from an earlier body.
    std::memset(body, 0, sizeof *body);
    PackDisplayAndDetail(body);
    PackSoundAndViews(body);
    PackGameAndDevices(body);
}

// Leaves DetailPreset, the display size and the settings without a default as they are.
void SetDefaultConfig() {
    DisplayModeIndex = DEFAULT_DISPLAY_MODE;
    InputDevice = INPUT_KEYBOARD;
    std::memcpy(SavedKeyBindings, DefaultKeyBindings, KEY_BINDING_COUNT);
    std::memcpy(JoystickButtonMap, DefaultJoystickMap, JOYSTICK_MAP_COUNT);
    SoundEffectsEnabled = CdMusicEnabled = DopplerEnabled = 1;
    EffectsVolume = MusicVolume = 1.0f;
    CitiesUnlocked = 2;
    ViewWindowScale = 1.0f;
    ForceFeedbackEnabled = 0;
    MoviesEnabled = HandlingAssist = CopDifficulty = 1;
    FrameRateLock = FrameRateSync = FrameRateDivisor = 1;
    SampleBits = 8;
    SampleRate = 22050;
    SpeakerConfig = 0;
    // Preset 1 sets the detail switches and distances, and the second argument leaves the
    // pedestrian and traffic limits as they are.
    SetDetailPreset(DEFAULT_PRESET, 1);
}

void SetDetailPreset(int preset, int keepCounts) {
    // DetailPreset may hold 4, one past the last row; such a number changes nothing, so the
    // individual settings stay in force.
    if (preset < 0 || preset >= DETAIL_PRESET_COUNT) return;
    const DETAIL_PRESET& chosen = DetailPresets[preset];
    // Shadows and the radar are on in every preset, even the lowest, where the textured and scenic
    // groups are both off.
    ShadowsEnabled = RadarEnabled = 1;
    DetailedShadows = SmokeEnabled = DebrisEnabled = CarShineEnabled = chosen.textured;
    TrafficColours = SkidTextures = SkidMarksEnabled = chosen.textured;
    LensFlareEnabled = LampsOn = MirrorEnabled = chosen.scenic;
    LampLights = FogEnabled = TranslucencyEnabled = chosen.scenic;
    LampLightsFar = chosen.lampLightsFar;
    MirrorDistance = chosen.mirrorDistance;
    DrawDistance = chosen.drawDistance;
    // With keepCounts the look changes but the crowd and traffic limits do not; without it, preset
    // 2 also sets 32 pedestrians and 48 cars.
    if (keepCounts) return;
    MaxPedestrians = chosen.maxPedestrians;
    MaxTrafficCars = chosen.maxTrafficCars;
}

// Puts the per-game switches back to their starting values; nearly all become 0, but UseCopModel
// and DebugTextOff start at 1. The weather and Night are cleared only when GameMode is 0.
void ResetGameState() {
    LeadCarModel = 0;
    LeadCarPalette = 0;
    CarCollisionsOff = 0;
    HelicopterOn = 0;
    LoadedCity = 0;
    CopRespawn = 0;
    DarkNight = 0;
    TrainingGame = 0;
    ChasePlayback = 0;
    TrailRecording = 0;
    UseCopModel = 1;
    UseBadGuyModel = 0;
    ChaseHqMode = 0;
    CratesOn = 0;
    HeavyImpactCount = 0;
    PlayerDamage = 0;
    StartCarDamage = 0;
    ChaseModeHits = 0;
    PlayerCarSunk = 0;
    DebugTextOff = 1;
    Dawn = 0;
    Dusk = 0;
    LampsOn = 0;
    CarLightsOn = 0;
    // A replay keeps the weather its set-up file restored.
    if (GameMode != 0) return;
    Night = 0;
    Raining = 0;
    Lightning = 0;
    FogOn = 0;
}

// --- Saved careers ---------------------------------------------------------------------------

int CheckSaveGame(int slot) {
    char path[SLOT_PATH_LENGTH];
    SAVE_GAME save;
    if (!BuildCareerPath(path, slot) || !ReadCheckedFile(path, SAVE_GAME_MAGIC, &save, sizeof save)) return 0;
    // The name field may be full, so its last byte is forced to NUL. This comes after the sum was
    // checked, which covers the bytes as they are in the file.
    save.name[CAREER_NAME_LENGTH - 1] = '\0';
    // Replaced only once the file has passed, so a bad slot leaves the career loaded before it.
    // The globals such as CareerCar are not touched.
    SaveGameBuffer = save;
    return 1;
}

// Also loads the career into SaveGameBuffer as a side effect. The name buffer needs
// CAREER_NAME_LENGTH bytes; null just tests the slot.
int ReadSaveGameName(int slot, char* name) {
    if (!CheckSaveGame(slot)) return 0;
    if (name) CopyTerminatedName(name, CAREER_NAME_LENGTH, SaveGameBuffer.name, CAREER_NAME_LENGTH);
    return 1;
}

int SaveGame(int slot, const char* name) {
    char path[SLOT_PATH_LENGTH];
    if (!BuildCareerPath(path, slot)) return 0;
    // Starting from zeroes gives CopyName its terminator and keeps remains of an earlier career
    // out of the file.
    SaveGameBuffer = SAVE_GAME{};
    CopyName(SaveGameBuffer.name, CAREER_NAME_LENGTH, name);
    SaveGameBuffer.citiesUnlocked = CitiesUnlocked;
    SaveGameBuffer.ladderRecord = LadderRecordIndex;
    SaveGameBuffer.ladderCity = LadderCity;
    SaveGameBuffer.ladderTriggerBits = LadderTriggerBits;
    SaveGameBuffer.careerCar = CareerCar;
    return WriteCheckedFile(path, SAVE_GAME_MAGIC, &SaveGameBuffer, sizeof SaveGameBuffer);
}

// --- Saved replays ---------------------------------------------------------------------------

int FileExists(const char* path) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

// Measures the file by seeking to its end and returns its contents in a block the caller must
// free. The file stays open, and length is set only on success.
static void* ReadOpenFile(FILE* file, int32_t* length) {
    if (std::fseek(file, 0, SEEK_END) != 0) return nullptr;
    long end = std::ftell(file);
    // AllocateMemory is given a 32-bit signed size, so a larger file is refused before the cast.
    if (end < 0 || end > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) return nullptr;
    void* block = AllocateMemory(int32_t(end), __FILE__, __LINE__);
    if (!block) return nullptr;
    if (end > 0 && std::fread(block, size_t(end), 1, file) != 1) {
        FreeMemory(block);
        return nullptr;
    }
    *length = int32_t(end);
    return block;
}

// A chunk is a 4-byte tag, a 4-byte length and the bytes themselves, so a 100-byte file adds 108.
// A failure can leave part of a chunk in out, and the caller has to abandon the whole file.
int AppendFileChunk(FILE* out, const char* path, uint32_t tag) {
    FILE* in = OpenGameFile(path, "rb");
    if (!in) return 0;
    int32_t length = 0;
    void* block = ReadOpenFile(in, &length);
    std::fclose(in);
    if (!block) return 0;
    const uint32_t head[2] = {tag, uint32_t(length)};
    int written = std::fwrite(head, sizeof head, 1, out) == 1 &&
                  (length == 0 || std::fwrite(block, size_t(length), 1, out) == 1);
    FreeMemory(block);
    return written;
}

// Puts the read position back where it was. An error counts as nothing left, which makes
// ExtractFileChunk refuse any chunk that is not empty.
static long BytesLeft(FILE* file) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return 0;
    return end - here;
}

// The length is checked against the file before anything is allocated for it.
int ExtractFileChunk(FILE* in, const char* path, uint32_t tag) {
    uint32_t found, length;
    // The chunk must be the next thing in the file: another tag is a failure, not something to
    // skip over.
    if (std::fread(&found, sizeof found, 1, in) != 1 || found != tag) return 0;
    if (std::fread(&length, sizeof length, 1, in) != 1) return 0;
    // The first test also keeps the cast to long from turning negative where long has 32 bits. A
    // chunk claiming 500 bytes with 300 left is refused.
    if (length > uint32_t(INT32_MAX) || long(length) > BytesLeft(in)) return 0;
    void* block = AllocateMemory(int32_t(length), __FILE__, __LINE__);
    if (!block) return 0;
    int copied = (length == 0 || std::fread(block, length, 1, in) == 1) && WriteWholeFile(path, block, length);
    FreeMemory(block);
    return copied;
}

int SaveReplay(int slot, const char* name) {
    if (slot < 0 || slot >= REPLAY_SLOT_COUNT) return 0;
    std::memset(ReplayNameBlock, 0, sizeof ReplayNameBlock);
    CopyName(ReplayNameBlock, sizeof ReplayNameBlock, name);
    // The sum covers the name block only; the chunks behind it are not part of it.
    ReplayHeader = {REPLAY_MAGIC, ByteSum(ReplayNameBlock, sizeof ReplayNameBlock)};
    return WriteReplaySlot(slot);
}

static int AppendReplayChunks(FILE* file) {
    if (!AppendFileChunk(file, TEMP_CFG_PATH, CFG_TAG)) return 0;
    // When no camera file exists yet, FinishDirector is called with its path before the chunk is
    // appended; if the file is still missing after that, the save fails.
    if (!FileExists(TEMP_CAMS_PATH)) FinishDirector(TEMP_CAMS_PATH);
    return AppendFileChunk(file, TEMP_CAMS_PATH, CAMS_TAG) && AppendFileChunk(file, TEMP_PADS_PATH, PADS_TAG);
}

// Writes whatever header and name SaveReplay last prepared, so that has to run first. The name and
// all three chunks go into one safe write, and a missing temporary file aborts it.
int WriteReplaySlot(int slot) {
    char path[SLOT_PATH_LENGTH];
    if (!BuildReplayPath(path, slot)) return 0;
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path);
    if (!file) return 0;
    if (!PutHeaderAndBody(file, &ReplayHeader, ReplayNameBlock, sizeof ReplayNameBlock) ||
        !AppendReplayChunks(file)) {
        AbortSafeWrite(&safe);
        return 0;
    }
    return CommitSafeWrite(&safe);
}

// Reads just the header and name, so listing the slots does not load the recordings. The name
// buffer needs REPLAY_NAME_LENGTH bytes, and null only checks the slot.
int ReadReplayName(int slot, char* name) {
    char path[SLOT_PATH_LENGTH];
    char block[REPLAY_NAME_LENGTH];
    if (!BuildReplayPath(path, slot) || !ReadCheckedFile(path, REPLAY_MAGIC, block, sizeof block)) return 0;
    if (name) CopyTerminatedName(name, REPLAY_NAME_LENGTH, block, sizeof block);
    return 1;
}

// Chunks already extracted stay when a later one fails.
int ExtractReplayChunks(int slot) {
    char path[SLOT_PATH_LENGTH];
    if (!BuildReplayPath(path, slot)) return 0;
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return 0;
    // Skips the header and name, which are not checked here, and then takes the chunks in the
    // order AppendReplayChunks wrote them.
    int extracted = std::fseek(file, long(sizeof(SAVE_HEADER) + REPLAY_NAME_LENGTH), SEEK_SET) == 0 &&
                    ExtractFileChunk(file, TEMP_CFG_PATH, CFG_TAG) &&
                    ExtractFileChunk(file, TEMP_CAMS_PATH, CAMS_TAG) &&
                    ExtractFileChunk(file, TEMP_PADS_PATH, PADS_TAG);
    std::fclose(file);
    return extracted;
}

int LoadReplay(int slot) {
    // The order matters: the null name makes the first call a pure check, so a damaged header
    // stops the load before the temporary files are overwritten, and the configuration is loaded
    // only after they are all in place.
    return ReadReplayName(slot, nullptr) && ExtractReplayChunks(slot) && LoadReplayConfig("$TEMP$");
}
