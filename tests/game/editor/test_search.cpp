// Searching the editor's list menus in the game's own frame: keys typed
// through SDL are offered to the scripts, a verdict of 1 opens the real name
// dialog with the menu's search text, and the confirmed text lands where
// the search keeps it. The tag submenu opens from either object list and
// hands the chosen tags to the list builder.
#include "game/editorframe.h"

#include "generated/objects.h"
#include "game/editor/editor.h"
#include "objects/editext.h"
#include "objects/tuvo/tuvo_textinput.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

// Menus as a stack in the editor holder's string 2, as the game's scripts
// keep them; the title names the purpose and the cleaning changes nothing.
const char *SEARCH_SCRIPTS = R"(
local function note(name, ...)
    local parts = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == 'table' and 'table' or tostring(v)
    end
    script_calls[#script_calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
end
local below = {}
local function set_menu(name) kesh.newObject(editor_holder).strings[3] = name end
local function current() return kesh.newObject(editor_holder).strings[3] end
function getnamegivingtitle(p)
    note('getnamegivingtitle', p)
    return 'Title ' .. tostring(p), ''
end
function sanitizetext(text, p)
    note('sanitizetext', text, p)
    return text
end
function submenu(name)
    note('submenu', name)
    below[#below + 1] = current()
    set_menu(name)
end
function closemenu()
    note('closemenu')
    set_menu(table.remove(below) or '')
end
function changemenu(name, ...)
    note('changemenu', name, ...)
    below = {}
    set_menu(name)
end
)";

constexpr int KEY_CTRL = 0x400000E0;

class EditorSearch : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(SEARCH_SCRIPTS);
        holder_in_scripts();
        // The start-up events give the tag records' splitter its comma.
        split_at_commas();
        ScriptFixture::reset();
    }
    EditObject *box() { return last<EditObject>(&frame, TYPE_EDITORNAMING_87); }
    // A tick as the game's own frame runs it: the key that went down in the
    // poll is the frame's last key for the sheet's passes. (The harness's
    // frame update has already forgotten it.)
    void key_tick()
    {
        const int count = frame.update_count;
        ASSERT_TRUE(GameManager::update());
        const int key = GameManager::keyboard.last;
        if (key != -1 && GameManager::keyboard.is_pressed_once(key))
            frame.last_key = key;
        frame.handle_frame_1_sysevents();
        frame.handle_frame_1_events();
        frame.clean_instances();
        frame.last_key = -1;
        if (frame.update_count == count)
            frame.update_count++;
    }
    void type(int key)
    {
        push_key(key, true);
        key_tick();
        push_key(key, false);
        key_tick();
    }
    // Key with Left Ctrl held.
    void type_with_ctrl(int key)
    {
        push_key(KEY_CTRL, true);
        key_tick();
        type(key);
        push_key(KEY_CTRL, false);
        key_tick();
    }
    void says_search(int verdict)
    {
        scripts.run("script_set_result('editor_testforsearch', " + std::to_string(verdict) +
                    ")");
    }
    FrameObject *tag_button(const std::string &record, double chosen,
                            const std::string &kind = "EditorObjectList_tags")
    {
        FrameObject *b = make(create_editoreditorbutton_206(-100, -100));
        set_string(b, A, record);
        set_string(b, B, kind);
        set_value(b, Q, chosen);
        return b;
    }
};

// Which keys reach "editor_testforsearch", menu by menu.
TEST_F(EditorSearch, AKeyTypedInAListMenuIsOfferedToTheScripts)
{
    const std::string a = "editor_testforsearch(A,97)";
    const std::string ctrl = "editor_testforsearch(Control Left,1073742048)";
    const struct Row {
        const char *menu;
        bool with_ctrl;
        double lock, tutorial, dragged;
        std::string offered;
    } rows[] = {
        {"level", false, 0, 0, 0, a},
        {"spriteselect", false, 0, 0, 0, a},
        {"currobjlist", false, 0, 0, 0, a},
        {"objlist", false, 0, 0, 0, a},
        // Ctrl is tested in the current object list only.
        {"currobjlist", true, 0, 0, 0, ""},
        {"spriteselect", true, 0, 0, 0, ctrl + ";" + a},
        {"objlist", true, 0, 0, 0, ctrl + ";" + a},
        // A menu lock that outlasts the key, a tutorial, a dragged object.
        {"spriteselect", false, 30, 0, 0, ""},
        {"objlist", false, 30, 0, 0, ""},
        {"currobjlist", false, 30, 0, 0, ""},
        {"objlist", false, 0, 1, 0, ""},
        {"spriteselect", false, 0, 1, 0, ""},
        {"currobjlist", false, 0, 0, 7, ""},
        {"objlist", false, 0, 0, 7, a},
        // Not a list menu.
        {"editor", false, 0, 0, 0, ""},
        {"objlist_tags", false, 0, 0, 0, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + (r.with_ctrl ? " ctrl" : "") + " lock " +
                     std::to_string(int(r.lock)) + " tutorial " +
                     std::to_string(int(r.tutorial)) + " dragged " +
                     std::to_string(int(r.dragged)));
        menu(r.menu);
        set_value(ed(), H, r.lock);
        set_value(ed4(), W, r.tutorial);
        set_value(ed(), N, r.dragged);
        set_value(vars(), M, 5.0);
        ScriptFixture::reset();
        if (r.with_ctrl)
            type_with_ctrl(SDLK_a);
        else
            type(SDLK_a);
        EXPECT_EQ(calls_of({"editor_testforsearch"}), r.offered);
        // Unanswered, the verdict is 0 and no dialog opens.
        EXPECT_EQ(value(vars(), M), r.offered.empty() ? 5.0 : 0.0);
        EXPECT_EQ(calls_of({"getnamegivingtitle", "submenu"}), "");
    }
}

// A verdict of 1 opens the dialog on the menu's own search text, asking for
// the search's title.
TEST_F(EditorSearch, AKeyThatBeginsASearchOpensTheNameDialogOnTheSearchText)
{
    const struct Row {
        const char *menu;
        int purpose;
        const char *start;
        bool previews_hidden, thumbnails_hidden;
    } rows[] = {
        {"level", 13, "lvl", false, false},
        {"spriteselect", 14, "lvl", false, false},
        {"currobjlist", 7, "cur", true, false},
        {"objlist", 7, "lvl", true, true},
    };
    FrameObject *preview = make(create_editorpreviewicon_325(200, 200));
    FrameObject *thumbnail = make(create_editorthumbnailactive_321(300, 200));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.menu);
        reset_text_input();
        menu(r.menu);
        set_value(ed(), H, 0.0);
        // The purpose the last dialog left: a cancelled rename.
        set_value(ed(), D, 4.0);
        set_string(ed2(), D, "lvl");
        set_string(ed4(), F, "cur");
        for (FrameObject *o : {preview, thumbnail}) {
            o->set_visible(true);
            o->set_global_position(200, 200);
        }
        ScriptFixture::reset();
        says_search(1);
        type(SDLK_a);
        EXPECT_EQ(calls_of({"getnamegivingtitle", "submenu"}),
                  "getnamegivingtitle(" + std::to_string(r.purpose) + ");submenu(name)");
        EXPECT_EQ(value(ed(), D), r.purpose);
        EXPECT_EQ(string(ed(), C), "name");
        EXPECT_TRUE(show_text_input);
        EXPECT_EQ(text_input_title, "Title " + std::to_string(r.purpose));
        EXPECT_EQ(input_text, r.start);
        EXPECT_EQ(box()->get_text(), "");
        EXPECT_GT(value(ed(), H), 0.0) << "the menu lock is up";
        EXPECT_EQ(visible(preview), !r.previews_hidden);
        EXPECT_EQ(visible(thumbnail), !r.thumbnails_hidden);
        if (std::string(r.menu) == "objlist") {
            EXPECT_EQ(frame_x(preview), -12);
            EXPECT_EQ(frame_y(preview), -118);
        } else {
            EXPECT_EQ(frame_x(preview), 200);
        }
        // Typing into the dialog offers nothing to the search.
        ScriptFixture::reset();
        says_search(1);
        type(SDLK_b);
        EXPECT_EQ(calls_of({"editor_testforsearch"}), "");
    }
}

// From the first key to the stored search, and the lock after it.
TEST_F(EditorSearch, AConfirmedSearchIsStoredAndTheNextKeysWait)
{
    const struct Row {
        const char *menu;
        double list; // value L of the second editor holder
        const char *typed;
        const char *stored; // where the search keeps it
        const char *calls;
    } rows[] = {
        {"level", 0, "AbC", "oldabc", "sanitizetext(oldAbC,13);closemenu();changemenu(level,0)"},
        {"spriteselect", 0, "AbC", "oldAbC",
         "sanitizetext(oldAbC,14);closemenu();changemenu(spriteselect,table)"},
        {"objlist", 0, "AbC", "oldAbC",
         "sanitizetext(oldAbC,7);closemenu();editor_objects_build(oldAbC,nil);"
         "changemenu(objlist_update);changemenu(objlist,0)"},
        {"currobjlist", 1, "AbC", "oldAbC",
         "sanitizetext(oldAbC,7);closemenu();editor_objects_build(oldAbC,nil);"
         "changemenu(currobjlist_update);changemenu(currobjlist)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.menu);
        reset_text_input();
        menu(r.menu);
        set_value(ed(), H, 0.0);
        set_value(ed2(), L, r.list);
        ScriptFixture::reset();
        says_search(1);
        set_string(ed2(), D, "old");
        set_string(ed4(), F, "old");
        type(SDLK_x);
        ASSERT_EQ(string(ed(), C), "name");
        push_text(r.typed);
        key_tick();
        ScriptFixture::reset();
        says_search(1);
        type(SDLK_RETURN);
        EXPECT_EQ(calls_of({"sanitizetext", "closemenu", "changemenu", "editor_objects_build"}),
                  r.calls);
        EXPECT_EQ(std::string(r.menu) == "currobjlist" ? string(ed4(), F) : string(ed2(), D),
                  r.stored);
        EXPECT_EQ(value(ed(), D), 0.0);
        // Right after the dialog the menu lock holds the next key back.
        ScriptFixture::reset();
        says_search(1);
        menu(r.menu);
        type(SDLK_y);
        EXPECT_EQ(calls_of({"editor_testforsearch"}), "");
    }
}

TEST_F(EditorSearch, ThePadOpensTheTagsOverEitherObjectList)
{
    FrameObject *preview = make(create_editorpreviewicon_325(200, 200));
    FrameObject *thumbnail = make(create_editorthumbnailactive_321(300, 200));
    FrameObject *c2 = data(TYPE_DATACONTROLSEDITOR2_344);
    const struct Row {
        const char *menu;
        double tutorial, dragged, pad_off;
        bool opens;
        double list; // value L once open (the lists also keep it up each tick)
    } rows[] = {
        {"currobjlist", 0, 0, 0, true, 1},
        {"currobjlist", 1, 0, 0, false, 0},
        {"currobjlist", 0, 7, 0, false, 0},
        {"objlist", 0, 0, 0, true, 0},
        // Over the full list the dragged object and the tutorial are not
        // asked about; a switched-off pad is.
        {"objlist", 0, 7, 0, true, 0},
        {"objlist", 0, 0, 1, false, 0},
        {"editor", 0, 0, 0, false, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + " tutorial " + std::to_string(int(r.tutorial)) +
                     " dragged " + std::to_string(int(r.dragged)) + " pad off " +
                     std::to_string(int(r.pad_off)));
        menu(r.menu);
        set_value(ed(), H, 0.0);
        set_value(ed4(), W, r.tutorial);
        set_value(ed(), N, r.dragged);
        set_value(data(TYPE_DATAGENERAL4_259), X, r.pad_off);
        set_value(ed2(), B, 3.0);
        for (FrameObject *o : {preview, thumbnail}) {
            o->set_visible(true);
            o->set_global_position(200, 200);
        }
        ScriptFixture::reset();
        set_value(c2, T, 1.0);
        tick();
        EXPECT_EQ(calls_of({"submenu"}), r.opens ? "submenu(objlist_tags)" : "");
        if (!r.opens)
            continue;
        EXPECT_EQ(string(ed(), C), "objlist_tags");
        EXPECT_EQ(value(ed2(), L), r.list);
        EXPECT_EQ(value(ed2(), B), 0.0);
        EXPECT_GT(value(ed(), H), 0.0);
        EXPECT_FALSE(visible(preview));
        const bool full = std::string(r.menu) == "objlist";
        EXPECT_EQ(visible(thumbnail), !full);
        EXPECT_EQ(frame_x(preview), full ? -5 : 200);
        EXPECT_EQ(frame_y(preview), full ? -116 : 200);
    }
}

// The chosen tags, newest button first, into the builder's table and the
// tag text; the submenu's own buttons and other buttons are left out.
TEST_F(EditorSearch, ThePadConfirmsTheChosenTagsToTheListBuilder)
{
    tag_button("t,a", 1);
    tag_button("t,b", 1);
    tag_button("t,c", 0);
    tag_button("return", 1);
    tag_button("cleartags", 1);
    tag_button("t,d", 1, "EditorObjectList_other");
    tag_button("t", 1); // no second field: the empty name
    FrameObject *c3 = data(TYPE_DATACONTROLSEDITOR3_363);
    const struct Row {
        double list, latch, tutorial;
        bool confirms;
    } rows[] = {
        {1, 0, 0, true},
        {0, 0, 0, false}, // opened over the full list: its buttons confirm
        {1, 1, 0, false},
        {1, 0, 1, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("list " + std::to_string(int(r.list)) + " latch " +
                     std::to_string(int(r.latch)) + " tutorial " +
                     std::to_string(int(r.tutorial)));
        menu("objlist_tags");
        set_value(ed(), H, 0.0);
        set_value(ed2(), L, r.list);
        set_value(ed2(), H, r.latch);
        set_value(ed4(), W, r.tutorial);
        set_string(ed4(), H, "old,");
        ScriptFixture::reset();
        set_value(c3, L, 1.0);
        tick();
        if (!r.confirms) {
            EXPECT_EQ(calls_of({"editor_objects_build", "closemenu", "changemenu"}), "");
            EXPECT_EQ(string(ed4(), H), "old,");
            continue;
        }
        EXPECT_EQ(calls_of({"editor_objects_build", "closemenu", "changemenu"}),
                  "editor_objects_build(nil,{,b,a});closemenu();changemenu(currobjlist_update)");
        EXPECT_EQ(string(ed4(), H), ",b,a,");
        EXPECT_EQ(value(ed(), H), 5.0);
    }
}

TEST_F(EditorSearch, NoChosenTagGivesAnEmptyTableAndAnEmptyTagText)
{
    tag_button("t,a", 0);
    set_string(ed4(), H, "a,");
    LuaObject::push_table_start();
    frame.start_loop(LOOP_OBJLIST_TAGS_GET, 1);
    LuaObject::push_table_end();
    frame.call_script("editor_objects_build");
    EXPECT_EQ(calls_of({"editor_objects_build"}), "editor_objects_build({})");
    EXPECT_EQ(string(ed4(), H), "");
}

} // namespace
