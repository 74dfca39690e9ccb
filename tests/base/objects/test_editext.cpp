// The edit box under Xvfb: clicks, typed and pasted text, Backspace and
// Return arrive as SDL events pushed before a tick and go through the real
// poll; the box's update then runs as the frame's update pass would run it.
// Drawing uses the block font (6 x 10 blocks, 8-pixel advance).
#include "base/fontgame.h"
#include "base/sdlevents.h"

#include "font.h"
#include "objects/editext.h"

namespace
{

class EditBox : public FontGame
{
protected:
    EditObject *box = nullptr;

    // The game's edit box: 200 x 23 at (100, 100). Its list is one the
    // per-tick walk leaves alone, so tick() is the box's only update.
    void make()
    {
        box = new (EditObject::pool.alloc()) EditObject(100, 100, TYPE_ARRAY_257);
        box->width = 200;
        box->height = 23;
        frame.add_object(box, 0);
    }
    // One tick with the pointer at (mx, my), then the box's update.
    void tick(int mx = 0, int my = 0)
    {
        ASSERT_TRUE(GameManager::update());
        GameManager::mouse_x = mx;
        GameManager::mouse_y = my;
        box->update();
    }
    void click(int mx, int my)
    {
        push_button(1, true);
        tick(mx, my);
        push_button(1, false);
        tick(mx, my);
    }
    void key(int sym)
    {
        push_key(sym, true);
        tick();
        push_key(sym, false);
        tick();
    }
};

TEST_F(EditBox, HiddenBoxTakesFocusAndText)
{
    start({});
    make();
    EXPECT_EQ(box->font, nullptr);
    box->draw();
    EXPECT_FALSE(box->flags & VISIBLE) << "no font: hidden on the first draw";

    push_text("ignored");
    tick();
    EXPECT_EQ(box->get_text(), "") << "not focused";

    click(150, 110);
    EXPECT_TRUE(box->get_focus()) << "a click inside";
    push_text("ab");
    push_text("\xC3\xA9");
    tick();
    EXPECT_EQ(box->get_text(), "ab\xC3\xA9");

    SDL_SetClipboardText("XY");
    push_key(SDLK_v, true, KMOD_LCTRL);
    tick();
    push_key(SDLK_v, false, KMOD_LCTRL);
    tick();
    EXPECT_EQ(box->get_text(), "ab\xC3\xA9XY") << "pasted";

    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(box->get_text(), "ab\xC3") << "Backspace removes one byte";

    click(99, 110);
    EXPECT_FALSE(box->get_focus()) << "a click just left of the box";
    click(299, 122);
    EXPECT_TRUE(box->get_focus()) << "the box's last pixel";
    click(300, 122);
    EXPECT_FALSE(box->get_focus()) << "one past it";
    EXPECT_FALSE(box->flags & VISIBLE) << "still hidden";

    box->enable_focus();
    key(SDLK_RETURN);
    EXPECT_FALSE(box->get_focus()) << "Return leaves, with nothing typed";
    box->set_text("");
    box->enable_focus();
    key(SDLK_BACKSPACE);
    EXPECT_EQ(box->get_text(), "");
    EXPECT_TRUE(box->get_focus());
}

TEST_F(EditBox, LimitStopsTypingButNeverCutsIt)
{
    start({});
    make();
    box->set_limit(10);
    box->set_text("123456789");
    box->enable_focus();
    push_text("abc");
    tick();
    EXPECT_EQ(box->get_text(), "123456789abc") << "the whole tick's text goes in";
    push_text("d");
    tick();
    EXPECT_EQ(box->get_text(), "123456789abc");
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    push_text("xy");
    tick();
    EXPECT_EQ(box->get_text(), "123456789xy");

    LogCapture log;
    box->disable();
    box->scroll_to_end();
    EXPECT_EQ(log.text(), "EditObject::disable not implemented\n"
                          "EditObject::scroll_to_end not implemented\n");
}

TEST_F(EditBox, DrawsFrameTextPasswordAndCaret)
{
    start({block_font(14, 0)});
    make();
    ASSERT_NE(box->font, nullptr);
    // Baseline int(100 + 15 + 11.5 - 10) = 116: glyph rows 106 to 115,
    // centre 111; the text starts at x 106.
    const int cy = 111;
    const struct {
        const char *text;
        bool password, focused;
        double time;
        uint32_t inner;
        std::vector<bool> cells; // glyph cells from x 106
        int caret_x;             // -1 none
    } cases[] = {
        {"a b", false, false, 0.7, rgba(255, 255, 255), {true, false, true, false}, -1},
        {"a b", true, false, 0.7, rgba(255, 255, 255), {true, true, true, false}, -1},
        {"ab", false, true, 0.2, rgba(230, 230, 230), {true, true, false}, -1},
        // The caret "I" one pixel right of the text's box: 106 + 14 + 1.
        {"ab", false, true, 1.7, rgba(230, 230, 230), {true, true}, 121},
        {"", false, true, 0.5, rgba(230, 230, 230), {}, 106},
    };
    for (const auto &c : cases) {
        box->set_text(c.text);
        box->edit_flags = (c.password ? uint32_t(EditObject::PASSWORD) : 0u) |
                          (c.focused ? uint32_t(EditObject::FOCUS) : 0u);
        frame.frame_time = c.time;
        std::vector<std::pair<int, int>> at = {{100, 100}, {299, 122}, {150, 102}};
        for (size_t i = 0; i < c.cells.size(); i++)
            at.push_back({106 + 8 * int(i) + 3, cy});
        if (c.caret_x >= 0)
            at.push_back({c.caret_x + 3, cy});
        uint32_t color_after = 0;
        auto got = draw_and_read(
            [&] {
                box->draw();
                color_after = FTTextureFont::color;
            },
            at);
        EXPECT_TRUE(near_color(got[0], rgba(0, 0, 0), 2)) << c.text << " border";
        EXPECT_TRUE(near_color(got[1], rgba(0, 0, 0), 2)) << c.text << " border";
        EXPECT_TRUE(near_color(got[2], c.inner, 2))
            << c.text << " " << color_text(got[2]);
        for (size_t i = 0; i < c.cells.size(); i++) {
            uint32_t p = got[3 + i];
            EXPECT_TRUE(c.cells[i] ? near_color(p, rgba(0, 0, 0), 3)
                                   : near_color(p, c.inner, 3))
                << c.text << (c.password ? " (password)" : "") << " cell " << i << " "
                << color_text(p);
        }
        if (c.caret_x >= 0) {
            EXPECT_TRUE(near_color(got.back(), rgba(0x60, 0x60, 0x80), 3))
                << c.text << " caret " << color_text(got.back());
        }
        EXPECT_EQ(color_after, BaseColor(0, 0, 0, 255).get_int()) << c.text;
    }
    EXPECT_TRUE(box->flags & VISIBLE);
}

} // namespace
