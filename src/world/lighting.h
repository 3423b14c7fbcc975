// The level's light as the engine reads it.
#pragma once

// 0..1: 0.5 from the view defaults; the level, the weather, the fades and lightning change it.
extern float AmbientLight;
