// The message line, dash messages and time bonus.
#include "missions/messages.h"

#include <cstdio>
#include <cstring>

#include "missions/MScript.h"
#include "missions/compiler.h"
#include "missions/runtime.h"
#include "platform/general.h"
#include "platform/text.h"

// Holds the texts a mission puts before the player and the timing that goes with them. Dash
// messages are two parallel lists, replaced together by AddDashMessage, read by GetDashMessage and
// released by FreeDashMessages. The time bonus keeps a running total that lasts as long as its
// text is displayed, which UpdateTimeBonusText counts down.
int32_t DashMessageCount;
char** DashMessageTexts;
int32_t* DashMessageTimes;

int32_t TimeBonusTotal;
int32_t TimeBonusFrames;
char TimeBonusText[TIME_BONUS_TEXT_LENGTH];

constexpr int TEXT_SECOND = 298;
constexpr int TEXT_SECONDS = 248;

void ShowMessageLine(const char* text, int32_t ticks) {
    MissionState.MessageFrames = ticks;
    // The text goes through "%s" so that percent signs in it are printed and not taken as formats.
    std::snprintf(MissionState.MessageText, sizeof MissionState.MessageText, "%s", text);
}

const char* GetMissionTextLine(int32_t id) {
    if (id < 0 || id >= TEXT_LINE_COUNT || !MissionText[id]) return "";
    return MissionText[id];
}

static char* CopyText(const char* text) {
    const size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(AllocateMemory(int32_t(length), __FILE__, __LINE__));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

// Both lists grow by one; a failed allocation leaves them as they were.
int AddDashMessage(const char* text, int32_t seconds) {
    const int32_t count = DashMessageCount + 1;
    auto** texts = static_cast<char**>(AllocateMemory(int32_t(sizeof(char*)) * count, __FILE__, __LINE__));
    if (!texts) {
        WriteDebugLog("AddDashMessage: Unable to allocate new list for messages.");
        return 0;
    }
    auto* times = static_cast<int32_t*>(AllocateMemory(int32_t(sizeof(int32_t)) * count, __FILE__, __LINE__));
    if (!times) {
        FreeMemory(texts);
        WriteDebugLog("AddDashMessage: Unable to allocate new list for dash timers.");
        return 0;
    }
    // The list owns its own copy, so the caller may reuse or free its text afterwards.
    char* copy = CopyText(text);
    if (!copy) {
        FreeMemory(texts);
        FreeMemory(times);
        WriteDebugLog("AddDashMessage: Unable to allocate memory for new message.");
        return 0;
    }
    for (int32_t i = 0; i < DashMessageCount; i++) {
        texts[i] = DashMessageTexts[i];
        times[i] = DashMessageTimes[i];
    }
    texts[DashMessageCount] = copy;
    times[DashMessageCount] = seconds;
    // Only the old arrays are freed; the strings they pointed to now belong to the new list.
    FreeMemory(DashMessageTexts);
    FreeMemory(DashMessageTimes);
    DashMessageTexts = texts;
    DashMessageTimes = times;
    DashMessageCount = count;
    return 1;
}

// The bands follow one another from second 0; past the last band the time has run out.
const char* GetDashMessage(int32_t ticks) {
    if (ticks == 0) return nullptr;
    const int32_t seconds = ticks / TICKS_PER_SECOND;
    int32_t previous = 0;
    // Bands must be added in rising order. With ends 10 and 20, seconds 0 to 9 give the first
    // text, 10 to 19 the second, and 20 fails the mission. An empty list fails it at any tick
    // count but 0.
    for (int32_t i = 0; i < DashMessageCount; i++) {
        if (previous <= seconds && seconds < DashMessageTimes[i]) return DashMessageTexts[i];
        previous = DashMessageTimes[i];
    }
    FailMission(FAIL_TIME_RAN_OUT);
    return nullptr;
}

void FreeDashMessages() {
    for (int32_t i = 0; i < DashMessageCount; i++) FreeMemory(DashMessageTexts[i]);
    FreeMemory(DashMessageTexts);
    FreeMemory(DashMessageTimes);
    DashMessageTexts = nullptr;
    DashMessageTimes = nullptr;
    DashMessageCount = 0;
}

static const char* GetInterfaceLine(int line) { return InterfaceText[line] ? InterfaceText[line] : ""; }

// Bonuses within the display time add up in the text.
void AddTimeBonus(MISSION_STATE* state, int32_t seconds) {
    MISSION_TIMER* timer = state->Timer;
    if (seconds == 0 || !timer || !(timer->Flags & TIMER_VISIBLE)) return;
    // Adding 5 and then 3 while the text is up shows +8, yet the timer gains only the new 3
    // seconds. The 64-bit sums are clamped, so huge values saturate and do not wrap.
    TimeBonusTotal = ClampToInt32(int64_t(TimeBonusTotal) + seconds);
    const char* word = GetInterfaceLine(seconds == 1 ? TEXT_SECOND : TEXT_SECONDS);
    std::snprintf(TimeBonusText, sizeof TimeBonusText, seconds < 0 ? "%d %s!" : "+%d %s!", TimeBonusTotal,
                  word);
    timer->Frames = ClampToInt32(int64_t(timer->Frames) + int64_t(seconds) * TICKS_PER_SECOND);
    TimeBonusFrames = TIME_BONUS_TICKS;
}

void UpdateTimeBonusText() {
    if (TimeBonusFrames > 0) TimeBonusFrames--;
    // Once the display has run out, the next bonus starts counting from zero.
    if (TimeBonusFrames == 0) TimeBonusTotal = 0;
}
