// The mission's messages: the message line, the dash messages that divide the clock into
// bands, and the time bonus shown when seconds are added.
#pragma once

#include <cstdint>

constexpr int TIME_BONUS_TEXT_LENGTH = 64;
constexpr int32_t TIME_BONUS_TICKS = 50;

extern int32_t DashMessageCount;
extern char** DashMessageTexts;
// The end of each message's band, in whole seconds of the mission timer.
extern int32_t* DashMessageTimes;

extern int32_t TimeBonusTotal;
extern int32_t TimeBonusFrames;
extern char TimeBonusText[TIME_BONUS_TEXT_LENGTH];

// The message line shows the text, cut to fit, for that many ticks.
void ShowMessageLine(const char* text, int32_t ticks);
// The line of the mission texts with that id; empty when the language has none.
const char* GetMissionTextLine(int32_t id);

int AddDashMessage(const char* text, int32_t seconds);
const char* GetDashMessage(int32_t ticks);
void FreeDashMessages();

struct MISSION_STATE;
void AddTimeBonus(MISSION_STATE* state, int32_t seconds);
void UpdateTimeBonusText();
