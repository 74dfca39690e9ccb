// The text input in the running game under Xvfb: events pushed into SDL's
// queue go through the real poll, the overlay's on-screen keyboard is driven
// by the pointer and a virtual gamepad, and results show for one tick.
#include "base/gametest.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "generated/frame1_1.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <sys/stat.h>
#include <vector>

namespace
{

// Hands the text-input result over during the frame update, as the
// extension object's update does.
class TuvoFrameData : public RecordingFrameData
{
public:
    TuvoImpl *tuvo = nullptr;
    void handle_pre_events(Frame *) override { tuvo->update(); }
};

class TextInputGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset_text_input();
        mkdir("Data", 0755);
        rec.tuvo = &tuvo;
        GameManager::init();
        static_frames.data = &rec;
    }
    void TearDown() override
    {
        GameManager::exit_sequence();
        reset_text_input();
    }
    void tick() { ASSERT_TRUE(GameManager::update()); }
    // Keyboard images of the size the key table is measured on.
    void write_keyboards()
    {
        std::vector<unsigned char> px(972 * 368 * 4, 200);
        ASSERT_TRUE(stbi_write_png("Data/keyboardupper.png", 972, 368, 4, px.data(), 972 * 4));
        ASSERT_TRUE(stbi_write_png("Data/keyboardlower.png", 972, 368, 4, px.data(), 972 * 4));
    }
    void open(const std::string &filters, const std::string &default_text)
    {
        tuvo.SetTextInputTitle("Name");
        tuvo.SetTextInputDefault(default_text);
        tuvo.StartTextInput(filters);
    }
    // The view point of the layout pixel (x, y) with the 972 x 368 layout.
    static void view_of(int x, int y, int *vx, int *vy)
    {
        float scale = 554.0f / 972.0f;
        float top = 340.0f - 0.5f * 368.0f * scale;
        *vx = int(150.0f + (float(x) + 0.5f) * scale);
        *vy = int(top + (float(y) + 0.5f) * scale) + 1;
    }
    GameFolder folder;
    TuvoImpl tuvo;
    TuvoFrameData rec;
};

TEST_F(TextInputGame, UpperMaxlen9WithAnOnScreenClickAndTypedTextGivesTheTextForOneTick)
{
    write_keyboards();
    open("upper,maxlen9", "ab");
    EXPECT_EQ(input_text, "AB");
    // A click before the first overlay frame has no layout to press on.
    push_button(SDL_BUTTON_LEFT, true);
    tick();
    push_button(SDL_BUTTON_LEFT, false);
    tick();
    EXPECT_EQ(input_text, "AB");
    ASSERT_EQ(cur_kb, &keyboardupper);

    int vx, vy;
    view_of(36, 110, &vx, &vy); // the Q key
    ASSERT_TRUE(warp(vx, vy));
    tick();
    ASSERT_EQ(get_cur_key(*cur_kb)->code, 'Q');
    push_button(SDL_BUTTON_LEFT, true);
    tick();
    push_button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(input_text, "ABQ");

    push_text("cd\xC3\xA9" "fghij");
    tick();
    EXPECT_EQ(input_text, "ABQCD\xC3\x89" "FGH");
    EXPECT_FALSE(tuvo.OnTextInput());
    push_key(SDLK_RETURN, true);
    tick();
    EXPECT_TRUE(tuvo.OnTextInput());
    EXPECT_EQ(tuvo.GetTextInput(), "ABQCD\xC3\x89" "FGH");
    EXPECT_FALSE(tuvo_has_textinput());
    push_key(SDLK_RETURN, false);
    tick();
    EXPECT_FALSE(tuvo.OnTextInput());
    EXPECT_EQ(tuvo.GetTextInput(), "");
}

TEST_F(TextInputGame, EscapeGivesTheCancelResult)
{
    open("", "");
    push_text("abc");
    push_key(SDLK_ESCAPE, true);
    tick();
    EXPECT_TRUE(tuvo.OnTextInputCancelled());
    EXPECT_FALSE(tuvo.OnTextInput());
    EXPECT_EQ(tuvo.GetTextInput(), "abc");
    push_key(SDLK_ESCAPE, false);
    tick();
    EXPECT_FALSE(tuvo.OnTextInputCancelled());
    EXPECT_EQ(tuvo.GetTextInput(), "");
}

TEST_F(TextInputGame, PasteIsCutAtTheLimitByWholeSequencesAndBadTextIsRefused)
{
    open("maxlen4", "ab");
    SDL_SetClipboardText("\xC3\xA9\xE2\x82\xAC" "x");
    push_key(SDLK_v, true, KMOD_LCTRL);
    tick();
    EXPECT_EQ(input_text, "ab\xC3\xA9\xE2\x82\xAC");
    push_key(SDLK_v, false);
    tick();

    push_key(SDLK_BACKSPACE, true);
    tick();
    push_key(SDLK_BACKSPACE, false);
    tick();
    EXPECT_EQ(input_text, "ab\xC3\xA9");
    SDL_SetClipboardText("\n");
    push_key(SDLK_v, true, KMOD_RCTRL);
    tick();
    EXPECT_EQ(input_text, "ab\xC3\xA9");
}

TEST_F(TextInputGame, AVirtualGamepadMovesOverTheOnScreenKeys)
{
    write_keyboards();
    VirtualPad pad = VirtualPad::controller("Pad");
    ASSERT_GE(pad.device_index, 0) << SDL_GetError();
    tick();
    pad.open();
    tick();
    open("", "");
    tick();
    ASSERT_EQ(cur_kb, &keyboardlower);
    auto step = [&](int button, int x, int y) {
        pad.button(button, true);
        tick();
        pad.button(button, false);
        tick();
        EXPECT_EQ(keyboard_x, x);
        EXPECT_EQ(keyboard_y, y);
    };
    step(SDL_CONTROLLER_BUTTON_DPAD_UP, 1, 297);   // Space
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, 297); // Space is the whole row
    step(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1, 1);   // '1'
    step(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 901, 1); // Backspace
    step(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 901, 75); // Return
    step(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 901, 223); // past Return onto Shift
    // A on Shift switches the layout.
    step(SDL_CONTROLLER_BUTTON_A, 901, 223);
    EXPECT_EQ(cur_kb, &keyboardupper);
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, 223); // wraps to 'Z'
    step(SDL_CONTROLLER_BUTTON_A, 1, 223);
    EXPECT_EQ(input_text, "Z");

    // Held: one step at once, the next 16 ticks later, then every 8.
    std::vector<int> moved_at;
    int last_x = keyboard_x;
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    for (int t = 0; t < 33; t++) {
        tick();
        if (keyboard_x != last_x)
            moved_at.push_back(t);
        last_x = keyboard_x;
    }
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(moved_at, (std::vector<int>{0, 16, 24, 32}));
    pad.close();
    pad.detach();
}

TEST_F(TextInputGame, WithACaseFilterShiftCannotBeReached)
{
    write_keyboards();
    VirtualPad pad = VirtualPad::controller("Pad");
    ASSERT_GE(pad.device_index, 0) << SDL_GetError();
    tick();
    pad.open();
    tick();
    open("upper", "");
    tick();
    for (int button : {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                       SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
        pad.button(button, true);
        tick();
        pad.button(button, false);
        tick();
    }
    // Stays on Return: Shift below counts as no key.
    EXPECT_EQ(keyboard_x, 901);
    EXPECT_EQ(keyboard_y, 75);
    pad.close();
    pad.detach();
}

TEST_F(TextInputGame, AClickWhosePressAndReleaseArriveInOneTickPressesTheKey)
{
    write_keyboards();
    open("upper,maxlen9", "");
    tick();
    int vx, vy;
    view_of(36, 110, &vx, &vy); // the Q key
    ASSERT_TRUE(warp(vx, vy));
    tick();
    ASSERT_EQ(get_cur_key(*cur_kb)->code, 'Q');
    // Both halves before the next poll, as a fast click or xdotool sends them.
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);
    tick();
    EXPECT_EQ(input_text, "Q");
    tick();
    EXPECT_EQ(input_text, "Q") << "one click, one key";
}

TEST_F(TextInputGame, AMissingKeyboardImageKeepsTheKeyTable)
{
    open("", "");
    tick();
    EXPECT_TRUE(folder.log.contains("Could not load image ./Data/keyboardlower.png"));
    int vx, vy;
    view_of(75 * 4 + 36, 36, &vx, &vy); // the '5' key
    ASSERT_TRUE(warp(vx, vy));
    tick();
    push_button(SDL_BUTTON_LEFT, true);
    tick();
    push_button(SDL_BUTTON_LEFT, false);
    tick();
    EXPECT_EQ(input_text, "5");
    // The overlay goes on dimming the view.
    EXPECT_GT(backa, 60.0f);
}

} // namespace
