// The player's controls: the PAD_BITS word the cars read every tick, and the crash jolt the
// joystick's force feedback plays.
#pragma once

#include <cstdint>

// PAD_BITS: one control word per car and tick.
constexpr uint32_t PAD_BRAKE = 0x01;  // brake, or reverse when stopped
constexpr uint32_t PAD_ACCELERATE = 0x02;
constexpr uint32_t PAD_STEER_RIGHT = 0x04;
constexpr uint32_t PAD_STEER_LEFT = 0x08;
constexpr uint32_t PAD_FULL_LOCK = 0x10;
constexpr uint32_t PAD_HANDBRAKE = 0x20;
constexpr uint32_t PAD_BURNOUT = 0x40;
constexpr uint32_t PAD_CRUISE = 0x80;
constexpr uint32_t PAD_HORN = 0x100;

// The player's word for this tick.
extern uint32_t PlayerPad;
// The player's car's eased collision strength; the input layer only reads it.
extern int32_t CrashJolt;
