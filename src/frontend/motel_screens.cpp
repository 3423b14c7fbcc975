// The screens behind the motel's hot spots: the answering machine with its messages and
// offers, the car-offer fly-by, the quit question, the options with the motel's game options,
// the save screen, and the sliders the option screens show in the room.
#include <cstdio>
#include <cstring>
#include <utility>

#include "frontend/config.h"
#include "frontend/controls.h"
#include "frontend/detailscreen.h"
#include "frontend/gameoptions.h"
#include "frontend/gvars.h"
#include "frontend/keytables.h"
#include "frontend/ladder.h"
#include "frontend/menus.h"
#include "frontend/motel.h"
#include "frontend/screens.h"
#include "host/dinput.h"
#include "host/win32.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "world/textures.h"

namespace {

// Runs the screens behind the hot spots, each in a loop of its own that pumps the window, reads
// keys and draws a frame until the player leaves or the window closes. The answering machine and
// the car offers handle their keys directly. The other screens fill the shared RowTexts and row
// tables, then let RunMotelRows return the chosen row, so a screen must lay its rows out again
// after another has used them. Choices leave through MotelResult, CareerCar and the settings as
// well as through return values.
constexpr char MISSING_FILES[] = "Files missing, please reinstall";
constexpr int CAPTION_X = 320, CAPTION_Y = 430;
constexpr int MESSAGE_SAMPLE = 7;
// Samples 3 to 6 are the four counts, which is why the messages load into slot 7, just past them.
constexpr int FIRST_COUNT_SAMPLE = 3;  // "one new message" .. "four"

// One step of a motel screen's loop: false once the window has closed.
bool StepMotelInput() {
    // Messages are pumped before the window is tested, because closing the window is itself
    // handled through a message.
    ProcessWindowMessages();
    if (!IsWindow(MainWindow)) return false;
    PollInput();
    return true;
}

// ---- The answering machine -----------------------------------------------------------------

enum MACHINE_BUTTON { BUTTON_REWIND, BUTTON_PLAY, BUTTON_FORWARD, BUTTON_ACCEPT, MACHINE_BUTTONS };
constexpr int ButtonCaptions[MACHINE_BUTTONS] = {138, 139, 140, 141};
constexpr int ButtonX[MACHINE_BUTTONS] = {142, 242, 342, 442};
constexpr int BUTTON_Y = 350;

struct MACHINE {
    ROOM_OPTION* room;
    int options;
    int current;
    int button;
    const TEXTURE_DETAIL *forward, *play, *accept;
    int grey, step;
    // The caption, then an empty entry that closes the list.
    MENU_TEXT texts[2];
};
MACHINE Machine;

// Stops at the first unused entry, so the options must be packed from the front: one behind a gap
// is not counted.
int CountOptions(const ROOM_OPTION* room) {
    int count = 0;
    while (count < ROOM_OPTION_COUNT && !(room[count].flags & OPTION_UNUSED)) count++;
    return count;
}

// Keeps the offer within the three rows of the car tables: number 5 gives offer 2.
int OfferOfOption(const ROOM_OPTION& option) { return option.number > 2 ? 2 : option.number; }

void ShowButtonCaption() {
    Machine.texts[0] = {CAPTION_X, CAPTION_Y, 0, TEXT_CENTRED, Caption(ButtonCaptions[Machine.button]), 255, 255, 128};
    Machine.texts[1] = {};
}

void DrawMachineButtons() {
    // The pulse moves on with each drawn frame. One level serves the focused button, while the
    // others stay at 255.
    const int grey = StepBouncingGrey(&Machine.grey, &Machine.step);
    // Rewind borrows the forward picture and is drawn mirrored.
    const TEXTURE_DETAIL* textures[MACHINE_BUTTONS] = {Machine.forward, Machine.play, Machine.forward, Machine.accept};
    for (int b = 0; b < MACHINE_BUTTONS; b++) {
        const int level = b == Machine.button ? grey : 255;
        const int mirrored = b == BUTTON_REWIND;
        const float x = float(ButtonX[b]), y = float(BUTTON_Y);
        DrawScreenQuad(x + 2, y + 2, textures[b], level, level, level, mirrored, 2);
        DrawScreenQuad(x, y, textures[b], level, level, level, mirrored, 3);
    }
}

void PlayMessage() {
    // All messages share one sample slot, so the voice is silenced before ChangeSample puts
    // another file there.
    StopVoice(MOTEL_MESSAGE_VOICE);
    if (Machine.options == 0) return;
    ROOM_OPTION& option = Machine.room[Machine.current];
    // Marked before loading, so a message counts as heard even when its file cannot be loaded.
    option.flags |= OPTION_HEARD;
    char file[48];
    // The joke flag is tested before the car flag. Joke numbers stop at 3, so number 7 plays
    // JOKE003, while car files count from 1, so offer 0 plays CAR001.
    if (option.flags & OPTION_JOKE)
        std::snprintf(file, sizeof file, "AUDIO\\MOTEL\\JOKE%03d.WAV", option.number > 3 ? 3 : option.number);
    else if (option.flags & OPTION_CAR)
        std::snprintf(file, sizeof file, "AUDIO\\MOTEL\\CAR%03d.WAV", OfferOfOption(option) + 1);
    else std::snprintf(file, sizeof file, "AUDIO\\MOTEL\\ANS%03d.WAV", option.number);
    if (ChangeSample(file, MESSAGE_SAMPLE)) PlaySample(MESSAGE_SAMPLE, MOTEL_MESSAGE_VOICE, MOTEL_SAMPLE_RATE);
}

void LookAtCarOffer(int offer) {
    FadeMotelOut(Machine.texts, DrawMachineButtons);
    StopVoice(MOTEL_MESSAGE_VOICE);
    RunCarSelectFlyby(offer);
    // The fly-by leaves the camera at one of points 10 to 16, none of which is linked to the
    // machine's close-up. Standing it at 4 first makes the move to 9 a listed link.
    SetMotelCamera(MOTEL_START_SPOT);
    MoveMotelCamera(MOTEL_START_SPOT + 5);
    ReloadMotelMap();
    FadeMotelIn(Machine.texts, DrawMachineButtons);
}

// 1 when a mission offer was accepted.
int PressButton() {
    const int count = Machine.options;
    switch (Machine.button) {
    case BUTTON_REWIND:
        // Adding count - 1 steps back without going negative: with three messages, 0 goes to 2.
        // The test on count keeps an empty room from dividing by zero.
        if (count) Machine.current = (Machine.current + count - 1) % count;
        PlayMessage();
        return 0;
    case BUTTON_PLAY: PlayMessage(); return 0;
    case BUTTON_FORWARD:
        if (count) Machine.current = (Machine.current + 1) % count;
        PlayMessage();
        return 0;
    default: break;
    }
    if (count == 0) return 0;
    const ROOM_OPTION& option = Machine.room[Machine.current];
    if (option.flags & OPTION_MISSION) {
        FadeMotelOut(Machine.texts, DrawMachineButtons);
        // The option's index in the room is the hub's result. A car offer instead returns 0 below,
        // so the machine stays open after the fly-by.
        MotelResult = Machine.current;
        return 1;
    }
    if (option.flags & OPTION_CAR) LookAtCarOffer(OfferOfOption(option));
    return 0;
}

void OpenMachine(ROOM_OPTION* room) {
    Machine = MACHINE{};
    Machine.room = room;
    Machine.button = BUTTON_PLAY;
    Machine.step = 8;
    Machine.forward = FindTexture("FFWD");
    Machine.play = FindTexture("PLAY");
    Machine.accept = FindTexture("ACCEPT8B");
    Machine.options = room ? CountOptions(room) : 0;
    int unheard = 0;
    for (int i = 0; i < Machine.options; i++) {
        if (!(room[i].flags & OPTION_HEARD)) unheard++;
        // A car offer sets the career car to its first car as soon as the machine opens, before
        // the player looks at it. With several offers the last one counts.
        if (room[i].flags & OPTION_CAR) CareerCar = uint32_t(CarOfferCars[OfferOfOption(room[i])][0]);
    }
    // A room without options has no message to play and nothing to accept.
    Machine.current = Machine.options ? unheard % Machine.options : 0;
    // Two unheard messages play sample 4. With none there is no announcement.
    if (unheard >= 1 && unheard <= 4)
        PlaySample(FIRST_COUNT_SAMPLE + unheard - 1, MOTEL_MESSAGE_VOICE, MOTEL_SAMPLE_RATE);
    ShowButtonCaption();
}

// ---- The car offers ------------------------------------------------------------------------

struct CAR_OFFER_ENTRY {
    // The camera point, the column in the offer's row of CarOfferCars, and the entries of the same
    // row that the left and right keys lead to.
    uint8_t point, car, left, right;
};
// Offer 2 opens at point 14 on car 9; left leads to point 15 and car 12, right to point 16 and car
// 8. Neighbouring entries need a camera link, or the entry would change while the camera stayed.
// No key leads to the empty third entries.
const CAR_OFFER_ENTRY CarOfferPositions[3][3] = {
    {{10, 1, 1, 1}, {11, 0, 0, 0}, {}},
    {{12, 1, 1, 1}, {13, 0, 0, 0}, {}},
    {{14, 1, 1, 2}, {15, 2, 2, 0}, {16, 0, 0, 1}},
};

struct CAR_SELECT {
    const TEXTURE_DETAIL *left, *right;
    int grey, step;
    MENU_TEXT texts[2];
};
CAR_SELECT CarSelect;

void DrawCarSelectArrows() {
    const int grey = StepBouncingGrey(&CarSelect.grey, &CarSelect.step);
    DrawScreenQuad(30, 420, CarSelect.left, grey, grey, grey, 0, 3);
    DrawScreenQuad(580, 420, CarSelect.right, grey, grey, grey, 0, 3);
}

void ReadRoomFlyBy() {
    if (!ReadMotelFlyBy("SCRIPTS\\FLYBY\\FLAT%d.FBD", CurrentCity)) FatalError(MISSING_FILES);
}

// ---- Menus of rows that turn red ---------------------------------------------------------

constexpr int MAX_MOTEL_ROWS = 8;
// The save screen needs the most: a heading, sixteen row texts, the failure line and the closing
// empty entry at index 18.
MENU_TEXT RowTexts[4 + 2 * MAX_MOTEL_ROWS];
// The texts of each row: one line, or a label and its value.
int RowFirstText[MAX_MOTEL_ROWS], RowTextCount[MAX_MOTEL_ROWS];
// Carries the pick from the menu callback to RunMotelRows; -1 means none yet.
int ChosenRow = -1;

void ColourRow(int row, int focused) {
    for (int t = 0; t < RowTextCount[row]; t++) ColourMotelText(&RowTexts[RowFirstText[row] + t], focused);
}

// The callbacks receive a phase but no row, so the row number is built into a separate function
// for each row.
template <int N>
void FocusMotelRow(int phase) {
    if (phase == 2) ColourRow(N, 1);
}
template <int N>
void BlurMotelRow(int phase) {
    if (phase == 2) ColourRow(N, 0);
}
template <int N>
int ChooseMotelRow() {
    ChosenRow = N;
    return 0;
}

MENU_ITEM RowItems[MAX_MOTEL_ROWS + 1];

template <size_t... N>
void BuildRowItems(int count, std::index_sequence<N...>) {
    // Template numbers must be known at compile time, so items for all eight rows are built and
    // the first count of them copied. count must lie between 1 and 8.
    const MENU_ITEM items[] = {{FocusMotelRow<int(N)>, BlurMotelRow<int(N)>, ChooseMotelRow<int(N)>, 0, 0, 0, 0}...};
    for (int n = 0; n < count; n++) {
        RowItems[n] = items[n];
        // Left and right lead back to the same row, while up and down wrap: with four rows, up
        // from 0 gives (0 + 3) % 4 = 3.
        RowItems[n].left = RowItems[n].right = uint8_t(n);
        RowItems[n].up = uint8_t((n + count - 1) % count);
        RowItems[n].down = uint8_t((n + 1) % count);
    }
    RowItems[count] = {};
}

// Runs the rows until one is chosen (its number) or Escape (-1).
int RunMotelRows(int count, int start, MOTEL_OVERLAY overlay) {
    BuildRowItems(count, std::make_index_sequence<MAX_MOTEL_ROWS>());
    InitMenu3D(RowItems, start, RowTexts);
    int current = start;
    // Without this reset the row chosen last time would be returned on the first pass.
    ChosenRow = -1;
    while (StepMotelInput()) {
        const int next = UpdateMenu3D(RowItems, current);
        if (next < 0) return -1;
        current = next;
        if (ChosenRow >= 0) return ChosenRow;
        DrawMotelFrame(RowTexts, overlay);
    }
    // A closed window gives the same answer as Escape, so the callers' loops end too.
    return -1;
}

void SetRowLine(int row, int text, MENU_TEXT line) {
    RowTexts[text] = line;
    RowFirstText[row] = text;
    RowTextCount[row] = 1;
}

// ---- The save screen -----------------------------------------------------------------------

constexpr int SAVE_SLOTS = 8;
constexpr int SAVE_NAME_CHARACTERS = 15;
constexpr int CURSOR_BLINK_STEPS = 10;

struct SAVE_SCREEN {
    char names[SAVE_SLOTS][sizeof(SAVE_GAME::name)];
    char edit[SAVE_NAME_CHARACTERS + 2];  // the name, the cursor and the terminator
    char labels[SAVE_SLOTS][4];
    int failed;
};
SAVE_SCREEN Save;

void ReadSaveNames() {
    for (int slot = 0; slot < SAVE_SLOTS; slot++) {
        // An unreadable or nameless slot shows a stock caption in place of a name.
        if (!ReadSaveGameName(slot, Save.names[slot]) || !Save.names[slot][0])
            std::snprintf(Save.names[slot], sizeof Save.names[slot], "%s", Caption(13));
        std::snprintf(Save.labels[slot], sizeof Save.labels[slot], "%d.", slot + 1);
    }
}

void LayOutSaveScreen(int editing) {
    RowTexts[0] = {40, 120, 0, 0, Caption(148), 255, 255, 128};
    for (int slot = 0; slot < SAVE_SLOTS; slot++) {
        const int16_t y = int16_t(160 + 25 * slot);
        RowTexts[1 + 2 * slot] = {190, y, 0, 0, Save.labels[slot], 255, 255, 255};
        RowTexts[2 + 2 * slot] = {230, y, 0, 0, slot == editing ? Save.edit : Save.names[slot], 255, 255, 255};
        RowFirstText[slot] = 1 + 2 * slot;
        RowTextCount[slot] = 2;
    }
    RowTexts[1 + 2 * SAVE_SLOTS] = {};
    // Index 17 is either the failure line or the end of the list, so index 18 must be empty as
    // well when the line is shown.
    if (Save.failed) RowTexts[1 + 2 * SAVE_SLOTS] = {40, 380, 0, 0, Caption(TEXT_CAREER_NOT_SAVED), 255, 64, 64};
    RowTexts[2 + 2 * SAVE_SLOTS] = {};
}

// Edits the slot's name; 1 when it was saved.
int EditSaveName(int slot) {
    char name[SAVE_NAME_CHARACTERS + 1] = {};
    // names may hold the stock caption, so the slot is asked again: one that cannot be read starts
    // with an empty name instead of that caption.
    if (ReadSaveGameName(slot, nullptr)) std::snprintf(name, sizeof name, "%s", Save.names[slot]);
    int blink = CURSOR_BLINK_STEPS, cursorOn = 1;
    LayOutSaveScreen(slot);
    while (StepMotelInput()) {
        const int key = GetTypedChar();
        if (key == -3) {
            PlayMenuSample0();
            return 0;
        }
        // With an empty name this key matches no branch below either, so nothing is saved and
        // editing goes on.
        if (key == -2 && name[0]) {
            Save.failed = !SaveGame(slot, name);
            char line[80];
            std::snprintf(line, sizeof line, Save.failed ? "RunMotelSave: the career could not be saved in slot %d"
                                                         : "RunMotelSave: the career is saved in slot %d", slot + 1);
            WriteDebugLog(line);
            return !Save.failed;
        }
        size_t length = std::strlen(name);
        if (key == -1 && length > 0) name[length - 1] = '\0';
        else if (key > 0 && length < SAVE_NAME_CHARACTERS) name[length] = char(key);
        // Counting from 10 to below zero takes 11 passes, so the cursor dot changes on every
        // eleventh.
        if (--blink < 0) {
            blink = CURSOR_BLINK_STEPS;
            cursorOn = !cursorOn;
        }
        std::snprintf(Save.edit, sizeof Save.edit, "%s%s", name, cursorOn ? "." : "");
        DrawMotelFrame(RowTexts, nullptr);
    }
    return 0;
}

// ---- The options ---------------------------------------------------------------------------

const char* ToggleText(uint32_t value) { return Caption(value ? 1 : 2); }

}  // namespace

// The rows are offers and the columns are picked by an entry's car field. Column 0 holds no -1,
// which matters because OpenMachine stores it unchecked.
const int8_t CarOfferCars[3][3] = {{8, 12, -1}, {3, 5, -1}, {8, 9, 12}};

int RunAnsweringMachine(ROOM_OPTION* room) {
    OpenMachine(room);
    int result = -1;
    while (StepMotelInput()) {
        if (IsKeyHit(DIK_ESCAPE)) {
            PlayMenuSample0();
            break;
        }
        if (IsKeyHit(DIK_LEFT) || IsKeyHit(DIK_RIGHT)) {
            PlayMenuSample0();
            // Left adds 3 modulo 4, one button back, so Rewind goes round to Accept.
            Machine.button = (Machine.button + (IsKeyHit(DIK_LEFT) ? MACHINE_BUTTONS - 1 : 1)) % MACHINE_BUTTONS;
            ShowButtonCaption();
        } else if (IsKeyHit(DIK_RETURN)) {
            PlayMenuSample0();
            if (PressButton()) {
                result = 1;
                break;
            }
        }
        DrawMotelFrame(Machine.texts, DrawMachineButtons);
    }
    // Cuts off a message still playing, whichever way the loop ended.
    StopVoice(MOTEL_MESSAGE_VOICE);
    return result;
}

int RunCarSelectFlyby(int offer) {
    CarSelect = CAR_SELECT{nullptr, nullptr, 0, 8, {}};
    CarSelect.left = FindTexture("LEFTARRO");
    CarSelect.right = FindTexture("RIGHTARR");
    CarSelect.texts[0] = {CAPTION_X, CAPTION_Y, 0, TEXT_CENTRED, Caption(149), 255, 255, 128};
    // Set before the map is reloaded and the screen fades in, and cleared after the fade out, so
    // the offer's palette lasts while its picture is visible.
    MotelCarOffer = 1;
    if (!ReadMotelFlyBy("SCRIPTS\\FLYBY\\CARSEL%d.FBD", offer)) FatalError(MISSING_FILES);
    // For offers 0 to 2 the camera entries and the row of cars agree.
    const CAR_OFFER_ENTRY* table = CarOfferPositions[offer == 1 || offer == 2 ? offer : 0];
    const int cars = offer < 0 ? 0 : offer > 2 ? 2 : offer;
    int entry = 0;
    SetMotelCamera(table[entry].point);
    ReloadMotelMap();
    FadeMotelIn(CarSelect.texts, DrawCarSelectArrows);
    while (StepMotelInput()) {
        // Keys wait until the camera has landed, so Return takes the car of the entry it has
        // arrived at.
        if (!MotelPath.moving) {
            if (IsKeyHit(DIK_ESCAPE)) {
                PlayMenuSample0();
                break;
            }
            if (IsKeyHit(DIK_LEFT) || IsKeyHit(DIK_RIGHT)) {
                PlayMenuSample0();
                entry = IsKeyHit(DIK_LEFT) ? table[entry].left : table[entry].right;
                MoveMotelCamera(table[entry].point);
            } else if (IsKeyHit(DIK_RETURN)) {
                PlayMenuSample0();
                const int8_t car = CarOfferCars[cars][table[entry].car];
                if (car >= 0) CareerCar = uint32_t(car);
                break;
            }
        }
        DrawMotelFrame(CarSelect.texts, DrawCarSelectArrows);
    }
    // Puts the room's keys back in place of the offer's; the caller's SetMotelCamera depends on
    // them.
    ReadRoomFlyBy();
    FadeMotelOut(CarSelect.texts, DrawCarSelectArrows);
    MotelCarOffer = 0;
    return -1;
}

int RunMotelQuit() {
    RowTexts[0] = {40, 150, 0, 0, Caption(143), 255, 255, 128};
    SetRowLine(0, 1, {320, 200, 0, TEXT_CENTRED, Caption(3), 255, 255, 255});
    SetRowLine(1, 2, {320, 230, 0, TEXT_CENTRED, Caption(4), 255, 255, 255});
    RowTexts[3] = {};
    // Row 1 is the answer that quits. The focus starts on row 0, and Escape or a closed window
    // gives -1, so these count as staying.
    const int quit = RunMotelRows(2, 0, nullptr) == 1 ? 1 : 0;
    if (quit) {
        MotelResult = MOTEL_QUIT;
        FadeMotelOut(RowTexts, nullptr);
    }
    return quit;
}

int RunMotelOptions() {
    for (int row = 0;;) {
        // Laid out afresh on each pass, because the game options write over the same RowTexts. row
        // lives outside the pass, so the focus returns to the entry just left.
        RowTexts[0] = {40, 150, 0, 0, Caption(37), 255, 255, 128};
        for (int n = 0; n < 4; n++) SetRowLine(n, 1 + n, {320, int16_t(200 + 40 * n), 0, TEXT_CENTRED, Caption(38 + n), 255, 255, 255});
        RowTexts[5] = {};
        row = RunMotelRows(4, row, nullptr);
        if (row < 0) break;
        if (row == 0) RunDetailScreen();
        else if (row == 1) RunSoundOptions();
        else if (row == 2) RunControlsMenu();
        else RunMotelGameOptions();
    }
    // Saved once on leaving, which also covers changes made in the game options.
    WriteConfig();
    return -1;
}

int RunMotelGameOptions() {
    static char values[4][24];
    for (int row = 0;;) {
        RowTexts[0] = {40, 150, 0, 0, Caption(84), 255, 255, 128};
        // Difficulties 0 to 2 show captions 9 to 11; a higher value falls back to 9.
        std::snprintf(values[0], sizeof values[0], "%s", Caption(CopDifficulty < 3 ? 9 + int(CopDifficulty) : 9));
        std::snprintf(values[1], sizeof values[1], "%s", ToggleText(HandlingAssist));
        std::snprintf(values[2], sizeof values[2], "%s", GameFrameRateText());
        std::snprintf(values[3], sizeof values[3], "%s", ToggleText(MoviesEnabled));
        // The police difficulty is shown; it is chosen only in the front end.
        RowTexts[1] = {120, 200, 0, 0, Caption(85), 160, 160, 160};
        RowTexts[2] = {520, 200, 0, TEXT_RIGHT, values[0], 160, 160, 160};
        for (int n = 0; n < 3; n++) {
            const int16_t y = int16_t(225 + 25 * n);
            RowTexts[3 + 2 * n] = {120, y, 0, 0, Caption(86 + n), 255, 255, 255};
            RowTexts[4 + 2 * n] = {520, y, 0, TEXT_RIGHT, values[1 + n], 255, 255, 255};
            // The police line takes texts 1 and 2 but is no row, so row 0 owns texts 3 and 4, and
            // row 2 ends at 8.
            RowFirstText[n] = 3 + 2 * n;
            RowTextCount[n] = 2;
        }
        RowTexts[9] = {};
        row = RunMotelRows(3, row, nullptr);
        if (row < 0) break;
        // The next pass builds the value texts again, which is how the change shows.
        if (row == 0) HandlingAssist = !HandlingAssist;
        else if (row == 1) StepGameFrameRate();
        else MoviesEnabled = !MoviesEnabled;
    }
    return -1;
}

int RunMotelSave() {
    Save = SAVE_SCREEN{};
    ReadSaveNames();
    for (int row = 0;;) {
        LayOutSaveScreen(-1);
        row = RunMotelRows(SAVE_SLOTS, row, nullptr);
        if (row < 0) break;
        EditSaveName(row);
        // Reads the slots again so that a newly saved name appears in the list.
        ReadSaveNames();
    }
    return 0;
}

void DrawMotelSliders(const float* fractions, int count, int top, int spacing, int focused) {
    const TEXTURE_DETAIL* bar = FindTexture("SLIDER");
    const TEXTURE_DETAIL* fill = FindTexture("SLIDERBA");
    for (int k = 0; k < count; k++) {
        // Dropping green and blue to 0 leaves the focused slider red.
        const int g = k == focused ? 0 : 255;
        const float y = float(top + spacing * k);
        DrawScreenQuad(467, y, bar, 255, g, g, 0, 0);
        // The fraction scales the width alone: 0.5 draws the fill at half its width and full
        // height.
        DrawScreenQuadScaled(467, y, fractions[k], 1.0f, fill, 255, g, g, 0);
    }
}
