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

// The player's cruise speed in whole speed units; 0 = off.
extern int32_t CruiseSpeed;
// The siren of the siren car, and the latch that makes one press one switch.
extern uint8_t SirenOn, SirenKeyLatch;
// Hundredths of a decibel, -10000..0, given to the horn voice every tick.
extern int32_t HornVolume;
constexpr int32_t SIREN_CAR_TYPE = 10;
constexpr int32_t HORN_VOICE = 2;

void ResetControlGlobals();
// Steering, drive and brakes, handbrake and burnout of one car from its pad word; for the
// player also horn, siren and cruise control.
void ApplyCarControls(int carIndex, uint32_t pad);
