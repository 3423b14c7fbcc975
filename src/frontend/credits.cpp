// The credits run. Until the credits are written there are no lines to lay out or draw.
#include "frontend/credits.h"

int32_t CreditsActive;

void InitCredits() {}
void AdvanceCredits() {}
void DrawCredits() {}
