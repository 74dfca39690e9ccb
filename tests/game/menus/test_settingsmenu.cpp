// The settings menu in the running game, pressed with the confirm key: each
// option flips its live value and its item of the settings file together,
// the zoom buttons store their zoom, "return" and the back key leave for
// where the menu was opened from, and the palette follows the contrast
// option.
#include "game/gamemenus.h"
#include "support/levelfiles.h"

#include "generated/objects.h"

using namespace sheet;

namespace
{

class SettingsMenu : public GameMenus
{
protected:
    FrameObject *general = nullptr;
    Image *palette_bank = nullptr;

    void SetUp() override
    {
        GameMenus::SetUp();
        palette_bank = anim_datacolours_74.items[0]->dirs[0]->frames[0];
    }
    void TearDown() override
    {
        GameMenus::TearDown();
        anim_datacolours_74.items[0]->dirs[0]->frames[0] = palette_bank;
    }
    void open_settings(double screen_mode)
    {
        start();
        general = data(TYPE_DATAGENERAL_1);
        set_value(general, C, screen_mode);
        menu("settings");
    }
    // What the last "updatebuttoncolour" got after the button's handle.
    std::string update_args()
    {
        const std::string all = calls();
        const size_t at = all.rfind("updatebuttoncolour(");
        if (at == std::string::npos)
            return "";
        const size_t comma = all.find(',', at);
        return all.substr(comma + 1, all.find(')', comma) - comma - 1);
    }
    // After a press the cool-down runs out before the next.
    void press_again(const char *name)
    {
        ticks(5);
        ScriptFixture::reset();
        press(name);
    }
};

TEST_F(SettingsMenu, EachOptionFlipsItsLiveValueAndItsItemTogether)
{
    open_settings(1);
    const struct {
        const char *name;
        int holder;
        Letter live;
        const char *table; // as the recording scripts show it, "" for none
    } rows[] = {
        {"grid", TYPE_DATAGENERAL4_259, A, ",{m_settings_grid_no,m_settings_grid}"},
        {"wobble", TYPE_DATAGENERAL4_259, B, ",{m_settings_wobble,m_settings_wobble_no}"},
        {"particles", TYPE_DATAGENERAL_1, W,
         ",{m_settings_particles,m_settings_particles_no}"},
        {"shake", TYPE_DATAGENERAL4_259, U, ""},
        {"blinking", TYPE_DATAGENERAL5_348, Y, ""},
        {"restartask", TYPE_DATAGENERAL4_259, E, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        FrameObject *b = button(r.name);
        set_value(data(r.holder), r.live, 1.0);
        press_again(r.name);
        EXPECT_EQ(value(data(r.holder), r.live), 0.0);
        EXPECT_EQ(written("settings", r.name), "0");
        EXPECT_EQ(update_args(), std::string("0") + r.table) << calls();
        press_again(r.name);
        EXPECT_EQ(value(data(r.holder), r.live), 1.0);
        EXPECT_EQ(written("settings", r.name), "1");
        b->destroy();
    }

    // No button of that name: nothing is written.
    set_value(data(TYPE_DATAGENERAL4_259), A, 0.0);
    tick();
    press_again("grid");
    EXPECT_EQ(written("settings", "grid"), "1");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), A), 0.0);
}

TEST_F(SettingsMenu, TheZoomToggleAndTheZoomChoices)
{
    open_settings(1);
    button("zoom");
    FrameObject *general4 = data(TYPE_DATAGENERAL4_259);
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    const struct {
        double before, after;
    } toggles[] = {{0, 1}, {1, 0}, {2, 0}, {-1, 0}};
    for (const auto &t : toggles) {
        SCOPED_TRACE(t.before);
        set_value(general4, K, t.before);
        press_again("zoom");
        EXPECT_EQ(value(general4, K), t.after);
        EXPECT_EQ(written("settings", "zoom"), std::to_string(int(t.after)));
        EXPECT_EQ(value(sprite, D), 2.0);
    }

    const struct {
        const char *name;
        double zoom, scale_mode;
        const char *selection;
    } choices[] = {{"zoom1", 1, 2, "makeselection({zoom2,zoom1,zoom3},2)"},
                   {"zoom2", 0, 2, "makeselection({zoom2,zoom1,zoom3},1)"},
                   {"zoom3", 2, 0, "makeselection({zoom2,zoom1,zoom3},3)"}};
    for (const auto &c : choices) {
        SCOPED_TRACE(c.name);
        button(c.name);
        press_again(c.name);
        EXPECT_EQ(value(general4, K), c.zoom);
        EXPECT_EQ(written("settings", "zoom"), std::to_string(int(c.zoom)));
        EXPECT_EQ(value(sprite, D), c.scale_mode);
        EXPECT_TRUE(called(c.selection)) << calls();
    }
}

TEST_F(SettingsMenu, ReturnAndTheBackKeyLeaveForWhereTheMenuWasOpened)
{
    open_settings(1);
    button("return");
    frame().group_title = 0;
    press("return");
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(frame().group_title, 1);
    EXPECT_EQ(value(general, C), 4.0);
    EXPECT_TRUE(called("findmenupos(settings)")) << "the cursor goes back to the title's button";

    // In a level with a transition waiting, neither leaves.
    menu("settings");
    set_value(general, C, 0.0);
    set_value(general, S, 1.0);
    press_again("return");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("closemenu")) << calls();

    set_value(general, S, 0.0);
    ticks(5);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 3.0) << "the cursor's row in the pause menu";
}

TEST_F(SettingsMenu, LanguageOpensItsSubmenuAndTheSamePressActsOnce)
{
    open_settings(1);
    button("language");
    button("controls");
    press("language");
    EXPECT_TRUE(called("submenu(languages)")) << calls();
    EXPECT_FALSE(called("closemenu"));
    press_again("controls");
    EXPECT_TRUE(called("submenu(controls)")) << calls();
}

TEST_F(SettingsMenu, ThePaletteFollowsTheContrastOption)
{
    scripts.scratch.write("Data/Palettes/.keep", "");
    const struct {
        const char *file;
        uint32_t colour;
    } palettes[] = {{"Data/Palettes/default.png", 0xFF0000FFu},
                    {"Data/Palettes/contrast.png", 0xFFFF0000u},
                    {"Data/Palettes/own.png", 0xFF00FF00u}};
    for (const auto &p : palettes)
        ASSERT_TRUE(levelfiles::write_palette(scripts.scratch.file(p.file), 2, 2,
                                  [&](int, int) { return p.colour; }));
    open_settings(1);
    FrameObject *colours = data(TYPE_DATACOLOURS_74);
    button("contrast");
    auto colour = [&] { return uint32_t(palette_colour(&frame(), 0, 0)) & 0xFFFFFFu; };

    press("contrast");
    tick();
    EXPECT_EQ(written("settings", "contrast"), "1");
    EXPECT_EQ(value(colours, C), 1.0);
    EXPECT_EQ(colour(), 0xFF0000u);
    EXPECT_TRUE(called("updatecolours(false)")) << calls();

    // Off in the menus: the default palette.
    press_again("contrast");
    tick();
    EXPECT_EQ(value(colours, C), 0.0);
    EXPECT_EQ(colour(), 0x0000FFu);

    // Off in a level: the level's own, from the scripts' folder; a name
    // that leaves the folder gets the default.
    INI *levels = last<INI>(&frame(), TYPE_INILEVELS_159);
    const struct {
        const char *name;
        uint32_t colour;
    } levels_own[] = {{"own.png", 0x00FF00u}, {"../Palettes/own.png", 0x0000FFu}};
    for (const auto &l : levels_own) {
        SCOPED_TRACE(l.name);
        set_value(general, C, 1.0);
        frame().group_play = 0;
        press_again("contrast");
        tick();
        ASSERT_EQ(colour(), 0xFF0000u);
        levels->set_string("general", "palette", l.name);
        set_value(general, C, 0.0);
        frame().group_play = 1;
        ticks(5);
        ScriptFixture::reset();
        scripts.run("script_set_result('getpath', 'Data\\\\')");
        press("contrast");
        tick();
        EXPECT_EQ(colour(), l.colour) << log.text() << calls();
        EXPECT_TRUE(called("getpath(1)")) << calls();
    }
}

// The option reaches the window on the next tick and back again, so the
// test display is windowed when the test ends.
TEST_F(SettingsMenu, TheFullScreenToggleTakesTheWindowToFullScreenAndBack)
{
    open_settings(1);
    button("fullscreen");
    FrameObject *list = data(TYPE_DEBUGLIST_11);
    ASSERT_EQ(value(list, A), 0.0) << "a windowed player";
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const struct {
        double live;
        const char *item;
        bool full;
    } rows[] = {{1, "1", true}, {0, "0", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.item);
        press_again("fullscreen");
        EXPECT_EQ(value(list, A), r.live);
        EXPECT_EQ(written("settings", "fullscreen"), r.item);
        EXPECT_EQ(update_args(), r.item) << "no texts for this option";
        tick();
        EXPECT_EQ(GameManager::is_fullscreen(), r.full);
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0, r.full);
    }
    // Without a window manager (Xvfb) the window keeps the desktop's size
    // after full screen; the test gives it its own back for the next tests.
    SDL_SetWindowSize(window, w, h);
    int w2 = 0, h2 = 0;
    for (int i = 0; i < 100 && (w2 != w || h2 != h); i++) {
        tick();
        SDL_Delay(10);
        SDL_GetWindowSize(window, &w2, &h2);
    }
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

} // namespace
