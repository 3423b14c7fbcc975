// Reloading the streamed map regions around the focus.
#pragma once

void ResetMapRegions();
