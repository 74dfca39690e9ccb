// The sample's pictures where a player meets them: the intro, the title, the
// map, a level and the editor read back from the window. Every thing shown
// has a picture drawn for its type, the kinds a player tells apart look
// apart, and the texts of the reward moments read. Each screen is saved under build/sample-shots/ for a person to look at.
#include "game/readability.h"
#include "game/samplegame.h"
#include "game/samplelevels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace sheet;
namespace fs = std::filesystem;
using namespace sample_game;

namespace
{

constexpr int W = 854, H = 480;

// What the generated manifest says of each image id: the type whose
// picture it is, and whether that picture is drawn ("drawn") or left clear
// for a type no player sees ("hidden").
struct Picture
{
    std::string owner;
    bool drawn = false;
};

std::map<int, Picture> read_manifest()
{
    std::ifstream in(SAMPLE + "/assets/images.manifest");
    std::map<int, Picture> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, file, mark, owner, tag;
        int id, hx, hy, ax, ay;
        if (words >> kind >> id >> file >> hx >> hy >> ax >> ay >> mark >> owner >> tag &&
            kind == "image")
            out[id] = {owner, tag == "drawn"};
    }
    return out;
}

// A read-back view: RGBA, top row first.
struct View
{
    std::vector<unsigned char> px;
    uint32_t at(int x, int y) const
    {
        const unsigned char *p = &px[(size_t(y) * W + x) * 4];
        return rgba(p[0], p[1], p[2]);
    }
};

// The colours of a box of the view, 4 bits a channel, and how many pixels
// had each.
using Histogram = std::map<uint32_t, int>;

Histogram histogram(const View &v, const int box[4])
{
    Histogram h;
    for (int y = std::max(box[1], 0); y < std::min(box[3], H); y++)
        for (int x = std::max(box[0], 0); x < std::min(box[2], W); x++)
            h[v.at(x, y) & 0x00F0F0F0u]++;
    return h;
}

// The share of the smaller box's pixels whose colours the other box has as
// often: 1 for pictures alike, near the share of the common floor for
// pictures of different things on it.
double likeness(const Histogram &a, const Histogram &b)
{
    int na = 0, nb = 0, common = 0;
    for (auto &e : a)
        na += e.second;
    for (auto &e : b) {
        nb += e.second;
        auto it = a.find(e.first);
        if (it != a.end())
            common += std::min(it->second, e.second);
    }
    return std::min(na, nb) == 0 ? 1.0 : double(common) / std::min(na, nb);
}

// The outline of what stands in a box: the pixels whose colour changes to
// the next one right or below. A tint changes the colours, not where they
// change.
struct Shape
{
    int w = 0, h = 0;
    std::vector<bool> on;
};

Shape shape(const View &v, const int box[4])
{
    Shape s;
    const int x0 = std::max(box[0], 0), y0 = std::max(box[1], 0);
    s.w = std::max(0, std::min(box[2], W - 1) - x0);
    s.h = std::max(0, std::min(box[3], H - 1) - y0);
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const uint32_t c = v.at(x0 + x, y0 + y);
            s.on.push_back(!near_color(c, v.at(x0 + x + 1, y0 + y), 12) ||
                           !near_color(c, v.at(x0 + x, y0 + y + 1), 12));
        }
    return s;
}

// How much two shapes cover the same pixels, their boxes laid top-left on
// top-left, the second shifted up or down a pixel as a unit bobs: 1 for one
// outline, whatever its colours.
double overlap(const Shape &a, const Shape &b)
{
    double most = 0.0;
    for (int dy = -1; dy <= 1; dy++) {
        int both = 0, either = 0;
        for (int y = 0; y < std::min(a.h, b.h); y++)
            for (int x = 0; x < std::min(a.w, b.w); x++) {
                const int by = y + dy;
                const bool pa = a.on[y * a.w + x];
                const bool pb = by >= 0 && by < b.h && b.on[by * b.w + x];
                both += pa && pb;
                either += pa || pb;
            }
        most = std::max(most, either == 0 ? 1.0 : double(both) / either);
    }
    return most;
}

// Things look alike above this likeness of colours, or of outlines. The
// same sprite on the same floor reads about 1 in both (its outlines a
// little less under drifting snow); a unit and another on one floor share
// that floor's colour only, and a third of their outlines at most.
constexpr double ALIKE = 0.8, SAME_SHAPE = 0.7;

class SamplePictures : public SampleEditor
{
protected:
    std::map<int, Picture> images = read_manifest();

    // The picture the next tick presents, captions and all, read back
    // whole and saved as build/sample-shots/<name>.png.
    View shot(const std::string &name)
    {
        View v;
        v.px.resize(size_t(W) * H * 4);
        platform_before_swap = present_hook;
        on_present = [&] {
            std::vector<unsigned char> up(v.px.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
            for (int y = 0; y < H; y++)
                std::copy_n(&up[size_t(H - 1 - y) * W * 4], W * 4, &v.px[size_t(y) * W * 4]);
        };
        tick();
        on_present = nullptr;
        for (size_t i = 3; i < v.px.size(); i += 4)
            v.px[i] = 255;
        const fs::path folder = fs::path(WUVOLO_BINARY_DIR) / "sample-shots";
        fs::create_directories(folder);
        stbi_write_png((folder / (name + ".png")).string().c_str(), W, H, 4, v.px.data(), W * 4);
        return v;
    }
    // Every shown thing on the screen has a picture drawn for its type: none
    // shows an image the manifest leaves clear. The units' sprites come from
    // the data folder's files, drawn by the same sources.
    void expect_all_drawn(const std::string &screen)
    {
        int seen = 0;
        std::map<std::string, std::string> undrawn;
        for (int type = 0; type < MAX_OBJECT_ID; type++)
            each(&frame, type, [&](FrameObject *o) {
                Active *a = dynamic_cast<Active *>(o);
                if (!alive(o) || !shown(o) || a == nullptr || a->image == nullptr)
                    return;
                int b[4];
                o->get_screen_aabb(b);
                if (b[2] <= 0 || b[0] >= W || b[3] <= 0 || b[1] >= H ||
                    (a->image->flags & Image::FILE_IMAGE))
                    return;
                seen++;
                auto it = images.find(a->image->id);
                if (it == images.end() || !it->second.drawn)
                    undrawn[it != images.end() ? it->second.owner : "no type"] =
                        o->get_name() + " shows image " + std::to_string(a->image->id);
            });
        EXPECT_GT(seen, 0) << screen;
        for (auto &u : undrawn)
            ADD_FAILURE() << screen << ": " << u.second << " of " << u.first
                          << ", which has no picture drawn";
    }
    static std::string name_of(const std::pair<std::string, FrameObject *> &kind)
    {
        return kind.first;
    }
    // Each pair of the things named looks apart where it stands: in colours,
    // and when shapes says so in outline too (buttons share their frame).
    void expect_apart(const View &v, const std::string &screen,
                      const std::vector<std::pair<std::string, FrameObject *>> &kinds,
                      bool shapes = true)
    {
        std::vector<Histogram> h;
        std::vector<Shape> s;
        for (auto &k : kinds) {
            ASSERT_NE(k.second, nullptr) << screen << ": no " << k.first;
            int b[4];
            k.second->get_screen_aabb(b);
            h.push_back(histogram(v, b));
            s.push_back(shape(v, b));
        }
        for (size_t i = 0; i < kinds.size(); i++)
            for (size_t j = i + 1; j < kinds.size(); j++) {
                EXPECT_LT(likeness(h[i], h[j]), ALIKE)
                    << screen << ": " << name_of(kinds[i]) << " and " << name_of(kinds[j])
                    << " have the same colours";
                if (shapes)
                    EXPECT_LT(overlap(s[i], s[j]), SAME_SHAPE)
                        << screen << ": " << name_of(kinds[i]) << " and "
                        << name_of(kinds[j]) << " have the same shape";
            }
    }
    // Inside a menu button's rims: two pixels of its 24 x 24 picture, drawn
    // as wide as the button is stretched.
    static readability::Box inside_rims(FrameObject *button)
    {
        int b[4];
        button->get_screen_aabb(b);
        const int rim = (b[2] - b[0]) * 2 / 24 + 1;
        return {b[0] + rim, b[1] + 3, b[2] - rim, b[3] - 3};
    }
    // The main game from the menu and the map walked onto level 1's icon.
    void onto_level_ones_icon()
    {
        start_game();
        if (HasFatalFailure())
            return;
        step(RIGHT);
        step(RIGHT);
    }
    // The settings, from the title, the map's pause or a level's pause.
    void open_settings(const std::string &from)
    {
        if (from == "title") {
            to_main_menu();
            if (HasFatalFailure())
                return;
            tick(12);
        } else if (from == "map") {
            start_game();
            if (HasFatalFailure())
                return;
            tick(20);
        } else {
            onto_level_ones_icon();
            if (HasFatalFailure())
                return;
            tap(RETURN);
            ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
            tick(20);
        }
        if (from != "title") {
            tap(SDLK_ESCAPE);
            ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 30)) << menu();
            tick(12);
        }
        ASSERT_TRUE(cursor_to("settings"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "settings"; }, 60)) << menu();
        tick(40);
    }
    // The unit of a kind the rules remember, by its object.
    FrameObject *unit(const std::string &kind)
    {
        scripts.run("local u = sample.unit_of('" + kind + "') return u and u.handle or -1");
        return object_by_handle(&frame, LuaObject::get_float_return(1));
    }
    // The grid object on a cell of the canvas.
    FrameObject *unit_at(int column, int row)
    {
        FrameObject *found = nullptr;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            if (has_alterables(o) && val(o, A) == 3.0 && val(o, D) == column &&
                val(o, E) == row)
                found = o;
        });
        return found;
    }
};

TEST_F(SamplePictures, TheIntroTitleMapAndALevelShowEveryThingInAPictureOfItsOwn)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    shot("intro");
    expect_all_drawn("the intro");
    tap(' ');
    ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 100));
    tick(60);
    const View title = shot("title");
    expect_all_drawn("the title");
    // The row of the title's letters, from the first letter's place on,
    // spells the name.
    FrameObject *first = last(&frame, TYPE_TITLELETTER1_107);
    ASSERT_NE(first, nullptr);
    int row[4];
    first->get_screen_aabb(row);
    EXPECT_EQ(readability::check({W, H, title.px.data()},
                                 {row[0] - 6, row[1] - 6, row[2] + 6, row[3] + 6}, "Wuvolo"),
              "")
        << "the title's name";

    enter_main_game();
    if (HasFatalFailure())
        return;
    View map = shot("map");
    expect_all_drawn("the map");
    expect_apart(map, "the map",
                 {{"player", unit("player")}, {"wall", unit("wall")}, {"gate", unit("gate")},
                  {"level icon", icon("1level")}});

    step(RIGHT);
    step(RIGHT);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
    tick(120);
    View level = shot("level");
    expect_all_drawn("a level");
    expect_apart(level, "a level",
                 {{"player", unit("player")}, {"wall", unit("wall")}, {"goal", unit("goal")}});
}

TEST_F(SamplePictures, TheEditorShowsItsUnitsButtonsAndTheLevelsEdgeApart)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    // A block painted beside the draft's player, goal and wall.
    click(button("brush_block"));
    point_at(4, 5);
    tick(2);
    push_button(1, true);
    tick(2);
    push_button(1, false);
    tick(10);
    ASSERT_EQ(units_at(4, 5).size(), 1u) << "the block is painted";
    View v = shot("editor");
    expect_all_drawn("the editor");
    expect_apart(v, "the editor's canvas",
                 {{"player", unit_at(2, 2)},
                  {"wall", unit_at(6, 3)},
                  {"goal", unit_at(9, 4)},
                  {"block", unit_at(4, 5)}});

    // Each of the canvas's buttons shows a picture of its own.
    std::vector<std::pair<std::string, FrameObject *>> buttons;
    for (const char *name : {"brush_wall", "brush_player", "brush_goal", "brush_block",
                             "brush_hole", "brush_empty", "objects", "save", "undo", "test",
                             "return", "l1", "tool_normal", "tool_fill", "tool_erase"})
        buttons.push_back({name, button(name)});
    expect_apart(v, "the editor's buttons", buttons, false);

    // The level's edge shows on the dark canvas: its top-left border cell
    // against the cover beside the canvas.
    FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
    const double s =
        value(last(&frame, TYPE_DATAGENERAL_1), J) * value(last(&frame, TYPE_DATASPRITE_252), C);
    const uint32_t edge = v.at(int(frame_x(topleft) + s / 2), int(frame_y(topleft) + s / 2));
    const uint32_t back = v.at(2, H / 2);
    EXPECT_FALSE(near_color(edge, back, 40))
        << "edge " << color_text(edge) << " on " << color_text(back);
}

// The hotbar along the top of the canvas: each slot that holds a unit
// shows that unit's own picture inside the slot's light rim, not a square
// of the unit's tint, and an empty slot shows its plain fill.
TEST_F(SamplePictures, EachHotbarSlotShowsItsUnitsPictureInsideItsRim)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    // Each unit taken from the palette as a player takes it: each goes to
    // the hotbar's front.
    for (const char *unit : {"hole", "block", "goal", "player", "wall"}) {
        tap(9); // Tab
        ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5)) << unit;
        tick(30);
        click(palette_button(unit));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5)) << unit;
        tick(12);
    }
    const char *const held[] = {"wall", "player", "goal", "block", "hole"};
    ASSERT_EQ(hotbar(), "wall|player|goal|block|hole|||||");
    // The units' colours on the canvas (the sample's palette 3), and the
    // light rim of the editor's panels.
    const std::map<std::string, uint32_t> colour = {
        {"wall", rgba(0x67, 0x6e, 0x93)}, {"player", rgba(0xf0, 0xa0, 0x50)},
        {"goal", rgba(0x8e, 0xd1, 0x86)}, {"block", rgba(0x90, 0x50, 0x30)},
        {"hole", rgba(0x80, 0x80, 0x80)}};
    const uint32_t rim = rgba(150, 160, 210);
    auto near = [](uint32_t a, uint32_t b, int tolerance) {
        for (int k = 0; k < 3; k++)
            if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    std::map<int, FrameObject *> slots;
    each(&frame, TYPE_EDITORHOTBARBUTTON_351, [&](FrameObject *o) {
        if (alive(o) && (o->flags & VISIBLE))
            slots[int(value(o, B))] = o;
    });
    ASSERT_EQ(slots.size(), 10u);
    tick(20);
    const View v = shot("editor-hotbar");
    std::set<std::vector<uint32_t>> pictures;
    for (int n = 0; n < 10; n++) {
        SCOPED_TRACE("slot " + std::to_string(n));
        int b[4];
        slots[n]->get_screen_aabb(b);
        ASSERT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] <= W && b[3] <= H);
        const int cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
        // The rim: the slot's outer two pixels.
        int rims = 0, ring = 0;
        for (int y = b[1]; y < b[3]; y++)
            for (int x = b[0]; x < b[2]; x++)
                if (x < b[0] + 2 || x >= b[2] - 2 || y < b[1] + 2 || y >= b[3] - 2) {
                    ring++;
                    rims += near(v.at(x, y), rim, 40);
                }
        EXPECT_GT(rims * 4, ring) << "the rim";
        // The inside, 16 x 16 round the middle.
        std::vector<uint32_t> inside;
        std::set<uint32_t> shades;
        int like = 0;
        const uint32_t want = n < 5 ? colour.at(held[n]) : 0;
        for (int y = cy - 8; y < cy + 8; y++)
            for (int x = cx - 8; x < cx + 8; x++) {
                const uint32_t c = v.at(x, y);
                inside.push_back(c);
                shades.insert(c);
                like += near(c, want, 45);
            }
        if (n >= 5) {
            EXPECT_EQ(shades.size(), 1u) << "an empty slot's plain fill";
            continue;
        }
        SCOPED_TRACE(held[n]);
        EXPECT_GT(like, 256 / 10) << "the unit's colour";
        // A picture, not a tinted square: shades of its own, and no two
        // units' slots alike.
        EXPECT_GE(shades.size(), 2u) << "one flat tint";
        EXPECT_TRUE(pictures.insert(inside).second) << "the same as another slot";
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}


// The reward moments read where they stand, in each of the sample's
// languages: a level's name as it opens (32 points at the frame's centre,
// waving a few pixels) and the win's word (the 192 x 40 picture at the
// centre and its back 4 pixels lower, or in a language those words do not
// speak the scripts' text in its place).

struct Reward {
    const char *lang, *name, *word;
};
void PrintTo(const Reward &r, std::ostream *out)
{
    *out << r.lang;
}

class SampleRewards : public SamplePictures, public ::testing::WithParamInterface<Reward>
{
protected:
    static constexpr readability::Box NAME_BOX{290, 216, 564, 266};
    static constexpr readability::Box WORD_BOX{331, 220, 523, 264};

    std::string earlier_settings() const override
    {
        return std::string("grid=0\nlang=") + GetParam().lang + "\n";
    }
    // Shots, a few ticks apart, until the text reads in its box: snow blown
    // out from the middle as a level opens, or the word's letters still
    // coming, pass within some ticks. What kept the last shot from reading.
    std::string wait_readable(const std::string &name, readability::Box box,
                              const std::string &text, int ticks)
    {
        std::string why;
        for (int waited = 0; waited <= ticks; waited += 10) {
            const View v = shot(name);
            why = readability::check({W, H, v.px.data()}, box, text);
            if (why.empty())
                return why;
            tick(9);
        }
        return why;
    }
};

TEST_P(SampleRewards, TheLevelsNameAndTheWinsWordRead)
{
    const Reward &r = GetParam();
    start_game();
    if (HasFatalFailure())
        return;
    step(RIGHT);
    step(RIGHT);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 400)) << menu();
    EXPECT_EQ(wait_readable(std::string("name-") + r.lang, NAME_BOX, r.name, 150), "")
        << "the level's name";
    // Above it, "Level 1" in the language's words, over the room's floor
    // and walls.
    const std::string number = language_texts(r.lang).at("levelnumber") + " 1";
    scripts.run("return KS_gettextwidth([==[" + number + "]==], 22)");
    const int half = int(LuaObject::get_float_return(1)) / 2 + 10;
    EXPECT_EQ(wait_readable(std::string("number-") + r.lang, {427 - half, 174, 427 + half, 210},
                            number, 150),
              "")
        << "the level's number";
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 100)) << menu();
    const std::map<std::string, int> keys = {
        {"right", RIGHT}, {"left", SDLK_LEFT}, {"up", UP}, {"down", DOWN}};
    for (const char *m : level_runs[0].moves)
        step(keys.at(m));
    ASSERT_TRUE(tick_until([&] { return !frame.instances[TYPE_VICTORYTEXT_231].empty(); }, 30))
        << "won";
    EXPECT_EQ(wait_readable(std::string("win-") + r.lang, WORD_BOX, r.word, 120), "")
        << "the win's word";
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleRewards,
                         ::testing::Values(Reward{"en", "Round the wall", "Solved!"},
                                           Reward{"de", "Um die Mauer", "Gelöst!"}),
                         [](const ::testing::TestParamInfo<Reward> &i) {
                             return std::string(i.param.lang);
                         });


// Without a whole English file, removed or cut short, the game still reads:
// the main menu's captions are the English words on screen, and one notice
// and one log line say the file was not used.
class SampleNoEnglish : public SamplePictures, public ::testing::WithParamInterface<const char *>
{
protected:
    const std::string file_key = "./Data\\Languages\\lang_en.txt";
    void SetUp() override
    {
        Sample::SetUp();
        remove_or_cut("Data/Languages/lang_en.txt", std::string(GetParam()) == "removed", 3);
        log.clear();
        start();
    }
    void TearDown() override
    {
        SamplePictures::TearDown();
        INI::reset_cache(file_key);
    }
    static int lines_with(const std::string &log, const std::string &part)
    {
        int n = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            n += line.find(part) != std::string::npos;
        return n;
    }
};

TEST_P(SampleNoEnglish, TheCaptionsReadAndOneNoticeAndOneLineSaySo)
{
    EXPECT_EQ(notice(), "languagefilenotreadable:en");
    EXPECT_EQ(lines_with(log.text(), "lang_en.txt not used"), 1) << log.text();
    to_main_menu();
    if (HasFatalFailure())
        return;
    const View v = shot(std::string("no-english-") + GetParam());
    for (const auto &[name, caption] : std::vector<std::pair<const char *, const char *>>{
             {"start", "Play"}, {"quit", "Quit"}}) {
        FrameObject *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        // Inside the button's rims, where the caption stands.
        EXPECT_EQ(readability::check({W, H, v.px.data()}, inside_rims(b), caption), "") << name;
    }
    // The notice along the top, still there as the menu opens, reads.
    EXPECT_EQ(readability::check({W, H, v.px.data()}, {4, 6, 252, 28},
                                 "Language file not readable: en"),
              "");
    EXPECT_EQ(lines_with(log.text(), "lang_en.txt not used"), 1) << "and no more later";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Files, SampleNoEnglish, ::testing::Values("removed", "cut"));

// The menus of two columns, the key list and the pad list, in both
// languages: every caption stands clear of its button's light rims, with
// a few pixels to spare on each side, and stands out from the button's
// inside there.
class SampleColumnCaptions : public SamplePictures,
                             public ::testing::WithParamInterface<const char *>
{
protected:
    // Lettering no nearer the inside edge of a rim than this.
    static constexpr int SPARE = 3;

    std::string earlier_settings() const override
    {
        return std::string("grid=0\nlang=") + GetParam() + "\n";
    }
    // The row chosen by keys from the open menu, then the menu it opens.
    void open(const char *row, const char *next, int key = DOWN)
    {
        ASSERT_TRUE(cursor_to(row, key)) << row;
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == next; }, 60)) << menu();
        // The menu's slide ends.
        tick(40);
    }
    // Each shown caption of the open menu: its lettering, the pixels that
    // stand out from the button's dark inside, keeps SPARE pixels from
    // either rim, and the caption reads inside the rims.
    void expect_captions_clear(const std::string &name, bool whole = true)
    {
        const View v = shot(name + "-" + GetParam());
        int captions = 0;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
            if (!alive(b) || !(b->flags & VISIBLE) || string(b, B) != menu() ||
                string(b, A).empty())
                return;
            captions++;
            const std::string caption = string(b, E);
            // Whole: the sample's texts fit; only a name too long for any
            // button is cut.
            EXPECT_FALSE(whole && caption.size() >= 3 &&
                         caption.compare(caption.size() - 3, 3, "...") == 0)
                << caption;
            const readability::Box in = inside_rims(b);
            std::vector<double> lum;
            for (int y = in.y0; y < in.y1; y++)
                for (int x = in.x0; x < in.x1; x++) {
                    const uint32_t c = v.at(x, y);
                    lum.push_back(readability::luminance(c & 0xFF, (c >> 8) & 0xFF,
                                                         (c >> 16) & 0xFF));
                }
            std::vector<double> sorted = lum;
            std::sort(sorted.begin(), sorted.end());
            const double ground = sorted[sorted.size() / 2];
            int left = in.x1, right = in.x0 - 1;
            const int w = in.x1 - in.x0;
            for (size_t i = 0; i < lum.size(); i++)
                if (readability::contrast(lum[i], ground) >= 2.0) {
                    left = std::min(left, in.x0 + int(i % w));
                    right = std::max(right, in.x0 + int(i % w));
                }
            ASSERT_LE(left, right) << "no lettering for \"" << caption << "\"";
            EXPECT_GE(left - in.x0, SPARE)
                << "\"" << caption << "\" starts at " << left << ", the left rim ends at "
                << in.x0;
            EXPECT_GE(in.x1 - 1 - right, SPARE)
                << "\"" << caption << "\" ends at " << right << ", the right rim starts at "
                << in.x1;
            EXPECT_EQ(readability::check({W, H, v.px.data()}, in, caption), "")
                << caption << " in (" << in.x0 << "," << in.y0 << ")-(" << in.x1 << "," << in.y1
                << ")";
        });
        EXPECT_GT(captions, 3) << name;
    }
};

TEST_P(SampleColumnCaptions, EveryCaptionOfTheKeyAndPadListsStandsClearOfItsRimsAndReads)
{
    to_main_menu();
    if (HasFatalFailure())
        return;
    open("settings", "settings");
    open("controls", "controls");
    open("keyboard", "keyboard");
    if (HasFatalFailure())
        return;
    expect_captions_clear("key-list");
    tap(SDLK_ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "controls"; }, 60)) << menu();
    tick(20);
    open("gamepad", "gamepad", UP);
    if (HasFatalFailure())
        return;
    expect_captions_clear("pad-list");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}


// The controls menu says each thing once, in the language in use, and the
// key list names the default keys in it: the words worked out from the
// language file and the default bindings (the arrows, Space, Return,
// Backspace and Z), on the buttons and reading where they stand.
TEST_P(SampleColumnCaptions, TheControlsSayEachThingOnceAndNameTheKeysInTheLanguage)
{
    const std::map<std::string, std::string> lang = language_texts(GetParam());
    ASSERT_FALSE(lang.empty());
    to_main_menu();
    if (HasFatalFailure())
        return;
    open("settings", "settings");
    open("controls", "controls");
    if (HasFatalFailure())
        return;
    expect_captions_clear("controls");
    std::map<std::string, std::string> said;
    for (const char *row : {"gamepad", "default_gamepad", "keyboard", "default_keyboard"}) {
        FrameObject *b = button(row);
        ASSERT_NE(b, nullptr) << row;
        EXPECT_EQ(string(b, E), lang.at(row)) << row;
        const auto [at, fresh] = said.emplace(string(b, E), row);
        EXPECT_TRUE(fresh) << row << " says \"" << string(b, E) << "\" as " << at->second
                           << " does";
    }
    open("keyboard", "keyboard", UP);
    if (HasFatalFailure())
        return;
    const View v = shot(std::string("key-names-") + GetParam());
    for (const auto &[action, key] : std::vector<std::pair<const char *, std::string>>{
             {"right", lang.at("key_right")},
             {"up", lang.at("key_up")},
             {"idle", lang.at("key_space")},
             {"idle2", lang.at("key_return")},
             {"undo2", lang.at("key_backspace")},
             {"undo", "Z"}}) {
        FrameObject *b = button(action);
        ASSERT_NE(b, nullptr) << action;
        EXPECT_EQ(string(b, E), lang.at(action) + ": " + key) << action;
        EXPECT_EQ(readability::check({W, H, v.px.data()}, inside_rims(b), lang.at(action) + ": " + key),
                  "")
            << action;
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The list of single levels with none in it says so, in words that read
// above its one way back, and offers nothing to remove.
TEST_P(SampleColumnCaptions, TheEmptyLevelListSaysSoAboveItsWayBack)
{
    const std::map<std::string, std::string> lang = language_texts(GetParam());
    to_main_menu();
    if (HasFatalFailure())
        return;
    open("custom", "playlevels");
    open("customlevels_play_single", "playlevels_single");
    if (HasFatalFailure())
        return;
    std::vector<std::string> rows;
    FrameObject *said = nullptr;
    each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        if (!alive(b) || !(b->flags & VISIBLE) || string(b, B) != "playlevels_single")
            return;
        if (string(b, A).empty())
            said = b;
        else
            rows.push_back(string(b, A));
    });
    EXPECT_EQ(rows, std::vector<std::string>{"return"});
    ASSERT_NE(said, nullptr) << "no word above the list";
    const std::string text = lang.at("customlevels_none");
    EXPECT_EQ(string(said, E), text);
    scripts.run("return KS_gettextwidth([==[" + text + "]==], 16)");
    const int half = int(LuaObject::get_float_return(1)) / 2 + 8;
    const int x = frame_x(said), y = frame_y(said);
    const View v = shot(std::string("empty-list-") + GetParam());
    EXPECT_EQ(readability::check({W, H, v.px.data()}, {x - half, y - 14, x + half, y + 14}, text),
              "");
    EXPECT_LT(y, frame_y(button("return"))) << "above the way back";
}

// The title's editor badge and the line below its menu say the language
// file's words in the language in use, reading on their plain ground where
// the game's pictures stand (96 x 24 from 430, 216 and from 427, 446).
TEST_P(SampleColumnCaptions, TheTitlesBadgeAndLineSayTheLanguagesWords)
{
    const std::map<std::string, std::string> lang = language_texts(GetParam());
    to_main_menu();
    if (HasFatalFailure())
        return;
    tick(40);
    const View v = shot(std::string("title-badge-") + GetParam());
    // The badge, and the line below the menu (96 x 24 from 427, 446).
    const struct
    {
        const char *key;
        int x, y, size;
    } words[] = {{"editor", 478, 228, 16}, {"samplegame", 475, 458, 12}};
    for (const auto &w : words) {
        const std::string text = lang.at(w.key);
        scripts.run("return KS_gettextwidth([==[" + text + "]==], " + std::to_string(w.size) +
                    ")");
        const int half = int(LuaObject::get_float_return(1)) / 2 + 8;
        EXPECT_EQ(readability::check({W, H, v.px.data()},
                                     {w.x - half, w.y - 12, w.x + half, w.y + 12}, text),
                  "")
            << w.key;
    }
    // The next menu shows none of them: the badge's place is the ground's.
    open("start", "start_new");
    if (HasFatalFailure())
        return;
    const View next = shot(std::string("title-badge-gone-") + GetParam());
    for (int y = 216; y < 240; y++)
        for (int x = 440; x < 516; x++) {
            const uint32_t c = next.at(x, y);
            ASSERT_FALSE((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xB0 && ((c >> 16) & 0xFF) < 0x90)
                << "gold of the badge at " << x << "," << y;
        }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleColumnCaptions, ::testing::Values("en", "de"));

// The featured page's three columns: a level's name and author fit their
// button whole, and one too long for it is cut to what the button holds,
// its lettering clear of the rims all the same.
class SampleFeaturedCaptions : public SampleColumnCaptions
{
protected:
    std::string more_settings() override { return test_service_settings(); }
    void TearDown() override
    {
        stop_sharing();
        SampleColumnCaptions::TearDown();
    }
    // The featured page the routes serve, opened by keys from the title.
    void open_featured(const std::map<std::string, Reply> &routes)
    {
        TlsTestServer &server = TlsTestServer::get();
        server.set_routes(routes);
        ASSERT_TRUE(tuvo_set_service_host(server.host()));
        to_main_menu();
        if (HasFatalFailure())
            return;
        open("custom", "playlevels");
        open("customlevels_play_get", "playlevels_getmenu");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cursor_to("playlevels_get_featured"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured"; }, 600)) << menu();
        tick(40);
    }
};

TEST_P(SampleFeaturedCaptions, EveryCaptionOfTheFeaturedPageStandsClearOfItsRims)
{
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    const std::string png = read_whole_file(SAMPLE + "/Data/Worlds/tuvo/icon.png");
    ASSERT_FALSE(png.empty());
    std::string page = server.url("/files/") + "\n1\n";
    const std::vector<std::pair<const char *, const char *>> levels = {
        {"Box Garden", "Ana"}, {"Long Way Home", "Bo"},
        {"The Very Longest Way Round The Wall", "Somebody Patient"}};
    std::map<std::string, Reply> routes;
    for (size_t i = 0; i < levels.size(); i++) {
        const std::string id = "ABCDE-12" + std::to_string(i);
        page += "id\x01" + id + "\x01" "name" "\x01" + levels[i].first + "\x01" "author" "\x01" +
                levels[i].second + "\n";
        routes["/files/" + id + ".png"] = body_reply(png);
    }
    routes["/prod/list_levels2?category=featured&page=0"] = body_reply(page);
    open_featured(routes);
    if (HasFatalFailure())
        return;
    expect_captions_clear("featured", false);
    FrameObject *home = button("ABCDE-121,featured");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(string(home, E), "Long Way Home - Bo") << "whole";
    FrameObject *longest = button("ABCDE-122,featured");
    ASSERT_NE(longest, nullptr);
    const std::string cut = string(longest, E);
    EXPECT_TRUE(cut.size() > 3 && cut.compare(cut.size() - 3, 3, "...") == 0) << cut;
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A picture of w x h pixels of one colour, as a PNG file's bytes.
std::string solid_png(int w, int h, uint32_t colour)
{
    std::vector<unsigned char> px(size_t(w) * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = colour & 0xFF;
        px[i + 1] = (colour >> 8) & 0xFF;
        px[i + 2] = (colour >> 16) & 0xFF;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void *to, void *data, int size) {
            static_cast<std::string *>(to)->append(static_cast<char *>(data), size_t(size));
        },
        &out, w, h, 3, px.data(), w * 3);
    return out;
}

// A full page of 32 levels: every button stands whole inside the picture,
// none meets another or the level's picture below the grid, and the keys
// reach each. The picture is that of the level under the cursor, read back
// where it stands, another level's when the cursor moves and none on "Back".
TEST_P(SampleFeaturedCaptions, AFullPageShowsEveryLevelAndThePictureOfTheOneUnderTheCursor)
{
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    const uint32_t RED = rgba(220, 40, 40), BLUE = rgba(40, 60, 220);
    // Square pictures: the place of 214 x 120 pixels holds them at 120 x 120.
    const std::string red = solid_png(120, 120, RED), blue = solid_png(120, 120, BLUE);
    std::string page = server.url("/files/") + "\n1\n";
    std::map<std::string, Reply> routes;
    std::vector<std::string> ids;
    for (int i = 0; i < 32; i++) {
        const std::string id = "ABCDE-" + std::to_string(100 + i);
        ids.push_back(id);
        page += "id\x01" + id + "\x01" "name\x01Level " + std::to_string(i) +
                "\x01" "author\x01" "Ana\n";
        routes["/files/" + id + ".png"] = body_reply(i % 2 == 0 ? red : blue);
    }
    routes["/prod/list_levels2?category=featured&page=0"] = body_reply(page);
    open_featured(routes);
    if (HasFatalFailure())
        return;

    // The picture's place: 214 x 120 round 427, 408, as the page lays it out.
    const int px = 427, py = 408;
    const int picture[4] = {px - 107, py - 60, px + 107, py + 60};
    std::vector<std::pair<std::string, std::vector<int>>> boxes;
    for (const std::string &id : ids) {
        FrameObject *b = button(id + ",featured");
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->flags & VISIBLE) << id;
        std::vector<int> box(4);
        b->get_screen_aabb(box.data());
        boxes.push_back({id, box});
    }
    FrameObject *back = button("return");
    ASSERT_NE(back, nullptr);
    std::vector<int> back_box(4);
    back->get_screen_aabb(back_box.data());
    boxes.push_back({"return", back_box});
    boxes.push_back({"the picture", {picture[0], picture[1], picture[2], picture[3]}});
    for (size_t i = 0; i < boxes.size(); i++) {
        const std::vector<int> &a = boxes[i].second;
        EXPECT_TRUE(a[0] >= 0 && a[1] >= 0 && a[2] <= W && a[3] <= H)
            << boxes[i].first << " at " << a[0] << "," << a[1] << "-" << a[2] << "," << a[3];
        for (size_t j = i + 1; j < boxes.size(); j++) {
            const std::vector<int> &c = boxes[j].second;
            EXPECT_FALSE(a[0] < c[2] && c[0] < a[2] && a[1] < c[3] && c[1] < a[3])
                << boxes[i].first << " and " << boxes[j].first << " meet";
        }
    }

    // Most of the square round the picture's place in the colour.
    auto share = [&](const View &v, uint32_t colour) {
        int n = 0, all = 0;
        for (int y = py - 18; y < py + 18; y++)
            for (int x = px - 18; x < px + 18; x++, all++)
                n += near_color(v.at(x, y), colour, 40);
        return double(n) / all;
    };
    ASSERT_EQ(selected(), ids[0] + ",featured");
    View first = shot("featured-picture-first");
    EXPECT_GT(share(first, RED), 0.9) << "the first level's picture";
    tap(SDLK_RIGHT);
    ASSERT_TRUE(tick_until([&] { return selected() == ids[1] + ",featured"; }, 30)) << selected();
    tick(10);
    View second = shot("featured-picture-second");
    EXPECT_GT(share(second, BLUE), 0.9) << "the second level's picture";
    EXPECT_LT(share(second, RED), 0.05) << "the first one's is gone";

    // The keys reach every button: down the first column, up the second,
    // down the third.
    tap(SDLK_LEFT);
    tick(10);
    std::set<std::string> reached;
    const int rows = 11; // 33 buttons in three columns
    for (int column = 0; column < 3; column++) {
        for (int r = 0; r < rows; r++) {
            reached.insert(selected());
            if (r + 1 < rows) {
                tap(column % 2 == 0 ? SDLK_DOWN : SDLK_UP);
                tick(10);
            }
        }
        if (column < 2) {
            tap(SDLK_RIGHT);
            tick(10);
        }
    }
    for (const std::string &id : ids)
        EXPECT_TRUE(reached.count(id + ",featured")) << id << " was never under the cursor";
    EXPECT_TRUE(reached.count("return"));
    ASSERT_TRUE(cursor_to("return"));
    tick(10);
    View none = shot("featured-picture-back");
    EXPECT_LT(share(none, RED) + share(none, BLUE), 0.05) << "no picture on \"Back\"";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(English, SampleFeaturedCaptions, ::testing::Values("en"));

// How far apart the ground round a caption lies: the contrast between the
// darkest and the lightest tenth of the ring along the inside of a
// button's rims, the caption's room to spare, 1 for a ground of one colour.
// A ground of one look stays below PLAIN; a pattern of light and dark
// cells, as the level's edge hatch, lies far above.
constexpr double PLAIN = 1.3;
double ground_spread(const View &v, readability::Box in)
{
    std::vector<double> ring;
    for (int y = in.y0; y < in.y1; y++)
        for (int x = in.x0; x < in.x1; x++)
            if (y < in.y0 + 2 || y >= in.y1 - 2 || x < in.x0 + 3 || x >= in.x1 - 3) {
                const uint32_t c = v.at(x, y);
                ring.push_back(
                    readability::luminance(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            }
    std::sort(ring.begin(), ring.end());
    return readability::contrast(ring[ring.size() / 10], ring[ring.size() * 9 / 10]);
}

// A menu button under the pointer, moved there as a player moves it, takes
// its hovered look: a plain ground of its own, no pattern behind the
// caption, which reads on it as on the button's usual look.
TEST_F(SamplePictures, AButtonUnderThePointerShowsAPlainGroundItsCaptionReadsOn)
{
    to_main_menu();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(warp(5, 5));
    tick(20);
    FrameObject *b = button("settings");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->direction, 0);
    const View usual = shot("menu-button-usual");
    // The pointer on the button's right rim, clear of its caption.
    int box[4];
    b->get_screen_aabb(box);
    ASSERT_TRUE(warp(box[2] - 3, (box[1] + box[3]) / 2));
    ASSERT_TRUE(tick_until([&] { return b->direction == 1; }, 30)) << "the hovered look";
    tick(2);
    const View hovered = shot("menu-button-hovered");
    const readability::Box in = inside_rims(b);
    // The usual look lets a little of the screen's stripes through; the
    // hovered one no more.
    EXPECT_LT(ground_spread(usual, in), PLAIN) << "usual";
    EXPECT_LT(ground_spread(hovered, in), PLAIN) << "hovered";
    EXPECT_EQ(readability::check({W, H, usual.px.data()}, in, "Settings"), "") << "usual";
    EXPECT_EQ(readability::check({W, H, hovered.px.data()}, in, "Settings"), "") << "hovered";
}

// The map's counters along the top right stand whole inside the picture:
// the prize and clears icons and every digit shown, and the prize count
// reads where it stands.
TEST_F(SamplePictures, TheMapsCountersAndTheirIconsStandWholeInsideThePicture)
{
    start_game();
    if (HasFatalFailure())
        return;
    tick(30);
    const View v = shot("map-counters");
    // Each shown object of the type lies wholly inside the picture; how
    // many there are.
    auto whole_inside = [&](int type, const std::function<void(const int *)> &also) {
        int n = 0;
        each(&frame, type, [&](FrameObject *o) {
            if (!alive(o) || !(o->flags & VISIBLE))
                return;
            n++;
            int b[4];
            o->get_screen_aabb(b);
            EXPECT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] <= W && b[3] <= H)
                << o->get_name() << " at " << b[0] << "," << b[1] << "-" << b[2] << "," << b[3];
            also(b);
        });
        return n;
    };
    const auto nothing = [](const int *) {};
    EXPECT_EQ(whole_inside(TYPE_HUDPRIZE_211, nothing) + whole_inside(TYPE_HUDCLEAR_274, nothing),
              2)
        << "the prize and the clears icon";
    // The prize count's digits and its slash, from the leftmost to the
    // rightmost: the row of the counter icon.
    FrameObject *slash = last(&frame, TYPE_HUDPRIZECOUNTSLASH_217);
    ASSERT_NE(slash, nullptr);
    int row[4];
    slash->get_screen_aabb(row);
    const int digits = whole_inside(TYPE_HUDCOUNTER_285, [&](const int *b) {
        if (b[1] < row[3] && b[3] > row[1]) {
            row[0] = std::min(row[0], b[0]);
            row[2] = std::max(row[2], b[2]);
        }
    });
    EXPECT_EQ(digits, 3) << "0 and 6 of the prizes, 0 of the clears";
    // Up to the icon, the count as the player reads it: the prizes won, a
    // slash clear of both figures, the prizes the map holds.
    int icon[4];
    last(&frame, TYPE_HUDPRIZE_211)->get_screen_aabb(icon);
    EXPECT_EQ(readability::check({W, H, v.px.data()},
                                 {row[0], row[1], std::min(row[2], icon[0]), row[3]}, "0/6"),
              "")
        << "the prize count";
}

// The settings opened from a level's pause menu show every row: the
// first, the music's caption and its slider, stands below the band along
// the top of the room and reads.
TEST_F(SamplePictures, TheSettingsFromALevelsPauseShowTheMusicRowWhole)
{
    open_settings("level");
    if (HasFatalFailure())
        return;
    const View v = shot("level-settings");
    FrameObject *music = button("music");
    ASSERT_NE(music, nullptr);
    int b[4];
    music->get_screen_aabb(b);
    EXPECT_EQ(readability::check({W, H, v.px.data()}, inside_rims(music), "Music"), "");
    // The button's rim and the slider's knob show where they stand: each
    // differs from the band along the room's top beside the menu, which
    // would stand over them.
    FrameObject *knob = nullptr;
    each(&frame, TYPE_EDITORSLIDERKNOB_227, [&](FrameObject *o) {
        int k[4];
        o->get_screen_aabb(k);
        if (alive(o) && (o->flags & VISIBLE) && k[1] < b[3] && k[3] > b[1])
            knob = o;
    });
    ASSERT_NE(knob, nullptr) << "the music's slider";
    int k[4];
    knob->get_screen_aabb(k);
    const int beside = (k[1] + k[3]) / 2;
    for (auto [what, x, y] : std::vector<std::tuple<const char *, int, int>>{
             {"the button's rim", b[0] + 1, (b[1] + b[3]) / 2},
             {"the knob's middle", (k[0] + k[2]) / 2, beside}})
        EXPECT_FALSE(near_color(v.at(x, y), v.at(250, y), 30))
            << what << " at " << x << "," << y << " is " << color_text(v.at(x, y))
            << ", the band's " << color_text(v.at(250, y));
}

// The fourth puzzle played by keys, each of the rules' cases from its
// start: the player's picture and the block's stand on the cells the rules
// say they are on, and the player's start cell no longer shows the player.
// The cells are a cell's size apart from the player's at the start; a cell
// looks as another when most of its middle does, a pixel's bob allowed.
TEST_F(SamplePictures, APushShowsTheBlockAndThePlayerOnTheirCells)
{
    onto_level_ones_icon();
    if (HasFatalFailure())
        return;
    // Level 1's icon leads to the fourth puzzle: the map's way there
    // passes three puzzles and the gate.
    set_string(icon("1level"), D, "4level");
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 400)) << menu();
    tick(60);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("4level"); }, 300)) << menu();
    tick(60);
    ASSERT_EQ(cell(), "1,2");
    FrameObject *player = unit("player");
    ASSERT_NE(player, nullptr);
    int pb[4];
    player->get_screen_aabb(pb);
    const int size = int(std::stod(lua_text("sample.cell_size()")));
    ASSERT_GT(size, 8);
    // Cell (0, 0)'s top left corner.
    const int x0 = (pb[0] + pb[2]) / 2 - size / 2 - size, y0 = (pb[1] + pb[3]) / 2 - size / 2 - 2 * size;
    const auto likeness = [&](const View &a, int cx, int cy, const View &ref, int rx, int ry) {
        const int m = size / 6;
        double best = 0;
        for (int dy = -2; dy <= 2; dy++) {
            int same = 0, all = 0;
            for (int y = m; y < size - m; y++)
                for (int x = m; x < size - m; x++) {
                    const int ax = x0 + cx * size + x, ay = y0 + cy * size + y;
                    const int bx = x0 + rx * size + x, by = y0 + ry * size + y + dy;
                    if (ax < 0 || ay < 0 || ax >= W || ay >= H || bx < 0 || by < 0 || bx >= W ||
                        by >= H)
                        continue;
                    all++;
                    same += near_color(a.at(ax, ay), ref.at(bx, by), 24);
                }
            if (all > 0)
                best = std::max(best, double(same) / all);
        }
        return best;
    };
    const View start = shot("push-start");
    constexpr double LIKE = 0.8;
    ASSERT_LT(likeness(start, 1, 2, start, 3, 2), LIKE) << "player and block look apart";
    ASSERT_LT(likeness(start, 1, 2, start, 2, 2), LIKE) << "player and floor look apart";
    ASSERT_LT(likeness(start, 3, 2, start, 2, 2), LIKE) << "block and floor look apart";
    const std::map<std::string, int> keys = {
        {"right", RIGHT}, {"left", SDLK_LEFT}, {"up", UP}, {"down", DOWN}};
    const auto block_cell = [&] {
        return lua_text("(function() local u = sample.unit_of('block') "
                        "return u and u.x .. ',' .. u.y or '' end)()");
    };
    int n = 0;
    for (const PushRow &row : push_rows) {
        SCOPED_TRACE(row.what);
        for (const char *m : row.moves) {
            tap(keys.at(m));
            tick(12);
        }
        ASSERT_EQ(cell(), row.cell);
        ASSERT_EQ(block_cell(), row.block);
        // The glow a move leaves fades.
        tick(90);
        const View now = shot("push-" + std::to_string(++n));
        const int px = row.cell[0] - '0', py = row.cell[2] - '0';
        EXPECT_GT(likeness(now, px, py, start, 1, 2), LIKE) << "the player on " << row.cell;
        if (*row.block != 0) {
            const int bx = row.block[0] - '0', by = row.block[2] - '0';
            EXPECT_GT(likeness(now, bx, by, start, 3, 2), LIKE) << "the block on " << row.block;
        }
        EXPECT_LT(likeness(now, 1, 2, start, 1, 2), LIKE) << "the player left 1,2";
        // Undone by its key to the start.
        for (int i = 0; i < 12 && (cell() != "1,2" || block_cell() != "3,2"); i++) {
            tap(SDLK_z);
            tick(12);
        }
        ASSERT_EQ(cell(), "1,2");
        ASSERT_EQ(block_cell(), "3,2");
    }
}

// Of the pixels in box b where a thing behind (it changes the picture
// with the front one hidden) and the front one (it changes the picture
// with the thing behind hidden) both show: how many, and at how many the
// picture with both is that with the thing behind hidden.
std::pair<int, int> in_front(const int *b, const View &both_shown, const View &front_hidden,
                             const View &back_hidden, const View &both_hidden)
{
    int both = 0, fronts = 0;
    for (int y = b[1]; y < b[3]; y++)
        for (int x = b[0]; x < b[2]; x++)
            if (!near_color(front_hidden.at(x, y), both_hidden.at(x, y), 12) &&
                !near_color(back_hidden.at(x, y), both_hidden.at(x, y), 12)) {
                both++;
                fronts += near_color(both_shown.at(x, y), back_hidden.at(x, y), 12);
            }
    return {both, fronts};
}

// On the map the player stands in front of the level icon it stands on,
// where it enters that level: hiding the player changes most of the
// picture there. It stands in front of the icon's number label too: where
// the label's digit and the player's opaque pixels meet, the picture is the
// player's, as it is with the label made see-through.
TEST_F(SamplePictures, OnTheMapThePlayerStandsInFrontOfTheIconItStandsOn)
{
    onto_level_ones_icon();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(cell(), "4,2") << "on level 1's icon";
    tick(60);
    FrameObject *player = unit("player");
    ASSERT_NE(player, nullptr);
    FrameObject *label = nullptr;
    each(&frame, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        if (alive(o) && value(o, A) == handle(icon("1level")))
            label = o;
    });
    ASSERT_NE(label, nullptr) << "level 1's number";
    ASSERT_TRUE(label->flags & VISIBLE);
    const View with = shot("map-player-on-icon");
    player->set_visible(false);
    const View without = shot("map-player-hidden");
    // The game tints the label every tick, its alpha kept.
    const uint8_t alpha = label->blend_color.a;
    label->blend_color.a = 0;
    const View bare = shot("map-player-and-label-hidden");
    player->set_visible(true);
    const View unlabelled = shot("map-label-hidden");
    label->blend_color.a = alpha;
    // The middle of the cell: the player's face, the icon's number.
    int b[4];
    icon("1level")->get_screen_aabb(b);
    const int x0 = b[0] + (b[2] - b[0]) / 4, x1 = b[2] - (b[2] - b[0]) / 4;
    const int y0 = b[1] + (b[3] - b[1]) / 4, y1 = b[3] - (b[3] - b[1]) / 4;
    int differ = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            differ += !near_color(with.at(x, y), without.at(x, y), 12);
    EXPECT_GT(differ, (x1 - x0) * (y1 - y0) / 2) << "of " << (x1 - x0) * (y1 - y0);
    // Over the whole cell: the label's pixels (it changes the picture
    // without the player) that the player covers (it changes the picture
    // without the label).
    const auto [both, players] = in_front(b, with, without, unlabelled, bare);
    ASSERT_GT(both, 10) << "the label's digit over the player";
    EXPECT_GT(players, both * 9 / 10) << "of " << both << " pixels the player shows";
}

// Level 1 won and the player back on its icon: the icon's number reads on
// the won icon, inside the ring of the flower grown there, and the player
// stands in front of that flower.
TEST_F(SamplePictures, AWonIconsNumberReadsInsideItsFlower)
{
    onto_level_ones_icon();
    if (HasFatalFailure())
        return;
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 400)) << menu();
    tick(60);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 200)) << menu();
    const std::map<std::string, int> keys = {
        {"right", RIGHT}, {"left", SDLK_LEFT}, {"up", UP}, {"down", DOWN}};
    for (const char *m : level_runs[0].moves)
        step(keys.at(m));
    ASSERT_TRUE(tick_until([&] { return !frame.instances[TYPE_VICTORYTEXT_231].empty(); }, 30));
    tick(120);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("106level") && cell() == "4,2"; }, 400));
    FrameObject *label = nullptr;
    each(&frame, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        if (alive(o) && value(o, A) == handle(icon("1level")))
            label = o;
    });
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(tick_until([&] { return value(label, E) == 3.0; }, 100)) << "won";
    // The flower's ring of petals round the icon.
    std::vector<FrameObject *> petals;
    ASSERT_TRUE(tick_until([&] {
        petals.clear();
        each(&frame, TYPE_FLOWERPETAL_266, [&](FrameObject *o) {
            if (alive(o))
                petals.push_back(o);
        });
        return !petals.empty();
    }, 300)) << "no flower grew";
    tick(60);
    FrameObject *player = unit("player");
    ASSERT_NE(player, nullptr);
    // The number, the player out of the way.
    player->set_visible(false);
    const View bare = shot("won-icon");
    // The label covers the icon; its digit stands at the middle.
    int b[4];
    label->get_screen_aabb(b);
    const int cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
    EXPECT_EQ(readability::check({W, H, bare.px.data()}, {cx - 8, cy - 11, cx + 8, cy + 11}, "1"),
              "");
    // The player stands in front of the flower: where the flower's pieces
    // (its petals and the dotted ring of its centre) and the player's
    // opaque pixels meet, the picture is the player's, as it is with the
    // flower hidden.
    std::vector<FrameObject *> flower = petals;
    each(&frame, TYPE_FLOWERCENTER_267, [&](FrameObject *o) {
        if (alive(o) && (o->flags & VISIBLE))
            flower.push_back(o);
    });
    auto show_flower = [&](bool on) {
        for (FrameObject *o : flower)
            o->set_visible(on);
    };
    show_flower(false);
    const View flowerless_bare = shot("won-icon-bare");
    player->set_visible(true);
    const View flowerless = shot("won-icon-player-no-flower");
    show_flower(true);
    const View with = shot("won-icon-player");
    int pb[4];
    player->get_screen_aabb(pb);
    const auto [both, players] = in_front(pb, with, bare, flowerless, flowerless_bare);
    ASSERT_GT(both, 10) << "the flower under the player";
    EXPECT_GT(players, both * 9 / 10) << "of " << both << " pixels the player shows";
}

// The map's clears counter says what it counts: the language file's word
// for it reads on its row, left of its count and clear of it, whole inside
// the picture, in each of the sample's languages.
class SampleClearsWord : public SamplePictures, public ::testing::WithParamInterface<const char *>
{
protected:
    std::string earlier_settings() const override
    {
        return std::string("grid=0\nlang=") + GetParam() + "\n";
    }
};

TEST_P(SampleClearsWord, TheClearsCounterSaysWhatItCounts)
{
    start_game();
    if (HasFatalFailure())
        return;
    tick(30);
    const View v = shot(std::string("map-clears-") + GetParam());
    const std::string word = language_texts(GetParam())["clearscount"];
    ASSERT_FALSE(word.empty()) << "the language file's word";
    FrameObject *icon = last(&frame, TYPE_HUDCLEAR_274);
    ASSERT_NE(icon, nullptr);
    int b[4];
    icon->get_screen_aabb(b);
    // The count's digits on the icon's row: the word ends left of them.
    int left = b[0];
    each(&frame, TYPE_HUDCOUNTER_285, [&](FrameObject *o) {
        int d[4];
        o->get_screen_aabb(d);
        if (alive(o) && (o->flags & VISIBLE) && d[1] < b[3] && d[3] > b[1])
            left = std::min(left, d[0]);
    });
    ASSERT_LT(left, b[0]) << "the count's digits";
    EXPECT_EQ(readability::check({W, H, v.px.data()}, {left - 120, b[1] - 2, left - 1, b[3] + 2},
                                 word),
              "");
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleClearsWord, ::testing::Values("en", "de"));

// The settings' sliders read the same wherever the settings open: from the
// title, from the map's pause and from a level's pause, each bar is as long
// as the sample makes it (5 x its 24 px picture) and stands on its button's
// row, and its knob stands along it as far as the slider's value goes. Bar
// and knob are read from the picture: what hiding each knob, then each bar,
// takes away.
class SampleSliders : public SamplePictures, public ::testing::WithParamInterface<const char *>
{
protected:
    FrameObject *shown_of(int type, const std::string &name, FrameObject *bar = nullptr)
    {
        FrameObject *found = nullptr;
        each(&frame, type, [&](FrameObject *o) {
            if (alive(o) && (o->flags & VISIBLE) &&
                (bar != nullptr ? value(o, B) == handle(bar) : string(o, A) == name))
                found = o;
        });
        return found;
    }
    // The box of what differs between two pictures by more than the
    // title's drifting stripes do, in the row's band right of its button
    // (clear of the cursor and the map's counters): x0, y0, x1, y1, empty
    // when x1 < x0.
    static std::array<int, 4> taken(const View &with, const View &without, const int *row)
    {
        std::array<int, 4> box = {W, H, -1, -1};
        const int middle = (row[1] + row[3]) / 2;
        for (int y = std::max(0, middle - 16); y < std::min(H, middle + 16); y++)
            for (int x = row[2]; x < std::min(W, row[2] + 180); x++)
                if (!near_color(with.at(x, y), without.at(x, y), 48))
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                           std::max(box[3], y)};
        return box;
    }
};

TEST_P(SampleSliders, EachBarIsAsLongAndItsKnobAsFarAsItsValueOnItsRow)
{
    open_settings(GetParam());
    if (HasFatalFailure())
        return;
    // The values a fresh settings file starts with, and each slider's range.
    struct Row
    {
        const char *name;
        double value, low, high;
    };
    const std::vector<Row> rows = {{"music", 70, 0, 100}, {"sound", 100, 0, 100},
                                   {"delay", 10, 1, 30}};
    std::vector<FrameObject *> bars, knobs;
    for (const Row &r : rows) {
        bars.push_back(shown_of(TYPE_EDITORSLIDER_226, r.name));
        ASSERT_NE(bars.back(), nullptr) << r.name;
        knobs.push_back(shown_of(TYPE_EDITORSLIDERKNOB_227, "", bars.back()));
        ASSERT_NE(knobs.back(), nullptr) << r.name;
    }
    const std::string from = GetParam();
    // Each picture with one more knob, then one more bar, hidden.
    std::vector<View> views = {shot("sliders-" + from)};
    for (auto *list : {&knobs, &bars})
        for (size_t i = 0; i < rows.size(); i++) {
            (*list)[i]->set_visible(false);
            views.push_back(shot("sliders-" + from + "-" + std::to_string(views.size())));
        }
    for (size_t i = 0; i < rows.size(); i++) {
        bars[i]->set_visible(true);
        knobs[i]->set_visible(true);
    }
    for (size_t i = 0; i < rows.size(); i++) {
        const Row &r = rows[i];
        SCOPED_TRACE(from + " " + r.name);
        EXPECT_EQ(value(bars[i], F), r.value);
        int b[4];
        button(r.name)->get_screen_aabb(b);
        const auto knob = taken(views[i], views[i + 1], b);
        const auto bar = taken(views[rows.size() + i], views[rows.size() + i + 1], b);
        ASSERT_GE(knob[2], knob[0]) << "no knob shows";
        ASSERT_GE(bar[2], bar[0]) << "no bar shows";
        const int length = bar[2] - bar[0] + 1;
        EXPECT_NEAR(length, 120, 2) << "the bar from " << bar[0] << " to " << bar[2];
        // The knob's middle, along the bar as far as the value goes.
        const double along = (knob[0] + knob[2]) / 2.0 - bar[0];
        EXPECT_NEAR(along, length * (r.value - r.low) / (r.high - r.low), 4)
            << "the knob from " << knob[0] << " to " << knob[2] << ", the bar from " << bar[0];
        // Bar and knob on the middle of the button's row.
        const double middle = (b[1] + b[3]) / 2.0;
        EXPECT_NEAR((bar[1] + bar[3]) / 2.0, middle, 2) << "the bar";
        EXPECT_NEAR((knob[1] + knob[3]) / 2.0, middle, 2) << "the knob";
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, SampleSliders, ::testing::Values("title", "map", "level"));

// Every menu the sample builds, in each of its languages: each button's
// caption fits between its rims with 3 pixels to spare on either side (the
// sample leaves 4, the pixel grid takes one), every button
// stands whole inside the picture, and no two buttons meet. A menu is
// opened as the game's events open it, through the scripts' changemenu.
class SampleMenuLayout : public SamplePictures, public ::testing::WithParamInterface<const char *>
{
protected:
    std::string earlier_settings() const override
    {
        return std::string("grid=0\nlang=") + GetParam() + "\n";
    }
};

TEST_P(SampleMenuLayout, EveryCaptionFitsItsButtonAndNoButtonsMeet)
{
    to_main_menu();
    if (HasFatalFailure())
        return;
    scripts.run("local names = {} for name, m in pairs(sample.menus) do "
                "if not m.own_cursor then names[#names + 1] = name end end "
                "table.sort(names) return table.concat(names, ' ')");
    std::istringstream names(LuaObject::get_str_return(1));
    int menus = 0;
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        scripts.run("changemenu('" + name + "')");
        tick(40);
        struct Shown
        {
            std::string name, caption;
            int box[4];
        };
        std::vector<Shown> shown;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
            if (!alive(o) || !(o->flags & VISIBLE) || string(o, B) != name)
                return;
            Shown b{string(o, A), string(o, E), {}};
            o->get_screen_aabb(b.box);
            shown.push_back(b);
        });
        menus += !shown.empty();
        for (size_t i = 0; i < shown.size(); i++) {
            const Shown &b = shown[i];
            scripts.run("return KS_gettextwidth([==[" + b.caption + "]==], 16)");
            const double text = LuaObject::get_float_return(1);
            const int width = b.box[2] - b.box[0];
            if (width == 0) {
                // A question or a result: its caption alone, drawn without
                // the button's picture, centred where it stands.
                const double middle = (b.box[0] + b.box[2]) / 2.0;
                EXPECT_TRUE(middle - text / 2 >= 0 && middle + text / 2 <= W)
                    << "\"" << b.caption << "\" is " << text << " px about x " << middle;
                continue;
            }
            // The picture's rims are 2 of its 24 pixels, stretched with it.
            const double rim = width * 2 / 24.0;
            EXPECT_LE(text + 2 * (rim + 3), width + 0.5)
                << "\"" << b.caption << "\" (" << b.name << ") is " << text
                << " px on a button of " << width;
            EXPECT_TRUE(b.box[0] >= 0 && b.box[1] >= 0 && b.box[2] <= W && b.box[3] <= H)
                << b.name << " at " << b.box[0] << "," << b.box[1] << "-" << b.box[2] << ","
                << b.box[3];
            for (size_t j = i + 1; j < shown.size(); j++) {
                const Shown &c = shown[j];
                EXPECT_FALSE(b.box[0] < c.box[2] && c.box[0] < b.box[2] && b.box[1] < c.box[3] &&
                             c.box[1] < b.box[3])
                    << b.name << " and " << c.name << " meet";
            }
        }
    }
    EXPECT_GT(menus, 20) << "menus with buttons walked";
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleMenuLayout, ::testing::Values("en", "de"));

// The English text of a key, read from the sample's language file.
std::string english(const std::string &key)
{
    std::ifstream in(std::string(WUVOLO_SOURCE_DIR) + "/tools/sample/data/Languages/lang_en.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return "";
}

// A rename in the level settings tells the player so on the canvas, and a
// save a moment later tells its own word: the save's notice takes the
// rename's place in the editor's left bar, and no line of the rename's
// stays under it.
TEST_F(SamplePictures, ASaveRightAfterARenameShowsItsOwnNotice)
{
    const std::string renamed = english("editor_renamed"), saved = english("editor_saved");
    ASSERT_FALSE(renamed.empty());
    ASSERT_FALSE(saved.empty());
    open_canvas();
    if (HasFatalFailure())
        return;
    open_rename();
    if (HasFatalFailure())
        return;
    for (size_t i = 0; i < std::string("First draft").size(); i++)
        tap(SDLK_BACKSPACE);
    push_text("Brook");
    tick(2);
    tap(SDLK_RETURN);
    ASSERT_TRUE(tick_until([&] { return !show_text_input && menu() == "editorsettingsmenu"; }, 20));
    tick(8);
    click(button("palette"));
    ASSERT_TRUE(tick_until([&] { return menu() == "paletteload"; }, 20));
    tick(30);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 20));
    tick(8);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    // The left bar, above the hotbar's row of slots' end: where notices
    // stand in the editor.
    const readability::Box bar{4, 4, 134, 130}, first{4, 6, 134, 30}, below{4, 32, 134, 130};
    std::string why;
    for (int t = 0; t < 60; t += 5) {
        tick(5);
        const View v = shot("editor-renamed");
        why = readability::check({W, H, v.px.data()}, bar, renamed);
        if (why.empty())
            break;
    }
    ASSERT_EQ(why, "") << "the rename's notice";
    // The save, clicked a moment after.
    tick(10);
    click(button("save"));
    tick(5);
    const View v = shot("editor-saved-after-rename");
    EXPECT_EQ(readability::check({W, H, v.px.data()}, first, saved), "") << "the save's notice";
    std::set<uint32_t> under;
    for (int y = below.y0; y < below.y1; y++)
        for (int x = below.x0; x < below.x1; x++)
            under.insert(v.at(x, y));
    EXPECT_EQ(under.size(), 1u) << "a line of the rename's notice under the save's";
}

} // namespace

