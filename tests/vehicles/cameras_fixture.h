// A live game's camera state around cars placed by hand: the globals the cameras read are
// cleared before and after each test, the sine table is filled, and the director reads as a
// live game (frames advance, no mode).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/cutscene.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/chopper.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        keptDrawDistance = DrawDistance;
        ClearWorld();
        DrawDistance = 42000.0f;
        InitCameras();
        CameraPosition = VECTOR{};
    }
    // The next test finds the director as a fresh program has it, not running.
    void TearDown() override {
        ClearWorld();
        DirectorState = DIRECTOR_STATE{};
        InitCameras();
        DrawDistance = keptDrawDistance;
    }
    static void ClearWorld() {
        std::memset(Cars, 0, sizeof Cars);
        DirectorState = DIRECTOR_STATE{};
        DirectorState.words[DIRECTOR_RUNNING_WORD] = 1;
        GamePaused = 0;
        TrainingGame = 0;
        TrainingMode = 0;
        MocapScene.MocapSceneActive = 0;
        OptionToggles = OPTION_TOGGLES{};
        BombTriggered = 0;
        ExplosionTimer = 0;
        ExplosionCentre[0] = ExplosionCentre[1] = ExplosionCentre[2] = 0;
        for (uint8_t& key : KeyState) key = 0;
        CameraMapReads = DefaultCameraMapReads;
        PlayerCarType = 0;
        LookAngle = 0;
        CameraLookAngle = 0;
        CameraNoControl = 0;
        FocalLength = DEFAULT_FOCAL_LENGTH;
        RoughSurface = 0;
        WaterContactCount = 0;
    }

    // A car resting at (x, y, z) in the physics frame (y up), facing heading.
    static CAR_STATE& PlaceCar(int index, int32_t x, int32_t y, int32_t z, int32_t heading, int16_t pitch = 0,
                               int16_t roll = 0) {
        CAR_STATE& car = Cars[index];
        car.id = uint8_t(index);
        car.position[0] = x, car.position[1] = y, car.position[2] = z;
        Turn(car, heading, pitch, roll);
        return car;
    }
    static void Turn(CAR_STATE& car, int32_t heading, int16_t pitch = 0, int16_t roll = 0) {
        car.heading = heading & ANGLE_MASK;
        car.yaw = int16_t(car.heading);
        car.pitch = int16_t(pitch & ANGLE_MASK);
        car.roll = int16_t(roll & ANGLE_MASK);
    }
    // Where the cameras see a car: y negated.
    static VECTOR CarPoint(const CAR_STATE& car) {
        return {float(car.position[0]), -float(car.position[1]), float(car.position[2]), 0};
    }
    // A world point in camera space: x right, y down, z ahead.
    static VECTOR InView(const VECTOR& p) {
        VECTOR v = {p.x - CameraPosition.x, p.y - CameraPosition.y, p.z - CameraPosition.z, 0};
        CurrentMatrix = &CameraMatrixTransposed;
        ApplyMatrixTransposed(&v);
        return v;
    }
    // The point lies ahead on the view axis, off it by less than the given share of its depth.
    static void ExpectCentred(const VECTOR& p, float share = 0.01f) {
        const VECTOR v = InView(p);
        EXPECT_GT(v.z, 0.0f);
        EXPECT_LT(std::fabs(v.x), share * v.z) << "x " << v.x << " z " << v.z;
        EXPECT_LT(std::fabs(v.y), share * v.z) << "y " << v.y << " z " << v.z;
    }
    static void Tick() { UpdateCamera(0); }
    static void Frame() { UpdateCamera(1); }
    // The 12-bit angle of atan2(a, b), the way ArcTan2 measures it.
    static double Angle(double a, double b) { return std::atan2(a, b) * 4096.0 / (2.0 * M_PI); }

    float keptDrawDistance = 0;
};
