// A level's intro: the scripts spell the top row, the name and the
// subtitle as letter frames, and one letter object per list element is
// made in a centred row, coloured, shrunk and given its sway from the
// shared random generator; which texts the rows show depends on the play
// context, the author, the language and the world.
#include "game/loopharness.h"

#include "objects/ini.h"
#include "objects/mtrandom.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Holds the state a level's intro reads, so that a test changes just the values it is about before
// it starts the loop. The table rows reach it through a LevelIntro reference from inside a derived
// test class, where C++ refuses protected members. What the rows touch must therefore stay public.
class LevelIntro : public LoopFrame
{
public:
    // The table rows of the tests set up through these.
    using LoopFrame::data;
    using LoopFrame::scripts;

protected:
    // Copied when the fixture is constructed, before SetUp seeds the shared generator. Repeated
    // SetUp and TearDown calls within one test thus still put back the state from before the test.
    MersenneTwister saved_random = MTRandom::mt;

    void SetUp() override
    {
        LoopFrame::SetUp();
        ScriptFixture::reset();
        level()->load_file(scripts.scratch.file("intro.ld"));
        // Without the two deletions, a subtitle or translation set by one table row would still be
        // there for the next.
        level()->delete_group("general");
        lang()->load_file(scripts.scratch.file("lang.txt"));
        lang()->delete_group("texts");
        FrameObject *gen = data(TYPE_DATAGENERAL_1);
        set_string(gen, B, "tuvo");
        set_string(gen, C, "1level");
        set_string(gen, D, "Moss");
        set_string(gen, G, "12");
        set_string(gen, H, "en");
        set_string(gen, I, "tuvo");
        value(data(TYPE_DATAEDITOR_194), O) = 0.0;
        value(data(TYPE_DATAEDITOR_194), R) = 0.0;
        set_string(data(TYPE_DATAEDITOR2_241), E, "");
        value(data(TYPE_DATAGENERAL4_259), W) = 0.0;
        // A marker rather than an empty text: an intro without a subtitle writes "", so "old"
        // survives just where the intro did not run.
        set_string(data(TYPE_DATAGENERAL4_259), A, "old");
        set_groups(false, true, false);
        // A fixed seed makes the sway values repeatable. It comes last, so draws made earlier in
        // the set-up can't shift them.
        MTRandom::mt.seed(5489);
    }
    void TearDown() override
    {
        MTRandom::mt = saved_random;
        LoopFrame::TearDown();
    }

public:
    INI *level() { return static_cast<INI *>(data(TYPE_INILEVELS_159)); }
    INI *lang() { return static_cast<INI *>(data(TYPE_INILANG_270)); }
    // "decode_kesh2" spells text as list (and says whether the row stays
    // empty).
    void spell(const std::string &text, const std::string &list, bool empty_row = false)
    {
        // Both texts go into single-quoted Lua strings unescaped, so a quote or backslash in them
        // would break the script.
        scripts.run("script_set_result_for('decode_kesh2', '" + text + "', '" + list + "', " +
                    (empty_row ? "true" : "false") + ")");
    }

protected:
    std::vector<Active *> letters()
    {
        std::vector<Active *> out;
        // Inserting at the front reverses the order of the visit, which gives the letters in the
        // order made. The tests index by that order.
        each(&frame, TYPE_LEVELINTROTEXT_256, alive,
             [&](FrameObject *o) { out.insert(out.begin(), static_cast<Active *>(o)); });
        return out;
    }
    // The letters as "x,y,frame" joined by spaces, in the order made.
    std::string placed()
    {
        std::string out;
        for (Active *l : letters())
            out += (out.empty() ? "" : " ") + std::to_string(frame_x(l)) + "," +
                   std::to_string(frame_y(l)) + "," + std::to_string(l->forced_frame);
        return out;
    }
};

TEST_F(LevelIntro, TheRowsAndTheirTexts)
{
    // One case: "given" changes the fresh state, and the other fields are the script calls in
    // order, the letters as placed() writes them, the top row's text and the subtitle kept for
    // display. The lambdas capture nothing, as a plain function pointer requires.
    struct Row {
        const char *what;
        void (*given)(LevelIntro &);
        const char *calls, *letters, *top_text, *subtitle_shown;
    };
    // Slots are 24 apart and centred on x 427, with the rows at y 192, 240 and 288. Two elements
    // stand at 427 - 12 = 415 and 439. Three stand at 403, 427 and 451, and as element 57 makes no
    // letter, "3,57,5" leaves 427 free without moving its neighbours.
    const std::vector<Row> rows = {
        {"a gap keeps its slot",
         [](LevelIntro &t) { t.spell("12", "3,57,5"); },
         "decode_kesh2(12);decode_kesh2(Moss);submenu(levelintro)", "403,192,3 451,192,5",
         "12", ""},
        {"three rows",
         [](LevelIntro &t) {
             t.spell("12", "1,2");
             t.spell("Moss", "4");
             t.spell("Low", "7,8");
             t.level()->set_string("general", "subtitle", "Low");
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Low);submenu(levelintro)",
         "415,192,1 439,192,2 427,240,4 415,288,7 439,288,8", "12", "Low"},
        {"a non-numeric element shows frame 0",
         [](LevelIntro &t) { t.spell("Moss", "x"); },
         "decode_kesh2(12);decode_kesh2(Moss);submenu(levelintro)", "427,240,0", "12", ""},
        {"a row the scripts keep empty",
         [](LevelIntro &t) {
             t.spell("12", "1");
             // The list has two elements, so it is the flag alone that keeps this row without
             // letters. The top row is still made.
             t.spell("Moss", "4,5", true);
         },
         "decode_kesh2(12);decode_kesh2(Moss);submenu(levelintro)", "427,192,1", "12", ""},
        {"a language with its own font makes no letters",
         [](LevelIntro &t) {
             t.spell("12", "1");
             t.spell("Low", "7");
             t.level()->set_string("general", "subtitle", "Low");
             // The texts are still sent to the scripts and the subtitle is still stored; just the
             // letter objects are left out.
             value(t.data(TYPE_DATAGENERAL4_259), W) = 1.0;
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Low);submenu(levelintro)", "", "12",
         "Low"},
        {"no author",
         [](LevelIntro &t) {
             // With 2 or 3 here the top row shows an author line instead of the level number: the
             // label, ": " and the author's name. An empty name leaves "Unknown: " with its
             // trailing space.
             value(t.data(TYPE_DATAEDITOR_194), O) = 2.0;
             t.scripts.run("script_set_result_for('langtext', 'noauthor', 'Unknown')");
         },
         "langtext(noauthor,false);decode_kesh2(Unknown: );decode_kesh2(Moss);"
         "submenu(levelintro)",
         "", "Unknown: ", ""},
        {"an author",
         [](LevelIntro &t) {
             value(t.data(TYPE_DATAEDITOR_194), O) = 3.0;
             value(t.data(TYPE_DATAGENERAL4_259), W) = 1.0;
             set_string(t.data(TYPE_DATAEDITOR2_241), E, "Ann");
             t.scripts.run("script_set_result_for('langtext', 'author', 'By')");
         },
         "langtext(author,true);decode_kesh2(By: Ann);decode_kesh2(Moss);submenu(levelintro)",
         "", "By: Ann", ""},
        {"a world played from the title keeps its number",
         [](LevelIntro &t) {
             // An author is set as well, to show that with 1 here it does not replace the number.
             value(t.data(TYPE_DATAEDITOR_194), O) = 1.0;
             set_string(t.data(TYPE_DATAEDITOR2_241), E, "Ann");
         },
         "decode_kesh2(12);decode_kesh2(Moss);submenu(levelintro)", "", "12", ""},
        {"translated in the main world",
         [](LevelIntro &t) {
             t.level()->set_string("general", "subtitle", "Low");
             t.lang()->set_string("texts", "1level_subtitle", "Bas");
             // The translation is looked up as the level's name plus "_subtitle", here
             // "1level_subtitle". It needs a language other than "en", the main world and an
             // existing entry; the next three cases each take one of these away.
             set_string(t.data(TYPE_DATAGENERAL_1), H, "fr");
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Bas);submenu(levelintro)", "", "12",
         "Bas"},
        {"English keeps the level's own",
         [](LevelIntro &t) {
             t.level()->set_string("general", "subtitle", "Low");
             t.lang()->set_string("texts", "1level_subtitle", "Bas");
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Low);submenu(levelintro)", "", "12",
         "Low"},
        {"another world keeps the level's own",
         [](LevelIntro &t) {
             t.level()->set_string("general", "subtitle", "Low");
             t.lang()->set_string("texts", "1level_subtitle", "Bas");
             set_string(t.data(TYPE_DATAGENERAL_1), H, "fr");
             set_string(t.data(TYPE_DATAGENERAL_1), B, "pack");
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Low);submenu(levelintro)", "", "12",
         "Low"},
        {"no translation",
         [](LevelIntro &t) {
             t.level()->set_string("general", "subtitle", "Low");
             set_string(t.data(TYPE_DATAGENERAL_1), H, "fr");
         },
         "decode_kesh2(12);decode_kesh2(Moss);decode_kesh2(Low);submenu(levelintro)", "", "12",
         "Low"},
        {"no intro for this level",
         [](LevelIntro &t) {
             t.spell("12", "1,2");
             // With this set the loop ends before any script call, so even the spelled top row
             // makes no letters and both texts keep their values from SetUp.
             value(t.data(TYPE_DATAEDITOR_194), R) = 1.0;
         },
         "", "", "12", "old"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The first pass undoes the framework's own SetUp, and the framework's final TearDown
        // matches the last SetUp here, so the calls stay paired.
        TearDown();
        SetUp();
        row.given(*this);
        frame.start_loop(LOOP_SHOWLEVELINTRO, 1);
        EXPECT_EQ(ScriptFixture::record(), row.calls);
        EXPECT_EQ(placed(), row.letters);
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), G), row.top_text);
        EXPECT_EQ(string(data(TYPE_DATAGENERAL4_259), A), row.subtitle_shown);
    }
}

TEST_F(LevelIntro, EachLetterStartsSmallWithItsColourAndSway)
{
    spell("12", "3,57,5");
    spell("Moss", "4");
    spell("Low", "7");
    level()->set_string("general", "subtitle", "Low");
    // Starts away from zero so that the reset checked at the end can be seen.
    value(data(TYPE_DATAGENERAL3_225), I) = 9.0;
    frame.start_loop(LOOP_SHOWLEVELINTRO, 1);
    std::vector<Active *> made = letters();
    // Four, since the gap makes no letter. The test must stop on another count, because made[3] is
    // read below.
    ASSERT_EQ(made.size(), 4u);
    // Two draws from -70 to 70 per letter, in the order made: the first
    // outputs of the generator seeded with 5489.
    const struct {
        double sway_b, sway_c, f;
        int r, g, b;
    } expect[] = {
        {0.44, -0.51, 0.5, 65, 34, 206},  // top row: palette (4, 2)
        {0.57, 0.47, 0.5, 65, 34, 206},
        {-0.53, 0.66, 1.0, 255, 255, 255}, // the name keeps its colour and F
    };
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        Active *l = made[i];
        EXPECT_DOUBLE_EQ(value(l, B), expect[i].sway_b);
        EXPECT_DOUBLE_EQ(value(l, C), expect[i].sway_c);
        EXPECT_EQ(value(l, F), expect[i].f);
        EXPECT_COLOUR(l, expect[i].r, expect[i].g, expect[i].b, 255);
        EXPECT_FLOAT_EQ(l->x_scale, 0.01f);
        EXPECT_FLOAT_EQ(l->y_scale, 0.01f);
        // M and N start as the letter's own position in the frame.
        EXPECT_EQ(value(l, M), frame_x(l));
        EXPECT_EQ(value(l, N), frame_y(l));
        EXPECT_EQ(l->layer, &frame.layers[2]);
    }
    EXPECT_COLOUR(made[3], 17, 50, 204, 255); // subtitle row: palette (1, 3)
    EXPECT_EQ(value(made[3], F), 0.5);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), I), 0.0);
}

TEST_F(LevelIntro, NothingWithThePlayGroupOff)
{
    spell("12", "1");
    // The other two groups are on, so the play group alone can be what stops the loops.
    set_groups(true, false, true);
    for (FastLoop l : {LOOP_SHOWLEVELINTRO, LOOP_LEVELINTRO, LOOP_LEVELNUMBER}) {
        frame.start_loop(l, 1);
        EXPECT_EQ(ScriptFixture::record(), "") << loop_rows[l].name;
    }
    // The name loop reads its elements from the shared parser. Two elements for two passes give it
    // letters to make if it ran, and the last check covers the three loops above as well.
    sheet::comma_parser(&frame)->set("1,2");
    frame.start_loop(LOOP_LEVELNAME, 2);
    EXPECT_TRUE(letters().empty());
}

} // namespace
