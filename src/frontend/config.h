// The files the game keeps for the player: "config.dat" with every setting, the saved careers
// "SAVES\GAME%d.BIN", the saved replays "SAVES\REPLAY%d.BIN", the detail presets and the
// per-game reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Fixes the byte layout of the player's files and names the live settings and career values those
// files hold. PackConfig and UnpackConfig stand between the loose global settings and one
// CONFIG_DAT, while saves and replays are reached by slot number. The structs are images of the
// file bytes, so the size and offset asserts guard them: a field that is added, widened or moved
// stops the build instead of quietly shifting everything behind it. A SAVE_HEADER with a magic and
// a byte sum lets a reader reject a body that is of another kind or damaged.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the saved files are little-endian images");

// The three values differ, so a header made for one kind of file cannot match the magic of
// another.
constexpr uint32_t CONFIG_MAGIC = 0x93587031u;
constexpr uint32_t SAVE_GAME_MAGIC = 0x57231356u;
constexpr uint32_t REPLAY_MAGIC = 0x38910457u;

constexpr int KEY_BINDING_COUNT = 20;
constexpr int JOYSTICK_MAP_COUNT = 12;
constexpr int SECRET_UNLOCK_COUNT = 11;
constexpr int CAREER_SLOT_COUNT = 8;
constexpr int REPLAY_SLOT_COUNT = 9;
// Counted from 0, this is the last of the nine replay slots, so REPLAY_SLOT_COUNT has to stay
// above it.
constexpr int TEMP_REPLAY_SLOT = 8;
constexpr int DISPLAY_MODE_COUNT = 7;
// An index into DisplayModes, which must stay below DISPLAY_MODE_COUNT.
constexpr int DEFAULT_DISPLAY_MODE = 2;
constexpr int MAX_TRAFFIC_CARS = 64;
constexpr int MAX_PEDESTRIANS = 64;

struct SAVE_HEADER {
    uint32_t magic;
    uint32_t sum;  // ByteSum of the body that follows
};
static_assert(sizeof(SAVE_HEADER) == 8);

// Fields are only 4-byte values or groups of bytes whose length is a multiple of four, so the
// compiler inserts no padding. The 20 key bytes run from 16 to 35 and the 12 joystick bytes from
// 36 to 47, which puts joystickIndex at 48. Keep to that pattern when changing the struct, or
// hidden padding ends up in the image.
struct CONFIG_DAT {
    uint32_t renderDeviceIndex;
    uint32_t displayModeIndex;
    uint32_t displayDepth;
    uint32_t inputDevice;
    uint8_t keyBindings[KEY_BINDING_COUNT];
    uint8_t joystickButtonMap[JOYSTICK_MAP_COUNT];
    uint32_t joystickIndex;
    uint32_t shadowsEnabled;
    uint32_t smokeEnabled;
    uint32_t debrisEnabled;
    uint32_t mirrorEnabled;
    uint32_t skidTextures;
    uint32_t skidMarksEnabled;
    uint32_t carShineEnabled;
    uint32_t lensFlareEnabled;
    uint32_t lampsOn;
    uint32_t translucencyEnabled;
    uint32_t radarEnabled;
    uint32_t soundEffectsEnabled;
    uint32_t cdMusicEnabled;
    uint32_t dopplerEnabled;
    float effectsVolume;
    float musicVolume;
    // These four settings take one byte each here but are 32-bit globals while the game runs, so a
    // value above 255 cannot survive a trip through the file. They stay together because four
    // bytes keep drawDistance aligned at 120.
    uint8_t citiesUnlocked;
    uint8_t analogueSteeringOption;
    uint8_t joystickDeadZone;
    uint8_t nightBrightness;
    float drawDistance;
    float mirrorDistance;
    float viewWindowScale;
    int32_t maxPedestrians;
    uint32_t forceFeedbackEnabled;
    uint32_t lampLights;
    uint32_t fogEnabled;
    uint32_t detailedShadows;
    uint32_t trafficColours;
    uint32_t moviesEnabled;
    uint32_t handlingAssist;
    uint32_t copDifficulty;
    uint32_t frameRateLock;
    uint32_t frameRateSync;
    uint32_t frameRateDivisor;
    uint32_t detailPreset;
    uint32_t lampLightsFar;
    uint32_t sampleBits;
    uint32_t sampleRate;
    uint32_t speakerConfig;
    uint32_t secretUnlocks[SECRET_UNLOCK_COUNT];
    int32_t maxTrafficCars;
    uint32_t soundDevice;
    uint32_t soundBufferMode;
    uint32_t eaxEnabled;
    uint32_t tripleBufferOption;
    uint32_t no8BitTexturesOption;
};
// The offsets below are spot checks at the points where the layout is easiest to disturb. Two
// errors that cancel out in the total size would still be caught by them.
static_assert(sizeof(CONFIG_DAT) == 268);
static_assert(offsetof(CONFIG_DAT, keyBindings) == 16);
static_assert(offsetof(CONFIG_DAT, joystickButtonMap) == 36);
static_assert(offsetof(CONFIG_DAT, joystickIndex) == 48);
static_assert(offsetof(CONFIG_DAT, shadowsEnabled) == 52);
static_assert(offsetof(CONFIG_DAT, radarEnabled) == 92);
static_assert(offsetof(CONFIG_DAT, effectsVolume) == 108);
static_assert(offsetof(CONFIG_DAT, citiesUnlocked) == 116);
static_assert(offsetof(CONFIG_DAT, nightBrightness) == 119);
static_assert(offsetof(CONFIG_DAT, drawDistance) == 120);
static_assert(offsetof(CONFIG_DAT, viewWindowScale) == 128);
static_assert(offsetof(CONFIG_DAT, maxPedestrians) == 132);
static_assert(offsetof(CONFIG_DAT, moviesEnabled) == 156);
static_assert(offsetof(CONFIG_DAT, frameRateDivisor) == 176);
static_assert(offsetof(CONFIG_DAT, speakerConfig) == 196);
static_assert(offsetof(CONFIG_DAT, secretUnlocks) == 200);
static_assert(offsetof(CONFIG_DAT, maxTrafficCars) == 244);
static_assert(offsetof(CONFIG_DAT, eaxEnabled) == 256);
static_assert(offsetof(CONFIG_DAT, tripleBufferOption) == 260);
static_assert(offsetof(CONFIG_DAT, no8BitTexturesOption) == 264);

struct DISPLAY_MODE {
    int32_t width;
    int32_t height;
    char name[16];
    int32_t glideResolution;
};
static_assert(sizeof(DISPLAY_MODE) == 28);
// The array has one element more than there are modes, so loops over real modes must stop at
// DISPLAY_MODE_COUNT and not at the array's size.
extern const DISPLAY_MODE DisplayModes[DISPLAY_MODE_COUNT + 1];

struct SAVE_GAME {
    char name[16];
    uint32_t citiesUnlocked;
    uint32_t ladderRecord;
    uint32_t ladderCity;
    uint32_t ladderTriggerBits;
    uint32_t careerCar;
    // Fills the record to its fixed size: 16 name bytes, five 4-byte values and these 20 make 56.
    // A new field has to be taken out of this space to keep the size.
    uint8_t zero[20];
};
static_assert(sizeof(SAVE_GAME) == 56);
static_assert(offsetof(SAVE_GAME, citiesUnlocked) == 16);
static_assert(offsetof(SAVE_GAME, careerCar) == 32);

constexpr int REPLAY_NAME_LENGTH = 56;

// The settings behind "config.dat".
extern CONFIG_DAT ConfigBody;
extern int32_t UseFrontEnd;
extern int32_t WatchingReplay;
extern uint32_t RenderDeviceIndex, DisplayModeIndex, DisplayDepth, InputDevice;
extern int32_t DisplayWidth, DisplayHeight;
// The binding screen edits this copy; KEY_BINDINGS receives it when that screen closes.
extern uint8_t SavedKeyBindings[KEY_BINDING_COUNT];
extern uint8_t JoystickButtonMap[JOYSTICK_MAP_COUNT];
extern uint32_t ShadowsEnabled, SmokeEnabled, DebrisEnabled, MirrorEnabled, SkidTextures, SkidMarksEnabled;
extern uint32_t CarShineEnabled, LensFlareEnabled, LampsOn, TranslucencyEnabled, RadarEnabled;
extern uint32_t SoundEffectsEnabled, CdMusicEnabled, DopplerEnabled;
extern float EffectsVolume, MusicVolume;
extern uint32_t CitiesUnlocked, AnalogueSteeringOption, JoystickDeadZone, NightBrightness;
extern float DrawDistance, MirrorDistance, ViewWindowScale;
extern int32_t MaxPedestrians, MaxTrafficCars;
extern uint32_t ForceFeedbackEnabled, LampLights, FogEnabled, DetailedShadows, TrafficColours, MoviesEnabled;
extern uint32_t HandlingAssist, CopDifficulty, FrameRateLock, FrameRateSync, FrameRateDivisor, DetailPreset;
extern uint32_t LampLightsFar, SampleBits, SampleRate, SpeakerConfig;
extern uint32_t SecretUnlocks[SECRET_UNLOCK_COUNT];
extern uint32_t SoundDevice, SoundBufferMode, EaxEnabled, TripleBufferOption, No8BitTexturesOption;
// Has no field in CONFIG_DAT, unlike musicVolume, so it is not part of the config image.
extern int32_t CdVolume;
extern const uint8_t DefaultKeyBindings[KEY_BINDING_COUNT];
extern const uint8_t DefaultJoystickMap[JOYSTICK_MAP_COUNT];

// The live career state a save records.
extern uint32_t LadderRecordIndex, LadderCity, LadderTriggerBits, CareerCar;
extern SAVE_GAME SaveGameBuffer;

uint32_t ByteSum(const void* bytes, size_t length);

int ReadConfig();
int WriteConfig();
void PackConfig(CONFIG_DAT* body);
void UnpackConfig(const CONFIG_DAT* body);
void SetDefaultConfig();
void SetDetailPreset(int preset, int keepCounts);
void ResetGameState();

int CheckSaveGame(int slot);
int ReadSaveGameName(int slot, char* name);
int SaveGame(int slot, const char* name);

int SaveReplay(int slot, const char* name);
int WriteReplaySlot(int slot);
int ReadReplayName(int slot, char* name);
int ExtractReplayChunks(int slot);
int LoadReplay(int slot);
int AppendFileChunk(FILE* out, const char* path, uint32_t tag);
int ExtractFileChunk(FILE* in, const char* path, uint32_t tag);
int FileExists(const char* path);

// The chunk tags as they stand in the file: the four characters in file order.
constexpr uint32_t MakeChunkTag(const char (&text)[5]) {
    // The first character goes into the lowest byte, which a little-endian write puts first in the
    // file: "RIFF" gives 0x46464952. The casts to uint8_t keep a character above 0x7F from
    // sign-extending over the other bytes. The parameter type admits only arrays of five, four
    // characters and the closing zero, so a literal of another length fails to compile.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
