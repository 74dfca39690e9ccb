// The object-edit menu in the editor (editorframe.h): the value buttons
// change the edited object, its number displays and tell "savechange"
// with a record whose one setting sits after its run of nils; "return"
// ends the object settings; the sprite, text, colour and reset buttons
// leave for their menus. Each press goes through the game's "buttonpress"
// pass with the open menu and the pressed button set as the press events
// set them.
#include "game/editorframe.h"
#include "game/editor/editor.h"

#include "fixedvalue.h"
#include "objects/editext.h"

#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

// The globals of the menu that the recording scripts do not know, recorded
// in the same list, and "savechange"'s record written out whole: its
// length, then each element with its kind, nils included.
const char *const OBJECTEDIT_SCRIPTS = R"(
for _, name in ipairs({'editor_objectselectionhack', 'editor_updateanimtype',
                       'dochanges_full', 'HACK_updatethumbnailcolour'}) do
    script_recorded(name)
end
reset_results = {}
script_recorded('editor_resetobject',
                function() return table.unpack(reset_results, 1, 5) end)
change_records = {}
local recorded_savechange = savechange
function savechange(name, record, h)
    recorded_savechange(name, record, h)
    local last = 0
    for k in pairs(record) do if k > last then last = k end end
    local parts = {}
    for i = 1, last do
        local v = record[i]
        if v == nil then parts[i] = 'nil'
        elseif type(v) == 'number' then parts[i] = math.type(v) .. ' ' .. tostring(v)
        else parts[i] = type(v) .. ' ' .. tostring(v) end
    end
    change_records[#change_records + 1] = last .. ':' .. table.concat(parts, ',')
end
function last_change() return change_records[#change_records] or '' end
)";

class ObjectEditMenu : public MenuButtonFrame
{
protected:
    FrameObject *obj = nullptr;
    FrameObject *numbers[3] = {};

    void SetUp() override
    {
        MenuButtonFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(OBJECTEDIT_SCRIPTS);
        obj = frame.add_object(create_object002_5(200, 200), 1);
        set_value(obj, B, 0.0);
        set_value(obj, C, -1.0);
        set_value(obj, O, 10.0);
        set_string(obj, B, "kind");
        set_string(obj, C, "rock");
        set_value(ed(), M, handle(obj));
        // Two text-type displays and one z-level display, all of the menu.
        const char *shows[] = {"TextType", "TextType", "ZLevel"};
        for (int i = 0; i < 3; i++) {
            numbers[i] = frame.add_object(create_editornumber_338(100 + 40 * i, 100), 1);
            set_string(numbers[i], A, "objectedit");
            set_string(numbers[i], B, shows[i]);
        }
        ScriptFixture::reset();
    }
    std::string last_change() { return LuaObject::get_str_func("last_change", ""); }
    // The handle as the scripts print it.
    std::string h() { return ScriptFixture::shown(value(ed(), M)); }
    // The calls of the menu's globals, the handle written as "H".
    std::string menu_calls()
    {
        std::string calls = calls_of(
            {"savechange", "editor_objectselectionhack", "editor_updateanimtype",
             "dochanges", "dochanges_full", "closemenu", "makeselection", "submenu",
             "changemenu", "updatecolours", "HACK_updatethumbnailcolour",
             "HACK_updatethumbnailsprite", "editor_resetobject", "getnamegivingtitle"});
        for (size_t at; (at = calls.find(h())) != std::string::npos;)
            calls.replace(at, h().size(), "H");
        return calls;
    }
};

// A row per value button: the edited object's value before, the value
// after, the record sent and what the selection hack and the animation
// update were told.
TEST_F(ObjectEditMenu, EachValueButtonChangesTheObjectAndSendsOneSetting)
{
    const struct {
        const char *button;
        Letter letter;
        double before, after;
        const char *record, *more;
    } rows[] = {
        {"-", B, 0, 0, "5:nil,nil,nil,nil,integer 0", "editor_objectselectionhack(0,w)"},
        {"-", B, 3, 2, "5:nil,nil,nil,nil,integer 2", "editor_objectselectionhack(2,w)"},
        {"+", B, 7, 8, "5:nil,nil,nil,nil,integer 8", "editor_objectselectionhack(8,w)"},
        {"+", B, -3, 0, "5:nil,nil,nil,nil,integer 0", "editor_objectselectionhack(0,w)"},
        {"w1", B, 4, 0, "5:nil,nil,nil,nil,integer 0", "editor_objectselectionhack(0,w)"},
        {"w2", B, 0, 1, "5:nil,nil,nil,nil,integer 1", "editor_objectselectionhack(1,w)"},
        {"w3", B, 0, 2, "5:nil,nil,nil,nil,integer 2", "editor_objectselectionhack(2,w)"},
        {"w4", B, 0, 3, "5:nil,nil,nil,nil,integer 3", "editor_objectselectionhack(3,w)"},
        {"w5", B, 0, 7, "5:nil,nil,nil,nil,integer 7", "editor_objectselectionhack(7,w)"},
        {"w6", B, 0, 5, "5:nil,nil,nil,nil,integer 5", "editor_objectselectionhack(5,w)"},
        {"l-", O, 10, 9, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 9", ""},
        {"l-", O, 0, 0, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 0", ""},
        {"l-", O, 35, 34, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 34", ""},
        {"l+", O, 30, 30, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 30", ""},
        {"l+", O, 35, 30, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 30", ""},
        {"l+", O, 4, 5, "9:nil,nil,nil,nil,nil,nil,nil,nil,integer 5", ""},
        {"a1", C, 2, -1, "4:nil,nil,nil,integer -1",
         "editor_objectselectionhack(-1,a);editor_updateanimtype(-1,rock)"},
        {"a2", C, -1, 0, "4:nil,nil,nil,integer 0",
         "editor_objectselectionhack(0,a);editor_updateanimtype(0,rock)"},
        {"a3", C, -1, 4, "4:nil,nil,nil,integer 4",
         "editor_objectselectionhack(4,a);editor_updateanimtype(4,rock)"},
        {"a4", C, -1, 3, "4:nil,nil,nil,integer 3",
         "editor_objectselectionhack(3,a);editor_updateanimtype(3,rock)"},
        {"a5", C, -1, 2, "4:nil,nil,nil,integer 2",
         "editor_objectselectionhack(2,a);editor_updateanimtype(2,rock)"},
        {"a6", C, -1, 1, "4:nil,nil,nil,integer 1",
         "editor_objectselectionhack(1,a);editor_updateanimtype(1,rock)"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " from " + std::to_string(r.before));
        ScriptFixture::reset();
        set_value(obj, r.letter, r.before);
        for (FrameObject *n : numbers)
            set_value(n, B, -7.0);
        press("objectedit", r.button);
        EXPECT_EQ(value(obj, r.letter), r.after);
        EXPECT_EQ(last_change(), r.record);
        const std::string calls = menu_calls();
        EXPECT_EQ(calls, "savechange(object002,{},H)" + std::string(*r.more ? ";" : "") +
                             r.more);
        // The displays of the changed value show it; the others keep theirs.
        const bool text = r.letter == B, z = r.letter == O;
        EXPECT_EQ(value(numbers[0], B), text ? r.after : -7.0);
        EXPECT_EQ(value(numbers[1], B), text ? r.after : -7.0);
        EXPECT_EQ(value(numbers[2], B), z ? r.after : -7.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
        if (r.letter != O)
            EXPECT_EQ(value(vars(), C), r.after);
    }
}

// No edited object, one outside the level's objects, no display of the
// value, or a press already taken: nothing changes and no script hears of
// it. The animation buttons need no display.
TEST_F(ObjectEditMenu, APressWithoutItsObjectOrDisplayDoesNothing)
{
    FrameObject *stranger = numbers[2];
    const struct {
        const char *what, *button;
        double m;
        bool numbers_gone, taken, acts;
    } rows[] = {
        {"no object (-1)", "+", -1, false, false, false},
        {"no object (0)", "a2", 0, false, false, false},
        {"not a level object", "l+", handle(stranger), false, false, false},
        {"no display", "+", handle(obj), true, false, false},
        {"no display", "l-", handle(obj), true, false, false},
        {"no display", "a3", handle(obj), true, false, true},
        {"press taken", "w2", handle(obj), false, true, false},
        {"no display", "reset", handle(obj), true, false, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.what) + " " + r.button);
        ScriptFixture::reset();
        set_value(obj, B, 3.0);
        set_value(obj, C, -1.0);
        set_value(obj, O, 10.0);
        for (FrameObject *n : numbers)
            set_string(n, B,
                       r.numbers_gone ? "" : (n == numbers[2] ? "ZLevel" : "TextType"));
        set_value(ed(), M, r.m);
        set_string(ed(), C, "objectedit");
        set_string(ed2(), C, r.button);
        set_value(ed2(), H, r.taken ? 1.0 : 0.0);
        set_value(ed(), H, 0.0);
        frame.start_loop(LOOP_BUTTONPRESS, 1);
        if (r.acts) {
            EXPECT_NE(menu_calls(), "");
            continue;
        }
        EXPECT_EQ(menu_calls(), "");
        EXPECT_EQ(value(obj, B), 3.0);
        EXPECT_EQ(value(obj, C), -1.0);
        EXPECT_EQ(value(obj, O), 10.0);
        EXPECT_EQ(value(ed(), H), 0.0);
        EXPECT_EQ(value(ed2(), H), r.taken ? 1.0 : 0.0);
    }
}

// "return" hands the changes over before and after closing the menu, ends
// the object settings and puts the cursor back on the palette's button.
TEST_F(ObjectEditMenu, ReturnEndsTheSettingsInOrder)
{
    FrameObject *other = frame.add_object(create_editornumber_338(0, 0), 1);
    set_string(other, A, "levelsize");
    set_string(ed4(), I, "");
    const size_t objects = frame.instances[TYPE_OBJECT002_5].size();
    const double edited = handle(obj);
    press("objectedit", "return");
    EXPECT_EQ(menu_calls(), "dochanges(H);closemenu();dochanges_full(object002);"
                            "makeselection({remove,editobject},0)");
    EXPECT_EQ(string(vars(), A), "object002");
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_OBJECT002_5].size(), objects - 1);
    EXPECT_EQ(referred(edited), nullptr) << "the edited object is gone";
    EXPECT_EQ(frame.instances[TYPE_EDITORNUMBER_338].size(), 1u)
        << "only the display whose first text is not the menu's name stays";
    EXPECT_EQ(value(ed2(), H), 1.0);
    EXPECT_EQ(value(ed2(), B), 12.0);
    EXPECT_EQ(value(ed2(), C), 0.0);
    EXPECT_EQ(value(ed2(), Y), -double(frame.width));
    EXPECT_EQ(value(ed4(), C), 0.0);
    EXPECT_EQ(string(ed4(), I), "editobject");
}

// "colour" and "acolour" open the colour menu with the object in view;
// its "return" stores the picked cell as "column,row" in element 3 or 7
// and sets the choice back to the first colour.
TEST_F(ObjectEditMenu, TheColourMenuStoresThePickedCellInItsElement)
{
    FrameObject *picker = frame.add_object(create_editorpalettepicker_208(10, 10), 1);
    FrameObject *picker2 = frame.add_object(create_editorpalettepicker2_268(10, 10), 1);
    const struct {
        const char *button;
        double column, row;
        const char *record, *thumb;
    } rows[] = {
        {"colour", 3, 12, "3:nil,nil,string 3,12",
         "HACK_updatethumbnailcolour(object002,3,12)"},
        {"acolour", 3, 12, "7:nil,nil,nil,nil,nil,nil,string 3,12",
         "HACK_updatethumbnailcolour(object002,3,12)"},
        {"colour", 2.5, 12, "3:nil,nil,string 2.5,12",
         "HACK_updatethumbnailcolour(object002,2.5,12)"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        ScriptFixture::reset();
        frame.add_object(create_editorcolourselector_334(50, 50), 1);
        press("objectedit", r.button);
        EXPECT_EQ(menu_calls(), "submenu(object_colour)");
        EXPECT_EQ(value(ed(), U), r.button[0] == 'a' ? 1.0 : 0.0);
        EXPECT_TRUE(visible(obj)) << "the object stays in view";
        for (FrameObject *n : numbers)
            EXPECT_FALSE(visible(n));
        EXPECT_EQ(value(ed2(), B), 0.0);
        EXPECT_EQ(value(ed2(), C), 0.0);

        set_value(picker, D, r.column);
        set_value(picker, E, r.row);
        ScriptFixture::reset();
        press("object_colour", "return");
        EXPECT_EQ(last_change(), r.record);
        EXPECT_EQ(menu_calls(),
                  "savechange(object002,{},H);updatecolours(true);closemenu();" +
                      std::string(r.thumb));
        EXPECT_EQ(value(ed(), U), 0.0);
        for (FrameObject *n : numbers)
            EXPECT_TRUE(visible(n));
        EXPECT_FALSE(visible(picker));
        EXPECT_FALSE(visible(picker2));
        EXPECT_EQ(picker->x, 170);
        EXPECT_EQ(picker->y, -62);
        frame.clean_instances();
        EXPECT_EQ(frame.instances[TYPE_EDITORCOLOURSELECTOR_334].size(), 0u);
    }
    // A choice other than 0 or 1 lets neither "return" act.
    set_value(ed(), U, 2.0);
    ScriptFixture::reset();
    press("object_colour", "return");
    EXPECT_EQ(menu_calls(), "");
    EXPECT_EQ(value(ed(), U), 2.0);
}

// "sprite", "name" and "type" put the object and its displays away while
// another menu or the text prompt takes over; the prompt starts on the
// text the button edits.
TEST_F(ObjectEditMenu, SpriteNameAndTypeHideTheObjectAndOpenTheirMenu)
{
    set_string(ed2(), D, "search");
    set_value(ed3(), D, 4.0);
    set_value(ed3(), Q, 3.0);
    press("objectedit", "sprite");
    EXPECT_EQ(menu_calls(), "submenu(spriteselect,{4,0})");
    EXPECT_EQ(string(ed2(), D), "");
    EXPECT_EQ(value(ed3(), D), 4.0);
    EXPECT_FALSE(visible(obj));
    for (FrameObject *n : numbers)
        EXPECT_FALSE(visible(n));
    EXPECT_EQ(value(ed2(), H), 1.0);

    auto *naming = last<EditObject>(&frame, TYPE_EDITORNAMING_87);
    ASSERT_NE(naming, nullptr);
    const struct {
        const char *button, *text;
        double kind;
    } rows[] = {{"name", "rock", 4}, {"type", "kind", 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        reset_text_input();
        show(obj);
        ScriptFixture::reset();
        press("objectedit", r.button);
        EXPECT_EQ(menu_calls(),
                  "getnamegivingtitle(" + fast_dtoa(r.kind) + ");submenu(name)");
        EXPECT_EQ(value(ed(), D), r.kind);
        EXPECT_EQ(string(vars(), B), r.text);
        EXPECT_EQ(value(ed(), H), 5.0);
        EXPECT_FALSE(visible(obj));
        tick();
        EXPECT_EQ(input_text, r.text) << "the prompt starts on the edited text";
    }
}

// "reset" hands the object to the scripts, takes their five results and
// opens the menu afresh once the settings have ended.
TEST_F(ObjectEditMenu, ResetTakesTheScriptsFiveResults)
{
    const struct {
        const char *results, *calls;
    } rows[] = {
        {"{4, 2, 'spr', false, 'again'}",
         "editor_resetobject(H,object002,-1);HACK_updatethumbnailcolour(object002,4,2);"
         "HACK_updatethumbnailsprite(object002,spr,0);changemenu(objectedit,again)"},
        {"{4.5, 2, 'spr', true, 'again'}",
         "editor_resetobject(H,object002,-1);HACK_updatethumbnailcolour(object002,0,2);"
         "HACK_updatethumbnailsprite(object002,spr,1);changemenu(objectedit,again)"},
        {"{}",
         "editor_resetobject(H,object002,-1);HACK_updatethumbnailcolour(object002,0,0);"
         "HACK_updatethumbnailsprite(object002,,0);changemenu(objectedit,)"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.results);
        if (obj == nullptr) {
            obj = frame.add_object(create_object002_5(200, 200), 1);
            set_string(obj, C, "rock");
            set_value(ed(), M, handle(obj));
        }
        scripts.run(std::string("reset_results = ") + r.results);
        const size_t objects = frame.instances[TYPE_OBJECT002_5].size();
        const double edited = handle(obj);
        set_value(ed4(), Z, -1.0);
        ScriptFixture::reset();
        press("objectedit", "reset");
        EXPECT_EQ(menu_calls(), r.calls);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
        EXPECT_EQ(string(vars(), C), r.results[1] == '}' ? "" : "again");
        frame.clean_instances();
        EXPECT_EQ(frame.instances[TYPE_OBJECT002_5].size(), objects - 1);
        EXPECT_EQ(referred(edited), nullptr) << "the settings ended";
        obj = nullptr;
    }
}

} // namespace
