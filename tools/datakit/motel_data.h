// The motel a career waits in: the room as a small level ("Levels\flat.lev") with its page
// palettes, the camera's ring and close-ups for each city ("SCRIPTS\FLYBY\FLAT%d.FBD"), the car
// offers' car park and flights ("CARSEL%d.FBD") and the answering machine's messages. The free
// drives the motel starts (246-249) are among the mission scripts.
#pragma once

#include <string>

// The room's fly-by text: the 25 keys of the ring, then the five close-ups (26..30).
std::string MotelRingFlyByText();
// A car offer's ring (10 keys for offers 0 and 1, 15 for offer 2) round the car park.
std::string CarOfferFlyByText(int offer);

// Writes every motel file under outDir; 1 on success. The city's textures are built first (the
// room shares their fonts).
int WriteMotelData(const char* outDir);
