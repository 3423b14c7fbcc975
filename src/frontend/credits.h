// The credits run.
#pragma once

#include <cstdint>

extern int32_t CreditsActive;

void InitCredits();
// Scrolls the credits by one line step; once per tick.
void AdvanceCredits();
void DrawCredits();
