// Event scripts written as text and compiled, on a level that has a few event models (their
// table entries stay empty: the compiler and the runtime only check the numbers).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interface/pause.h"
#include "missions/eventscript.h"
#include "missions/events.h"
#include "platform/maths.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/roadusers.h"
#include "world/models.h"
#include "world/regions.h"

class EventTest : public testing::Test {
protected:
    static constexpr int FIXTURE_EVENT_MODELS = 4;

    void SetUp() override {
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        GamePaused = 0;
        PlayerCarIndex = 0;
        Cars[0] = CAR_STATE{};
        MapCellSize = 3000;
        MapCellsAcross = 8;
        MapHalfCellsAcross = 4;
        MapHalfCellsDown = 4;
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    }

    void TearDown() override { FreeEvents(); }

    // The header and the two chunks around the given event-list lines.
    static std::string MakeScript(const std::string& events, const std::string& names = "") {
        return "VARNIX EVENT SCRIPT 2.0\n\nMODEL_NAMES\n// name = number\n" + names + "CHUNK_END\n\nEVENT_LIST\n" +
               events + "CHUNK_END\n";
    }

    static int Compile(const std::string& text) { return CompileEventScriptText(text.data(), int32_t(text.size())); }

    static int CompileEvents(const std::string& events, const std::string& names = "") {
        return Compile(MakeScript(events, names));
    }

    static std::vector<SCRIPT_EVENT*> GetEvents() {
        std::vector<SCRIPT_EVENT*> events;
        for (SCRIPT_EVENT* event = EventList; event; event = event->next) events.push_back(event);
        return events;
    }

    static std::vector<uint8_t> GetCode(const EVENT_MODEL* model) {
        if (!model || !model->code) return {};
        return std::vector<uint8_t>(model->code, model->code + model->codeLength);
    }

    static void PlacePlayer(int32_t x, int32_t z) {
        Cars[0].position[0] = x;
        Cars[0].position[2] = z;
    }

    static void Tick(int count = 1) {
        for (int i = 0; i < count; i++) UpdateEvents();
    }

    TestDirectory dir;
};

// Little-endian byte code written by hand, as the expectation of a compile.
struct CodeBuilder {
    std::vector<uint8_t> bytes;
    CodeBuilder& I(int16_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(uint16_t(value) >> 8));
        return *this;
    }
    CodeBuilder& F(float value) {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
        return *this;
    }
    std::vector<uint8_t> End() {
        I(0);
        return bytes;
    }
};
