// The lamps and emitters of a drawn car, called by the car drawing.
#pragma once

void DrawTrafficCarLights(int car, int slot);
void DrawPlayerCarLamps(int car);
// A traffic car at night puts its headlight pool on the road ahead.
void QueueCarHeadlightPool(int car, int slot, const float world[3], float radius);
// Damage smoke, engine fire, kicked leaves, exhaust, the player's sinking and the police siren.
void DrawCarEmitters(int car, int slot);
