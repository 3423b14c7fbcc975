// The menu engine's steps with a scripted keyboard: moving, blinking, the slider's repeat,
// activation and Escape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/gameselect.h"
#include "frontend/menus.h"
#include "host/dinput.h"
#include "platform/input.h"

namespace {

// Drives a four-item menu through the engine with a scripted keyboard and compares the callbacks
// it makes, in order, with the expected ones. The callbacks append their names to one shared list,
// which Step empties before an update, so after a step the list holds that step's calls alone. The
// fixture resets the engine's globals first, since key states, blink and repeat counters would
// otherwise carry over from one test to the next. The last test checks the car index ring and
// needs no menu.
std::vector<std::string> Calls;

template <int N>
void Focus(int phase) {
    Calls.push_back("focus " + std::to_string(N) + "/" + std::to_string(phase));
}
template <int N>
void Blur(int phase) {
    Calls.push_back("blur " + std::to_string(N) + "/" + std::to_string(phase));
}
template <int N>
int Activate() {
    Calls.push_back("activate " + std::to_string(N));
    // The offset keeps an activation's result apart from item numbers and from Escape's -1: item 0
    // returns 10.
    return N + 10;
}

// Item 0 is a slider whose neighbours 1 and 2 are its steps; 3 sits below it.
MENU_ITEM Items[] = {
    {Focus<0>, Blur<0>, Activate<0>, 1, 2, 3, 3},
    {Focus<1>, Blur<1>, Activate<1>, 0, 0, 0, 0},
    {Focus<2>, Blur<2>, Activate<2>, 0, 0, 0, 0},
    {Focus<3>, Blur<3>, Activate<3>, 1, 2, 0, 0},
    {},
};

class MenuEngineTest : public testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        MenuSliderMode = 0;
        MenuBlinkCount = MENU_BLINK_STEPS;
        MenuBlinkOn = 0;
        MenuRepeatCountdown = 0;
        MenuRepeatDelay = MENU_REPEAT_FIRST;
        current = 0;
    }
    void TearDown() override { MenuSliderMode = 0; }
    // One step with these keys held; a key held in the step before is not hit again.
    int Step(std::initializer_list<uint8_t> held = {}) {
        // The old state must be copied before it is cleared, because a hit is a key that is down
        // now and was up in the step before.
        std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
        std::memset(KeyState, 0, sizeof KeyState);
        for (uint8_t key : held) KeyState[key] = 0x80;
        Calls.clear();
        return UpdateMenu(Items, &current);
    }
    // Leaves out the phase 1 calls that blinking makes on the focused item, so that a test sees
    // only phase 0 calls, which come from moves and slider steps, and activations.
    std::vector<std::string> Moves() const {
        std::vector<std::string> moves;
        for (const std::string& call : Calls)
            if (call.find("/1") == std::string::npos) moves.push_back(call);
        return moves;
    }
    int current;
};

TEST_F(MenuEngineTest, InitBlursEveryItemThenFocusesTheStart) {
    InitMenu(Items, 3);
    EXPECT_EQ(Calls, (std::vector<std::string>{"blur 0/0", "blur 1/0", "blur 2/0", "blur 3/0", "focus 3/0"}));
}

TEST_F(MenuEngineTest, KeysMoveToTheNeighbourAndReturnAndEscapeLeave) {
    current = 3;
    Step({DIK_LEFT});
    EXPECT_EQ(current, 1);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"blur 3/0", "focus 1/0"}));
    Step({DIK_LEFT});
    EXPECT_EQ(current, 1) << "a held key is hit once";
    Step();
    Step({DIK_DOWN});
    EXPECT_EQ(current, 0);
    EXPECT_EQ(Step({DIK_RETURN}), 10);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"activate 0"}));
    EXPECT_EQ(Step({DIK_ESCAPE}), -1);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"blur 0/0"}));
}

TEST_F(MenuEngineTest, TheFocusBlinksEveryTwentySteps) {
    std::string phases;
    for (int i = 0; i < 60; i++) {
        Step();
        phases += Calls.back()[0] == 'f' ? 'F' : 'B';
    }
    EXPECT_EQ(phases, std::string(19, 'B') + std::string(20, 'F') + std::string(20, 'B') + "F");
}

TEST_F(MenuEngineTest, AHeldSliderKeyStepsAtOnceAfterFortyThenEveryStep) {
    MenuSliderMode = 1;
    std::vector<int> stepsAt;
    // Step 0 acts and starts the wait of 40, steps 1 to 40 run it down, 41 acts, 42 waits and 43
    // acts, so 44 steps are just enough to see the third action.
    for (int i = 0; i < 44; i++) {
        Step({DIK_RIGHT});
        for (const std::string& call : Moves())
            if (call == "focus 2/0") stepsAt.push_back(i);
    }
    // The countdown restarts at the repeat delay (40, then 1) and a step only acts once it has
    // run out, so after the first repeat one step waits between two.
    EXPECT_EQ(stepsAt, (std::vector<int>{0, 41, 43})) << "at once, after 40 waiting steps, then at once again";
    EXPECT_EQ(current, 0) << "the slider's neighbours are its steps, not places to go";

    Step();
    EXPECT_EQ(MenuRepeatDelay, MENU_REPEAT_FIRST) << "letting go brings the long delay back";
    // After the release the key acts at once again, with no wait left over from the held Right.
    Step({DIK_LEFT});
    EXPECT_EQ(Moves(), (std::vector<std::string>{"focus 1/0"}));
    Step();
    Step({DIK_DOWN});
    EXPECT_EQ(current, 3) << "Up and Down still move";
}

TEST(CarSelectTest, TheCarIndexRingSkipsFifteen) {
    EXPECT_EQ(StepCarIndex(16, -1), 14);
    EXPECT_EQ(StepCarIndex(14, 1), 16);
    EXPECT_EQ(StepCarIndex(0, -1), 17);
    EXPECT_EQ(StepCarIndex(17, 1), 0);
}

}  // namespace
