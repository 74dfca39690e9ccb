// The name entry in the game's own frame: "givename" opens the real text
// input with the scripts' title and rules over the menu "name"; typed text
// and Return, or Escape, end it through SDL events, and the ending events
// clean the text through the scripts or put everything back.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "objects/editext.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "objects/tuvo/tuvo_worker.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

// The fixture's menu functions also set the current menu, as the game's
// scripts do; the title names the purpose and the cleaning upper-cases.
const char *NAME_SCRIPTS = R"(
local function note(call) script_calls[#script_calls + 1] = call end
function getnamegivingtitle(p)
    note('getnamegivingtitle(' .. tostring(p) .. ')')
    -- A level code has 9 characters.
    return 'Title ' .. tostring(p), p == 12 and 'maxlen9' or 'maxlen8'
end
function sanitizetext(text, p)
    note('sanitizetext(' .. tostring(text) .. ',' .. tostring(p) .. ')')
    return string.upper(text)
end
function submenu(name)
    note('submenu(' .. name .. ')')
    kesh.newObject(editor_holder).strings[3] = name
end
function closemenu()
    note('closemenu()')
    kesh.newObject(editor_holder).strings[3] = 'level'
end
function changemenu(name)
    note('changemenu(' .. name .. ')')
    kesh.newObject(editor_holder).strings[3] = name
end
)";

class NameEntry : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(NAME_SCRIPTS);
        holder_in_scripts();
        menu("level");
        ScriptFixture::reset();
    }
    EditObject *box() { return last<EditObject>(&frame, TYPE_EDITORNAMING_87); }
    void open(double purpose, const char *start)
    {
        set_value(ed(), D, purpose);
        box()->set_text(start);
        frame.start_loop(LOOP_GIVENAME, 1);
    }
};

TEST_F(NameEntry, TheDialogOpensWithTheScriptsTitleAndRulesFromTheNamingBox)
{
    open(3, "abc");
    EXPECT_EQ(calls_of({"getnamegivingtitle", "submenu"}),
              "getnamegivingtitle(3);submenu(name)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR3_323), H), "maxlen8");
    EXPECT_EQ(box()->get_text(), "") << "the box is emptied";
    EXPECT_EQ(string(ed(), C), "name");
    tick();
    EXPECT_TRUE(show_text_input);
    EXPECT_EQ(text_input_title, "Title 3");
    EXPECT_EQ(input_text, "abc") << "the naming box's text to start from";
    push_text("defghijk");
    tick();
    EXPECT_EQ(input_text, "abcdefgh") << "the purpose's rules hold";
    ScriptFixture::reset();
    press_key(SDLK_RETURN);
    EXPECT_EQ(calls_of({"sanitizetext", "closemenu"}), "sanitizetext(abcdefgh,3);closemenu()");
    EXPECT_EQ(string(ed(), A), "") << "emptied once applied";
    EXPECT_EQ(value(ed(), C), 0.0);
    EXPECT_FALSE(cursor()->flags & VISIBLE);
    EXPECT_EQ(value(ed(), H), 8.0) << "a lock of 10, two ticks counted off";
}

// Each ending by purpose and by where the dialog came from.
TEST_F(NameEntry, EachEndingPutsTheEditorWhereItsPurposeBelongs)
{
    const struct Row {
        double purpose;
        const char *from; // string 9 of the third editor holder
        double mode;      // of the game: 4 the title and its menus, 5 the editor
        int key;
        bool editor_on;
        double lock; // as the ending's tick leaves it
        const char *calls;
        const char *text = "x"; // typed
    } rows[] = {
        {3, "", 5, SDLK_ESCAPE, true, 4, "closemenu()"},
        {12, "editor_start", 5, SDLK_ESCAPE, true, 4, "closemenu()"},
        {12, "", 4, SDLK_ESCAPE, false, 5, "closemenu()"},
        {15, "", 4, SDLK_ESCAPE, false, 5, "closemenu()"},
        {3, "", 5, SDLK_RETURN, true, 9,
         "sanitizetext(x,3);closemenu();changemenu(themeload_confirm_newlevel)"},
        {12, "editor_start", 5, SDLK_RETURN, true, 99,
         "sanitizetext(ABCD-1234,12);closemenu()", "ABCD-1234"},
        {12, "", 4, SDLK_RETURN, false, 100, "sanitizetext(ABCD-1234,12);closemenu()",
         "ABCD-1234"},
        // What is no level code ends in the failure menu at once.
        {12, "editor_start", 5, SDLK_RETURN, true, 4,
         "sanitizetext(x,12);closemenu();changemenu(playlevels_get_fail)"},
        {12, "", 4, SDLK_RETURN, false, 5,
         "sanitizetext(x,12);closemenu();changemenu(playlevels_get_fail)"},
        {15, "", 4, SDLK_RETURN, false, 5, "sanitizetext(x,15);closemenu();changemenu(level)"},
    };
    set_value(data(TYPE_DATAGENERAL5_348), Z, 100.0);
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(int(r.purpose)) + " " + r.from + " " +
                     (r.key == SDLK_RETURN ? "confirmed" : "cancelled"));
        frame.group_editor = true;
        set_value(data(TYPE_DATAGENERAL_1), C, r.mode);
        frame.group_title = r.mode == 4.0; // the main menu switched the editor on
        set_value(ed(), H, 0.0);
        set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
        set_string(data(TYPE_DATAEDITOR3_323), J, r.from);
        open(r.purpose, "");
        tick();
        push_text(r.text);
        tick();
        ScriptFixture::reset();
        push_key(r.key, true);
        tick();
        push_key(r.key, false);
        EXPECT_EQ(calls_of({"sanitizetext", "closemenu", "changemenu"}), r.calls);
        EXPECT_EQ(frame.group_editor != 0, r.editor_on);
        if (r.mode == 5.0) {
            EXPECT_EQ(value(ed(), H), r.lock);
        } else {
            // The title's menus count the same lock down in their own ticks.
            EXPECT_LE(value(ed(), H), r.lock);
            EXPECT_GE(value(ed(), H), r.lock - 3);
        }
        EXPECT_EQ(box()->get_text(), "");
        tick();
    }
    frame.group_editor = true;
    frame.group_title = false;
    set_value(data(TYPE_DATAGENERAL_1), C, 5.0);
    // The codes' downloads, queued for a service none names.
    tuvo_stop_worker(10.0);
    tuvo_discard_commands();
}

} // namespace
