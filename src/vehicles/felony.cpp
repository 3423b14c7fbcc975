// The felony rating as far as the mission script raises it. The announcement of the wanted band
// that AddFelony makes needs the speech queue, which does not exist yet.
#include "vehicles/felony.h"

int32_t FelonyRating;
int32_t AllowCopSpeech = 1;

void IncreaseFelony(int32_t amount) {
    const int64_t rating = int64_t(FelonyRating) + amount;
    FelonyRating = int32_t(rating > FELONY_MAX ? FELONY_MAX : rating);
}

void AddFelony(int32_t amount) { IncreaseFelony(amount); }
