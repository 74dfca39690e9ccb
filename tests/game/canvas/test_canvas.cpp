// The canvas's direction, turning, saving, layer, brush, tool-label and
// layer-view rules in the game's own frame, keys and the mouse pushed through
// SDL, the pad's inputs set on the editor's input holders as the bindings
// leave them for the next tick. Expected values are worked out by hand from
// the rules; saved files are read back byte for byte.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/capture.h"
#include "objects/tuvo/tuvo_text.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sheet;
using namespace editorframe;

namespace
{

constexpr int RIGHT = SDLK_RIGHT, UP = SDLK_UP, LEFT = SDLK_LEFT, DOWN = SDLK_DOWN;

class EditorCanvas : public EditorFrame
{
protected:
    std::string saved_capture_name;
    bool saved_capture = false;

    void SetUp() override
    {
        saved_capture_name = CaptureObject::filename;
        saved_capture = CaptureObject::capture;
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        load();
        point_at(6, 4);
        // Past the input cooldown the opening leaves.
        ticks(7);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        CaptureObject::filename = saved_capture_name;
        CaptureObject::capture = saved_capture;
        EditorFrame::TearDown();
    }
    FrameObject *pad() { return data(TYPE_DATACONTROLSEDITOR_343); }
    FrameObject *pad2() { return data(TYPE_DATACONTROLSEDITOR2_344); }
    FrameObject *icon() { return data(TYPE_EDITORPREVIEWICON_325); }
    // A level object on a cell of a layer, facing facing.
    FrameObject *grid_object(int column, int row, int layer, double facing = 2)
    {
        FrameObject *o = on_grid(column, row, layer);
        set_value(o, F, facing);
        // A kind that turns (-1 keeps direction 0).
        set_value(o, C, 0.0);
        return o;
    }
    // An editor button clicked this tick.
    FrameObject *clicked(const std::string &name)
    {
        FrameObject *b = frame.add_object(create_editoreditorbutton_206(700, 40), 1);
        set_string(b, A, name);
        set_value(b, O, 1.0);
        return b;
    }
    void keys(std::initializer_list<int> held, bool down)
    {
        for (int k : held)
            push_key(k, down);
    }
    // Tick t with the keys held, then everything let go.
    void with_keys(std::initializer_list<int> held, int n = 1)
    {
        keys(held, true);
        ticks(n);
        keys(held, false);
    }
    // The files and folders of world "w", hidden ones too, by name, but for
    // the level's thumbnail, which the capture at the next draw writes: a
    // file's bytes as read here, "folder" for a folder.
    std::map<std::string, std::string> level_files()
    {
        std::map<std::string, std::string> out;
        const std::filesystem::path root = world_file("");
        for (const auto &e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string name = std::filesystem::relative(e.path(), root).string();
            if (name != "1level.png")
                out[name] =
                    e.is_directory() ? "folder" : read_whole_file(e.path().string());
        }
        return out;
    }
    // A selection of 2 by 2 cells held.
    void select()
    {
        set_value(ed4(), V, 1.0);
        set_value(ed4(), T, 2.0);
        set_value(ed4(), U, 2.0);
        set_value(ed2(), N, 4.0);
    }
};

// ---- Placement direction ----------------------------------------------------------

TEST_F(EditorCanvas, ArrowsStickAndPaletteButtonsSetThePlacementDirection)
{
    ASSERT_NE(icon(), nullptr);
    struct Row {
        const char *what;
        std::function<void()> input;
        double j; // the placement direction afterwards, from 3
    };
    const std::vector<Row> rows = {
        {"Right", [&] { keys({RIGHT}, true); }, 0},
        {"Up", [&] { keys({UP}, true); }, 1},
        {"Left", [&] { keys({LEFT}, true); }, 2},
        {"Right and Up end on up", [&] { keys({RIGHT, UP}, true); }, 1},
        {"stick right", [&] { set_value(pad(), I, 1.0); }, 0},
        {"stick up", [&] { set_value(pad(), J, -1.0); }, 1},
        {"stick left", [&] { set_value(pad(), I, -0.5); }, 2},
        {"stick diagonal", [&] { set_value(pad(), I, 1.0), set_value(pad(), J, 1.0); }, 3},
        {"stick with a modifier",
         [&] { set_value(pad(), I, 1.0), set_value(pad2(), W, 1.0); }, 3},
        {"stick with the other modifier",
         [&] { set_value(pad(), I, 1.0), set_value(pad2(), X, 1.0); }, 3},
        {"Right with a selection", [&] { select(), keys({RIGHT}, true); }, 3},
        {"stick with a selection", [&] { select(), set_value(pad(), I, 1.0); }, 3},
        {"Right in a tutorial", [&] { set_value(ed4(), W, 1.0), keys({RIGHT}, true); }, 3},
        {"Right with the input blocked", [&] { set_value(ed(), A, 1.0), keys({RIGHT}, true); }, 3},
        {"palette button",
         [&] { menu("currobjlist"), set_value(pad(), C, 0.0), clicked("dir_left"); }, 2},
        {"palette button in pad mode",
         [&] { menu("currobjlist"), set_value(pad(), C, 1.0), clicked("dir_left"); }, 3},
        {"palette button in cooldown",
         [&] { menu("currobjlist"), set_value(ed(), H, 2.0), clicked("dir_up"); }, 3},
        {"palette button on the canvas", [&] { clicked("dir_up"); }, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        set_value(ed(), J, 3.0);
        set_value(icon(), G, 3.0);
        ScriptFixture::reset();
        row.input();
        tick();
        EXPECT_EQ(value(ed(), J), row.j);
        EXPECT_EQ(value(icon(), G), row.j) << "the thumbnail's direction";
        const bool changed = row.j != 3.0;
        EXPECT_EQ(calls_of({"updatecursorthumbnail"}).empty(), !changed);
        if (std::string(row.what) == "palette button") {
            EXPECT_EQ(calls_of({"makeselection"}),
                      "makeselection({dir_right,dir_up,dir_left,dir_down},3)");
        }
        keys({RIGHT, UP, LEFT}, false);
        for (Letter l : {I, J})
            set_value(pad(), l, 0.0);
        set_value(pad2(), W, 0.0), set_value(pad2(), X, 0.0);
        for (Letter l : {T, U, V, W})
            set_value(ed4(), l, 0.0);
        set_value(ed(), A, 0.0);
        each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
        set_value(data(TYPE_DATAEDITOR2_241), N, 0.0);
        menu("editor");
        ticks(6);
    }
}

TEST_F(EditorCanvas, AnArrowThroughTheMainLoopSetsTheDirectionInThatTick)
{
    set_value(ed(), J, 3.0);
    push_key(SDLK_LEFT, true);
    EXPECT_EQ(value(ed(), J), 3.0);
    tick();
    EXPECT_EQ(value(ed(), J), 2.0);
    push_key(SDLK_LEFT, false);
    tick();
    EXPECT_EQ(value(ed(), J), 2.0) << "the direction stays once the key is up";
}

// ---- Turning -----------------------------------------------------------------------

TEST_F(EditorCanvas, EachTurningInputTurnsTheObjectOnceAndRecordsOneEntry)
{
    FrameObject *obj = grid_object(5, 3, 0, 2);
    point_at(5, 3);
    ticks(2);
    ASSERT_EQ(value(cursor(), F), handle(obj));
    struct Row {
        const char *what;
        int key;         // 0 for the stick
        double si, sj;   // the stick
        double facing;   // the new direction
    };
    const Row rows[] = {
        {"Right", RIGHT, 0, 0, 0}, {"Up", UP, 0, 0, 1},       {"Left", LEFT, 0, 0, 2},
        {"Down", DOWN, 0, 0, 3},   {"stick right", 0, 1, 0, 0}, {"stick up", 0, 0, -1, 1},
        {"stick left", 0, -1, 0, 2}, {"stick down", 0, 0, 1, 3},
    };
    double before = 2;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptFixture::reset();
        set_value(ed3(), P, 0.0);
        // Held for ten ticks: one turn.
        for (int t = 0; t < 10; t++) {
            if (row.key != 0 && t == 0)
                push_key(row.key, true);
            set_value(pad(), I, row.si);
            set_value(pad(), J, row.sj);
            tick();
        }
        if (row.key != 0)
            push_key(row.key, false);
        set_value(pad(), I, 0.0), set_value(pad(), J, 0.0);
        const std::string entry = "addundo_editor(changedir,{object002,5,3,0," +
                                  std::to_string(int(row.facing)) + "," +
                                  std::to_string(int(before)) + "})";
        EXPECT_EQ(calls_of({"addundo_editor"}), entry);
        EXPECT_EQ(times_called("updateundo_editor()"), 1) << "closed with the place input up";
        EXPECT_EQ(value(obj, F), row.facing);
        EXPECT_EQ(static_cast<Active *>(obj)->direction, int(8 * row.facing));
        EXPECT_EQ(map()->get_sublayer_int(0, 0, 5, 3), int(row.facing));
        EXPECT_EQ(value(ed3(), P), 1.0);
        EXPECT_EQ(value(ed3(), S), 0.0);
        before = row.facing;
        ticks(2);
    }
}

TEST_F(EditorCanvas, NothingTurnsOnAnEmptyCellAndTheBrushLayerWritesNoByte)
{
    point_at(6, 4);
    with_keys({RIGHT}, 2);
    EXPECT_EQ(calls_of({"addundo_editor"}), "");
    EXPECT_EQ(value(ed3(), S), 0.0);
    ticks(2);

    // The level brush's layer: no tile layer is current, so no byte, but
    // the object still turns and is recorded.
    set_value(ed(), I, 3.0);
    FrameObject *obj = grid_object(5, 3, 3, 2);
    point_at(5, 3);
    ticks(2);
    ScriptFixture::reset();
    with_keys({UP}, 2);
    EXPECT_EQ(calls_of({"addundo_editor"}), "addundo_editor(changedir,{object002,5,3,3,1,2})");
    EXPECT_EQ(value(obj, F), 1.0);
    for (int layer = 0; layer < 3; layer++)
        EXPECT_EQ(map()->get_sublayer_int(layer, 0, 5, 3), 0) << layer;
}

TEST_F(EditorCanvas, AnEntryStaysOpenWhileThePlaceInputIsHeldOrTheCursorBrushIsOn)
{
    grid_object(5, 3, 0, 2);
    point_at(5, 3);
    ticks(2);
    // Held place input (the bindings would set it each tick), with
    // placing held off so the press paints nothing.
    set_value(data(TYPE_DATA3D_366), E, 1.0);
    set_value(pad2(), B, 1.0);
    with_keys({RIGHT});
    EXPECT_EQ(value(ed3(), S), 1.0);
    EXPECT_EQ(times_called("updateundo_editor()"), 0);
    set_value(pad2(), B, 0.0);
    tick();
    EXPECT_EQ(value(ed3(), S), 0.0);
    EXPECT_EQ(times_called("updateundo_editor()"), 1);

    // With the cursor brush, only leaving the canvas closes it.
    ticks(2);
    ScriptFixture::reset();
    set_value(ed(), B, 2.0);
    with_keys({DOWN}, 3);
    EXPECT_EQ(value(ed3(), S), 1.0);
    menu("editormenu");
    tick();
    EXPECT_EQ(value(ed3(), S), 0.0);
    EXPECT_EQ(times_called("updateundo_editor()"), 1);
}

// ---- Saving --------------------------------------------------------------------

TEST_F(EditorCanvas, CtrlSSavesTheLevelOnceThenTellsOfIt)
{
    scripts.run("script_set_result_for('langtext', 'editor_saved', 'Saved!')");
    std::remove(world_file("1level.l").c_str());
    CaptureObject::capture = false;
    push_key(SDLK_LCTRL, true);
    with_keys({SDLK_s});
    tick();
    with_keys({SDLK_s});
    tick();
    push_key(SDLK_LCTRL, false);
    tick();
    EXPECT_EQ(calls_of({"langtext", "timedmessage", "savecurrobjlist"}),
              "savecurrobjlist();langtext(editor_saved,true);timedmessage(Saved!)")
        << "twice within 5 ticks saves once, the message after the save";
    EXPECT_TRUE(std::filesystem::exists(world_file("1level.l")));
    EXPECT_TRUE(std::filesystem::exists(world_file("1level.ld")));
    EXPECT_EQ(CaptureObject::filename, convert_path("./Data\\Worlds\\w\\1level.png"))
        << "the thumbnail is captured at the next draw";
    EXPECT_GT(value(data(TYPE_DATA3D_366), K), 40.0) << "50, counted down since";
}

TEST_F(EditorCanvas, SWithoutLeftCtrlOrInATutorialSavesNothingButTheButtonAndPadDo)
{
    struct Row {
        const char *what;
        std::function<void()> input;
        bool saves;
    };
    const std::vector<Row> rows = {
        {"S alone", [&] { with_keys({SDLK_s}); }, false},
        {"right Ctrl and S", [&] { with_keys({SDLK_RCTRL, SDLK_s}); }, false},
        {"Ctrl+S in a tutorial",
         [&] { set_value(ed4(), W, 1.0), with_keys({SDLK_LCTRL, SDLK_s}); }, false},
        {"the button in a tutorial",
         [&] { set_value(ed4(), W, 1.0), clicked("save"), tick(); }, true},
        {"the pad's button",
         [&] { set_value(data(TYPE_DATACONTROLSEDITOR3_363), H, 1.0), tick(); }, true},
        {"the button in cooldown", [&] { set_value(ed(), H, 3.0), clicked("save"), tick(); },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptFixture::reset();
        row.input();
        tick();
        EXPECT_EQ(times_called("savecurrobjlist()"), row.saves ? 1 : 0);
        set_value(ed4(), W, 0.0);
        each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
        ticks(6);
    }
}

TEST_F(EditorCanvas, AFailedSaveSaysSoAndLeavesTheLevelUnsaved)
{
    auto texts = [&] {
        scripts.run(
            "script_set_result_for('langtext', 'editor_saved', 'Saved!')\n"
            "script_set_result_for('langtext', 'editor_savefailed', 'Not saved')");
    };
    // An edit the old files do not hold: the loaded tile at (2, 2) turned
    // up, which the map keeps as its direction byte.
    point_at(2, 2);
    ticks(2);
    with_keys({UP});
    ticks(2);
    ASSERT_EQ(map()->get_sublayer_int(0, 0, 2, 2), 1);
    const std::string old_data = read_whole_file(world_file("1level.ld"));
    const std::string old_map = read_whole_file(world_file("1level.l"));
    // The data file and the map are written as one, the map first: a name
    // taken by a folder fails the pair at either, and a size limit fails
    // the first temporary halfway.
    struct Row {
        const char *what;
        const char *taken; // the level file a folder stands in for, or null
        rlim_t limit;      // the largest file the save may write, 0 for no limit
    };
    const Row rows[] = {
        {"the map's name taken", "1level.l", 0},
        {"the data file's name taken", "1level.ld", 0},
        {"no file may grow past 16 bytes", nullptr, 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.taken != nullptr) {
            std::filesystem::remove(world_file(row.taken));
            std::filesystem::create_directory(world_file(row.taken));
        }
        const std::map<std::string, std::string> before = level_files();
        ScriptFixture::reset();
        texts();
        log.clear();
        set_value(ed3(), P, 1.0);
        clicked("save");
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (row.limit != 0)
                limit = std::make_unique<FileSizeLimit>(row.limit);
            tick();
        }
        EXPECT_EQ(calls_of({"langtext", "timedmessage"}),
                  "langtext(editor_savefailed,true);timedmessage(Not saved)");
        EXPECT_TRUE(log.contains("1level.l")) << "the log names the file";
        EXPECT_EQ(value(ed3(), P), 1.0);
        each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
        // Past the save's cooldown; what is still queued is written, as
        // when the game quits: never the keys the failure dropped.
        ticks(6);
        INI::save_pending();
        EXPECT_EQ(level_files(), before)
            << "the old files whole, no temporary beside them";
        if (row.taken != nullptr)
            std::filesystem::remove(world_file(row.taken));
        scripts.scratch.write("Data/Worlds/w/1level.ld", old_data);
        scripts.scratch.write("Data/Worlds/w/1level.l", old_map);
    }
    // With the way clear the same click saves both files anew.
    ScriptFixture::reset();
    texts();
    clicked("save");
    tick();
    EXPECT_EQ(calls_of({"timedmessage"}), "timedmessage(Saved!)");
    EXPECT_NE(read_whole_file(world_file("1level.ld")), old_data);
    EXPECT_NE(read_whole_file(world_file("1level.l")), old_map);
}

TEST_F(EditorCanvas, TheQuickMenusSaveRunsOnTheSecondTickAfterItsPress)
{
    // The press set the countdown after the editor block of tick 0.
    set_value(ed3(), Y, 3.0);
    set_value(gen(), S, 1.0);
    tick();
    EXPECT_EQ(times_called("savecurrobjlist()"), 0);
    EXPECT_EQ(value(gen(), S), 1.0);
    tick();
    EXPECT_EQ(calls_of({"savecurrobjlist", "langtext", "timedmessage"}),
              "savecurrobjlist();langtext(editor_saved,true);timedmessage()");
    EXPECT_EQ(value(gen(), S), 0.0);
    tick();
    EXPECT_EQ(times_called("savecurrobjlist()"), 1);
    EXPECT_EQ(value(ed3(), Y), 0.0);

    // The edited level left before it falls due: no save, but presses are
    // let through again.
    ScriptFixture::reset();
    set_value(ed3(), Y, 3.0);
    set_value(gen(), S, 1.0);
    tick();
    set_value(gen(), C, 3.0);
    menu("level");
    tick();
    EXPECT_TRUE(frame.group_editor);
    EXPECT_EQ(value(ed3(), Y), 1.0);
    EXPECT_EQ(times_called("savecurrobjlist()"), 0);
    EXPECT_EQ(value(gen(), S), 0.0);
}

// ---- Layers ---------------------------------------------------------------------

TEST_F(EditorCanvas, CtrlDigitsAndThePadsLayerButtonsChooseTheLayer)
{
    set_value(ed(), B, 3.0);
    push_key(SDLK_LCTRL, true);
    with_keys({SDLK_2}, 4);
    push_key(SDLK_LCTRL, false);
    tick();
    EXPECT_EQ(value(ed(), I), 1.0);
    EXPECT_EQ(value(ed3(), J), 1.0);
    EXPECT_EQ(value(ed(), B), 0.0) << "the brush is back to normal";
    EXPECT_EQ(calls_of({"makeselection"}), "makeselection({layer1,layer2,layer3},2)")
        << "once while the digit stays down";
    ticks(6);

    // The pad cycles modulo 3, also from the brush layers.
    struct Step {
        double from;
        Letter button;
        double to;
    };
    const Step steps[] = {{0, Y, 1}, {1, Y, 2}, {2, Y, 0}, {0, Z, 2}, {2, Z, 1},
                          {3, Y, 1}, {4, Y, 2}, {3, Z, 2}, {4, Z, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + (s.button == Y ? " next" : " previous"));
        set_value(ed(), I, s.from);
        set_value(pad(), s.button, 1.0);
        tick();
        EXPECT_EQ(value(ed(), I), s.to);
        EXPECT_EQ(value(ed3(), J), s.to);
        EXPECT_EQ(map()->get_layer_count() > 0, true);
        ticks(6);
    }
    // The map edits the chosen layer.
    set_value(ed(), I, 2.0);
    tick();
    map()->set_tile(1, 1, 0, 0);
    EXPECT_EQ(map()->get_tile(2, 1, 1), 0);
}

TEST_F(EditorCanvas, OnATwoLayerMapTheThirdLayerIsNeverChosen)
{
    map()->delete_all_layers();
    for (int i = 0; i < 2; i++) {
        map()->add_layer(map_width, map_height);
        map()->add_sublayer();
    }
    push_key(SDLK_LCTRL, true);
    with_keys({SDLK_3});
    push_key(SDLK_LCTRL, false);
    clicked("layer3");
    tick();
    EXPECT_EQ(value(ed(), I), 0.0) << "Ctrl+3 and the button do nothing";
    ticks(6);
    // Previous alternates between the two layers, next goes to 2 and stays.
    const double previous[] = {1, 0, 1, 0};
    for (double want : previous) {
        set_value(pad(), Z, 1.0);
        tick();
        EXPECT_EQ(value(ed(), I), want);
        ticks(6);
    }
    for (int i = 0; i < 3; i++) {
        set_value(pad(), Y, 1.0);
        tick();
        EXPECT_EQ(value(ed(), I), 1.0);
        ticks(6);
    }
}

// ---- Brushes --------------------------------------------------------------------

TEST_F(EditorCanvas, ABrushSetsTheObjectAndLayerAndEndsWhenAnotherObjectIsChosen)
{
    set_value(ed3(), J, 1.0);
    set_value(ed(), I, 1.0);
    set_value(data(TYPE_DATAEDITOR2_241), N, 2.0);
    menu("currobjlist");
    clicked("brush_level");
    tick();
    EXPECT_EQ(value(ed(), B), 1.0);
    EXPECT_EQ(value(ed(), I), 3.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 0.0) << "the normal tool";
    EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), "level");
    EXPECT_EQ(calls_of({"makeselection"}),
              "makeselection({brush_normal,brush_level,_brush_cursor,brush_path,brush_special},"
              "2)");
    EXPECT_EQ(calls_of({"updatecursorthumbnail"}).substr(0, 28), "updatecursorthumbnail(level,");
    EXPECT_EQ(static_cast<Active *>(cursor())->direction, 0) << "direction 0 over the palette";
    // A second brush within 4 ticks does nothing.
    each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
    tick();
    clicked("brush_special");
    tick();
    EXPECT_EQ(value(ed(), B), 1.0);
    each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);

    // Back on the canvas with another object: the remembered layer, and
    // the scripts are not told.
    ScriptFixture::reset();
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    menu("editor");
    tick();
    EXPECT_EQ(value(ed(), B), 0.0);
    EXPECT_EQ(value(ed(), I), 1.0);
    EXPECT_EQ(calls_of({"makeselection"}), "");

    // The path brush keeps the tile layer; the special one ends telling.
    ticks(5);
    menu("currobjlist");
    clicked("brush_path");
    tick();
    EXPECT_EQ(value(ed(), B), 3.0);
    EXPECT_EQ(value(ed(), I), 1.0);
    menu("editor");
    tick();
    EXPECT_EQ(static_cast<Active *>(cursor())->direction, 3) << "the cursor shows the brush";
    each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
    ticks(5);
    menu("currobjlist");
    clicked("brush_special");
    tick();
    EXPECT_EQ(value(ed(), B), 4.0);
    EXPECT_EQ(value(ed(), I), 4.0);
    EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), "specialobject");
    ScriptFixture::reset();
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    menu("editor");
    tick();
    EXPECT_EQ(value(ed(), B), 0.0);
    EXPECT_EQ(value(ed(), I), 1.0);
    EXPECT_EQ(calls_of({"makeselection"}),
              "makeselection({brush_normal,brush_level,_brush_cursor,brush_path,brush_special},"
              "1)");
}

// The canvas's bar may hold the palette's level brush: taken there it is the
// same brush, on the marker layer, and the scripts are told as from the
// palette, so E over an icon and the rings agree either way.
TEST_F(EditorCanvas, TheLevelBrushTakenOnTheCanvasIsThePalettesBrush)
{
    set_value(ed3(), J, 1.0);
    set_value(ed(), I, 1.0);
    menu("editor");
    clicked("brush_level");
    tick();
    EXPECT_EQ(value(ed(), B), 1.0);
    EXPECT_EQ(value(ed(), I), 3.0) << "the marker layer";
    EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), "level");
    EXPECT_EQ(calls_of({"makeselection"}),
              "makeselection({brush_normal,brush_level,_brush_cursor,brush_path,brush_special},"
              "2)");
}

TEST_F(EditorCanvas, APickedLevelIconTakesTheNameOfTheCarriedCopyOnItsCell)
{
    // The select tool chosen by its button, a copied selection carried.
    clicked("tool_select");
    tick();
    each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
    ticks(5);
    ASSERT_EQ(value(ed2(), N), 4.0);
    select();
    // A piece of the carried copy (kind 2) on a cell, under a name.
    std::vector<double> made;
    auto copy = [&](int column, int row, const char *name, double kind = 2) {
        FrameObject *o = on_grid(column, row, 0);
        set_value(o, A, kind);
        set_string(o, C, name);
        made.push_back(handle(o));
    };
    // The scripts pick the object, with the two numbers it travels with.
    auto pick = [&](const char *name) {
        set_value(brush(), D, 1.0);
        set_value(brush(), E, 0.0);
        scripts.run(std::string("KS_pickobject('") + name + "')");
    };
    struct Row {
        const char *what;
        std::function<void()> setup;
        const char *picked; // what the scripts are told is picked afterwards
    };
    const std::vector<Row> rows = {
        {"a copy on its cell", [&] { copy(1, 0, "rock"); }, "rock"},
        {"the newer of two copies there", [&] { copy(1, 0, "rock"), copy(1, 0, "gem"); },
         "gem"},
        {"a copy a column away", [&] { copy(2, 0, "rock"); }, "level"},
        {"a copy a row away", [&] { copy(1, 1, "rock"); }, "level"},
        {"a placed object there", [&] { copy(1, 0, "rock", 3); }, "level"},
        {"the level brush on", [&] { copy(1, 0, "rock"), set_value(ed(), B, 1.0); },
         "level"},
        {"the palette open", [&] { copy(1, 0, "rock"), menu("currobjlist"); }, "level"},
        {"the path picked instead", [&] { copy(1, 0, "rock"), pick("path"); }, "path"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        pick("level");
        row.setup();
        ticks(3);
        EXPECT_EQ(scripts.describe("KS_pickedtile()"),
                  std::string("1:string ") + row.picked);
        EXPECT_EQ(value(ed4(), V), 1.0) << "the selection is still carried";
        for (double h : made)
            if (FrameObject *o = object_by_handle(&frame, h))
                destroy(o);
        made.clear();
        set_value(ed(), B, 0.0);
        menu("editor");
        tick();
    }

    // What was picked up is what the next click places, once the normal
    // tool is back and the selection gone.
    pick("level");
    copy(1, 0, "rock");
    // Past the cooldown of the pick.
    ticks(10);
    ASSERT_EQ(scripts.describe("KS_pickedtile()"), "1:string rock");
    clicked("tool_normal");
    tick();
    each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
    move_to(5, 3);
    ticks(10);
    EXPECT_EQ(value(ed4(), V), 0.0);
    ScriptFixture::reset();
    click(1);
    EXPECT_EQ(calls_of({"placetile"}).rfind("placetile(rock,5,3,0,", 0), 0u)
        << calls_of({"placetile"});
}

// ---- Markers, layer view, paths ------------------------------------------------------

TEST_F(EditorCanvas, MarkersOnTheOriginAreParkedAndHidden)
{
    struct Row {
        double d, e;
        bool parked, hidden;
    };
    const Row rows[] = {{0, 5, false, false}, {0, 0, true, true}, {-1, -1, false, true},
                        {0, -3, false, true}};
    std::vector<FrameObject *> markers;
    for (const Row &r : rows) {
        FrameObject *m = frame.add_object(create_editorselector_209(300, 200), 1);
        set_value(m, D, r.d);
        set_value(m, E, r.e);
        show(m);
        markers.push_back(m);
    }
    tick();
    for (size_t i = 0; i < markers.size(); i++) {
        SCOPED_TRACE(i);
        FrameObject *m = markers[i];
        EXPECT_EQ(visible(m), !rows[i].hidden);
        if (rows[i].parked) {
            EXPECT_EQ(m->x, -24);
            EXPECT_EQ(m->y, -24);
            EXPECT_EQ(value(m, D), -1.0);
        } else {
            EXPECT_EQ(m->x, 300);
            EXPECT_EQ(value(m, D), rows[i].d);
        }
    }
}

TEST_F(EditorCanvas, OtherLayersFadeAndAPreviewShowsOneLayerAlone)
{
    FrameObject *on[3] = {grid_object(2, 1, 0), grid_object(3, 1, 1), grid_object(4, 1, 2)};
    FrameObject *faint = frame.add_object(create_path_213(0, 0), 1);
    set_value(faint, A, 3.0), set_value(faint, I, 1.0), set_value(faint, M, 0.0);
    FrameObject *plain = frame.add_object(create_path_213(0, 0), 1);
    set_value(plain, A, 3.0), set_value(plain, I, 1.0), set_value(plain, M, 2.0);
    tick();
    EXPECT_EQ(on[0]->blend_color.a, 255);
    EXPECT_EQ(on[1]->blend_color.a, 135);
    EXPECT_EQ(on[2]->blend_color.a, 135);
    EXPECT_EQ(faint->blend_color.a, 105) << "a path of style 0 after the fading";
    EXPECT_EQ(plain->blend_color.a, 135) << "other styles fade";
    for (FrameObject *o : on)
        EXPECT_TRUE(visible(o));

    struct Row {
        const char *what;
        std::function<void()> input;
        bool shown[3];
    };
    const std::vector<Row> rows = {
        {"left Ctrl and 2", [&] { keys({SDLK_LCTRL, SDLK_2}, true); }, {false, true, false}},
        {"right Ctrl and 2", [&] { keys({SDLK_RCTRL, SDLK_2}, true); }, {true, true, true}},
        {"left Ctrl and keypad 2", [&] { keys({SDLK_LCTRL, SDLK_KP_2}, true); },
         {true, true, true}},
        {"Ctrl+2 in a tutorial",
         [&] { set_value(ed4(), W, 1.0), keys({SDLK_LCTRL, SDLK_2}, true); }, {true, true, true}},
        {"the pad previews the current layer", [&] { set_value(pad2(), F, 1.0); },
         {true, false, false}},
        {"the pad with the level brush",
         [&] { set_value(ed(), I, 3.0), set_value(pad2(), F, -1.0); }, {true, true, true}},
        {"Ctrl+1 and Ctrl+3 together",
         [&] { keys({SDLK_LCTRL, SDLK_1, SDLK_3}, true); }, {false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.input();
        tick();
        for (int layer = 0; layer < 3; layer++)
            EXPECT_EQ(visible(on[layer]), row.shown[layer]) << layer;
        keys({SDLK_LCTRL, SDLK_RCTRL, SDLK_1, SDLK_2, SDLK_3, SDLK_KP_2}, false);
        set_value(ed4(), W, 0.0);
        set_value(ed(), I, 0.0);
        tick();
        for (FrameObject *o : on)
            EXPECT_TRUE(visible(o)) << "shown again on the next tick";
    }

    // Ctrl+2 also chooses the layer; over the palette nothing is shown
    // again or faded anew.
    keys({SDLK_LCTRL, SDLK_2}, true);
    tick();
    keys({SDLK_LCTRL, SDLK_2}, false);
    EXPECT_EQ(value(ed(), I), 1.0);
    menu("currobjlist");
    set_value(ed(), I, 0.0);
    tick();
    EXPECT_FALSE(visible(on[0]));
    EXPECT_EQ(on[0]->blend_color.a, 135);
    EXPECT_EQ(on[1]->blend_color.a, 255);
}

TEST_F(EditorCanvas, FixedDirectionObjectsTurnBackAndTheToolIndicatorShowsFrameSeven)
{
    FrameObject *still = grid_object(2, 1, 0), *edited = grid_object(3, 1, 0);
    FrameObject *low = grid_object(4, 1, 0);
    set_value(still, C, -1.0);
    set_value(edited, C, 4.0);
    set_value(low, C, -1.0), set_value(low, A, 1.0);
    for (FrameObject *o : {still, edited, low})
        o->set_direction(8, true);
    menu("objectedit");
    tick();
    EXPECT_EQ(static_cast<Active *>(still)->direction, 0);
    EXPECT_EQ(static_cast<Active *>(edited)->direction, 8) << "kept while its menu is open";
    EXPECT_EQ(static_cast<Active *>(low)->direction, 8);
    menu("editor");
    tick();
    EXPECT_EQ(static_cast<Active *>(edited)->direction, 0);

    // The normal tool with nothing chosen forces frame 7, whatever the menu.
    FrameObject *ind = frame.add_object(create_editortoolindicator_355(100, 100), 1);
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
    set_value(data(TYPE_DATAEDITOR2_241), N, 0.0);
    menu("currobjlist");
    tick();
    EXPECT_EQ(static_cast<Active *>(ind)->get_frame(), 7);
    set_value(ed4(), W, 1.0);
    tick();
    EXPECT_FALSE(visible(ind)) << "hidden in a tutorial";
}

// ---- Tool indicator label --------------------------------------------------------

TEST_F(EditorCanvas, InKeyboardModeTheNewestShownIndicatorHasItsLabelDrawnToItsLeft)
{
    // Text has a width only with a font.
    struct Font {
        Font() { tuvo_set_font_path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
        ~Font()
        {
            draw_commands.clear();
            tuvo_reset_text();
        }
    } font;
    ASSERT_TRUE(tuvo_can_draw());
    FrameObject *pen = frame.add_object(create_editortoolindicator_355(300, 200), 1);
    set_string(pen, D, "Pen");
    ASSERT_EQ(frame_x(pen), 300);
    // Centred half its width plus 16 pixels left of the indicator, at size 12.
    auto at_left = [](const char *text, int x, int y) {
        const int w = tuvo_text_width(text, 12);
        EXPECT_GT(w, 0) << text;
        return std::string(text) + " 12 " + std::to_string(int(x - 0.5 * w - 16.0)) +
               "," + std::to_string(y) + " centred";
    };
    const std::string pen_label = at_left("Pen", 300, 200);
    // The texts queued for the draw in one tick.
    auto queued_in_a_tick = [&] {
        draw_commands.clear();
        tick();
        std::string out;
        for (const DrawCommand &c : draw_commands)
            out += (out.empty() ? "" : ";") + c.text + " " + std::to_string(c.size) +
                   " " + std::to_string(c.x) + "," + std::to_string(c.y) +
                   (c.centred ? " centred" : "");
        return out;
    };
    struct Step {
        const char *what;
        std::function<void()> input;
        bool drawn;
    };
    // In turn, each from where the one before left the canvas.
    const std::vector<Step> steps = {
        {"the normal tool, nothing chosen", [] {}, true},
        {"the erase tool clicked: frame 6", [&] { clicked("tool_erase"); }, false},
        {"the normal tool clicked again", [&] { clicked("tool_normal"); }, true},
        {"the cursor stick pushed: pad mode", [&] { set_value(pad(), G, 1.0); }, false},
        {"still in pad mode", [] {}, false},
        {"the mouse on another cell: keyboard mode", [&] { point_at(3, 3); }, true},
        {"the n build", [&] { set_string(gen(), F, "n"); }, false},
        {"the release build, the mouse moved on",
         [&] {
             set_string(gen(), F, "release");
             point_at(4, 3);
         },
         true},
        {"a tutorial hides the indicators", [&] { set_value(ed4(), W, 1.0); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.input();
        EXPECT_EQ(queued_in_a_tick(), step.drawn ? pen_label : "");
        each(&frame, TYPE_EDITOREDITORBUTTON_206, destroy);
        ticks(5);
    }
    EXPECT_EQ(queued_in_a_tick(), "") << "hidden it stays so";

    // Of two shown, the newer; the older once the newer is hidden.
    set_value(ed4(), W, 0.0);
    show(pen);
    FrameObject *line = frame.add_object(create_editortoolindicator_355(500, 120), 1);
    set_string(line, D, "Line");
    EXPECT_EQ(queued_in_a_tick(), at_left("Line", 500, 120));
    hide(line);
    EXPECT_EQ(queued_in_a_tick(), pen_label);
}

// ---- Fill preview ------------------------------------------------------------------

TEST_F(EditorCanvas, TheFillTestRunsAgainOneTickAfterEachFloodFillUpdate)
{
    // The scripts' test fill updates the preview at once, as a fill that
    // finds new cells does.
    scripts.run("flood_fill_recorder = flood_fill_recorder or flood_fill\n"
                "function flood_fill(...)\n"
                "    flood_fill_recorder(...)\n"
                "    KS_loop('updatefloodfill', 1)\n"
                "end");
    set_value(data(TYPE_DATAEDITOR2_241), N, 5.0);
    ticks(3);
    EXPECT_EQ(times_called("flood_fill("), 3) << "each update leads to the next test";
    // Without updates the preview is tested once more, when the tool is
    // chosen again, and not while it stays.
    scripts.run("flood_fill = flood_fill_recorder");
    set_value(data(TYPE_DATAEDITOR2_241), N, 0.0);
    tick();
    ScriptFixture::reset();
    set_value(data(TYPE_DATAEDITOR2_241), N, 5.0);
    ticks(3);
    EXPECT_EQ(times_called("flood_fill("), 1);
    scripts.run("flood_fill = flood_fill_recorder");
}

} // namespace
