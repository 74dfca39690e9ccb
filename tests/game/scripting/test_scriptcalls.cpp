// The script-callable functions from the scripts' side: their registration
// in order, the group each runs, the one call frame (argument readers,
// results, nesting, errors) and KS_loop with the loop table behind it.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "objects/luaext.h"
#include "objects/text.h"

extern "C" {
#include <lua.h>
}

#include <boost/unordered_map.hpp>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The registration order, rows 1 to 185.
const char *const registration_order =
    "getsublayer savelist particles delete getobjbuttonid hotbar_empty getprint "
    "thumbnail_updatecolour channelvolume playmusic "
    "setroomoffset resetlist playsound_freq setcolour closevision end done_single "
    "updatevision loop gamepadprofilename_string "
    "findfile findfixed creditsletter keydown getpagecount loadtilemap resetlog "
    "getpalettedata stopsound restart "
    "sound musicstate sublayer updatelevelcolour currobjlist_back pickedtile read "
    "deletesave_group playsound_full cleandecors "
    "allisdone deletesave_item removecounter setcolourfromstring mousedown profilefound "
    "update filelist leveldata log "
    "getunits clearthumbnail_withowner massdir hack_removecredit specialcreate "
    "buttonletterclear setshadervar win getpalettename debug "
    "visible_thumbnail backcolour_dim credits findunit_fixed tutorialbackground getfixed "
    "findpaths removequickbar setsublayer loadsprite "
    "setpagemenu create intro updateobjlistname_byname getglobalstr emptycreate "
    "restoredefaults setshader gamepadbuttonid disablebuttons "
    "specialvisible_string specialremove menuselector_hack removeblockeffect playsound "
    "playsound_musicvolume getversion scrollroom addquickbar finddecor "
    "letter loadcolourselector updateobjlistname_hack clearborders setupvision end_single "
    "thumbnail_loadimage savepath movetileplacer effectcreate "
    "cleanremove editormarker levelconversion setbackcolour setupvision_single "
    "changesprite letterclear updatelevelcolours findpath_id backcolour "
    "hack_movecredit updatebuttonicon currobjlist_backdel alert particles_for_unit store "
    "gpad_raw_to_string particle gateeffect findspecial "
    "clearthumbnails cleanspecialremove hotbar_lock animframe creditsletterclear "
    "backimagepos levelrotation tutorialbackgroundfade pickobject findgates "
    "loadpalette setfile thumbnail_tofront_hack defaultcolour menubackground "
    "staticparticle gpad_profile_string_to_raw getbutton setart showtileplacer "
    "mouse findunit_editor specialvisible enabletextinput thumbnail savelevel "
    "defaultsprite setobjlisttopleft visible disablebutton "
    "thumbnail_updatesprite movebackimage unfinished findsprite buttonclicked dirlist "
    "getbuttongroup removebutton debugmode addtolist "
    "initagain getlevelcount letterhide gpad_profile_raw_to_string parsestring "
    "updatevisionpos setdepthcolour loadbackimage gpad_string_to_raw clearcontrolicons "
    "positioncurrobjselector bonus gamepadprofilename remove buttonicon findlevelunit "
    "setbuttongrid playsound_channel random keyid "
    "savelog gettextwidth getlistlevel resetobjectpos cursorvisible";

// The loop table's names in the order they are inserted.
const char *const loop_names =
    "showlevelintro handconvlevels enterlevel savelastslot mark_levelwin "
    "flower_petallayers csetup_keys_editor createselectionrect_y hotbar_updatequeuecheck "
    "checksaveslot sliderright copytile_eraser hotbar_updatequeue load_hotbar_default "
    "editorz mapcompletecheck editorx editory ctile_image ks_parsestring "
    "currobjlist_oldtile objlist_tags_get restoredefaults editor_drawline "
    "hotbar_updateslot_custom win removelevelnum_hack changelevelsize save spawnparticles "
    "restartnow storeleveltree handlefullsave default_keyboard default_gamepad_editor "
    "levelsize_delete defaultpad_editor_n grid gettimestamp adjustgrid loadl "
    "newlevel_init mods name unlockworlds flower_petals copylevel "
    "editor_objectgrid_dragend loadp gateeffect spritereturn levelname "
    "erase_custom_single addlevelpackmods sliderleft gridy gridx mark_levelwin_proper "
    "erase closeobjectsettings erase_converts ending_done_particle returntomap "
    "csetup_input savetheme resetobjectpos checkvictorytexthide particles handlemods "
    "loadtheme_init new currobjlist_click palettepreview getlevelslot clearselection "
    "backtolevellist dirlist undo update bordercover csetup_keys x backtoplaylevels "
    "setmusicpath removeicons mapachievementcheck transition clear_editor newplayback "
    "changedopairs editor_clearmap handleconvertedlevels filltest changes "
    "setlevelsizecounters hotbar_updatetile load scrollarea loadpath playlevel "
    "levelconversion_single clear keys_editor_n updatefloodfill setupglobalmods "
    "tuvo_map_hardcoded resetcontrolindicators startplayback storeleveltree_id fixpos "
    "esc_clean funnyupdate recreaterect clear_hotbar tempsave testlevel infinityparts "
    "basicworlddata emptytile loadimages buttonpress default_gamepad loadgame hidetitle "
    "editor_objectgrid_check clearedges win_single hotbar_pickselected disablebuttons "
    "erase_custom_single_slot luasetup loadlevel enter_objectedit "
    "currobjlist_removalcheck erase_converts_custom getcopyname defaultpad_editor "
    "changetiles_lists idle esc_check returntoeditor levelintro loadeditor mapclearcheck "
    "hideobjects returntolevellist mods_levelpack changetiles ending_done_subblob "
    "handleconvlevels erase_custom changepadinput changepalette cmdline removecredits "
    "showtitle opensaveslot swapeditor erase_saveslot_custom logcheck loadspecials ctile "
    "createselection levelnumber savebackimages givename editor_drawrect_x "
    "editor_drawrect_y changepalette_hotbar settings_particle blobsy roomsize "
    "loadcustomimages fullsave updateobjdir esc_list iconchanges hideicons testforsearch "
    "endingflowers controlsetup y setkey updatecursor savehotbar checkcreditend "
    "customparent loadhotbar loadtheme levelsubtitle filelist loadtileset "
    "createselectionrect_x name2 entergetmenu hotbar_updateslot";

// Splits on runs of whitespace, so in the two lists above a line's closing space inside the quotes
// is what parts its last name from the first one of the next line. Without it two names would fuse
// into one, which the tests notice through the expected sizes of 185 and 196.
std::vector<std::string> split(const char *text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

using Group = void (Frames::*)();
using LoopTable = boost::unordered_map<std::string, DynamicLoop>;

// What the test stands in for one group with; every other group runs.
Group stand_in_group = nullptr;
// The bodies can capture a test's locals by reference, so they must not run after that test has
// returned; TearDown empties them together with the group pointers.
std::function<void(Frames *)> stand_in;
Group stand_in2_group = nullptr;
std::function<void(Frames *)> stand_in2;
// When set, every group is recorded and none runs.
std::vector<Group> *groups_seen = nullptr;

bool hook(Frames *frame, Group group)
{
    if (groups_seen != nullptr) {
        groups_seen->push_back(group);
        return true;
    }
    if (group == stand_in_group) {
        stand_in(frame);
        return true;
    }
    if (group == stand_in2_group) {
        stand_in2(frame);
        return true;
    }
    return false;
}

// Lua helpers: describe(...) gives "count: kind value ..." of the values,
// as the fixture's script_describe writes them.
const char *const helpers = "describe = script_describe\n";

// Base of the tests in this file. It initialises the frame so that the functions are registered,
// routes groups through the hook, and gives tests two ways in: returns() for what a chunk hands
// back and probe() for replacing a loop's body. What a test changes through these is undone in
// TearDown, because the Lua globals and the hook's variables outlive a single test.
class ScriptCalls : public SceneTest
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    SavedGroups saved_groups;
    std::vector<std::pair<DynamicLoop *, void (*)(void *)>> swapped;

    void SetUp() override
    {
        // The base set-up comes first because the frame used on the next lines belongs to it.
        SceneTest::SetUp();
        // Registers the functions on the process's first initialisation.
        frame.on_frame_1_init();
        group_hook = hook;
        scripts.run(helpers);
    }
    void TearDown() override
    {
        // The saved pointers lead into the frame's loop table, so the bodies are put back before
        // the base class tears the scene down.
        for (auto &s : swapped)
            s.first->callback = s.second;
        group_hook = nullptr;
        groups_seen = nullptr;
        stand_in_group = stand_in2_group = nullptr;
        stand_in = stand_in2 = nullptr;
        // Clears the globals that the chunks of these tests define, so a later test cannot pick up
        // an old function under the same name. The hook is already off at this point.
        scripts.run("describe = nil; inner = nil; outer = nil; after_error = nil");
        SceneTest::TearDown();
    }

    // The description of what a chunk returns.
    std::string returns(const std::string &code)
    {
        // The chunk has to return its answer as its first value, usually the string made by
        // describe(). That value is read back through the same result reader the game uses after
        // calling a script.
        scripts.run(code);
        return LuaObject::get_str_return(1);
    }
    // The frame holds the table as an untyped pointer, so the cast is only right while LoopTable
    // names exactly the type the table was created with. A different key, value or hash type would
    // compile and then misread memory.
    LoopTable &table() { return *static_cast<LoopTable *>(frame.loops); }
    // Makes the loop's table entry call probe instead of its body; the
    // running flag and index stay the loop's own.
    DynamicLoop &probe(const std::string &name, void (*probe)(void *))
    {
        // at() throws for a name that is not in the table, so a misspelt loop fails the test,
        // where operator[] would quietly add an empty entry.
        DynamicLoop &loop = table().at(name);
        // The old body is saved before it is overwritten. Keeping the entry's address is sound
        // because this map does not move its elements when it grows.
        swapped.push_back({&loop, loop.callback});
        loop.callback = probe;
        return loop;
    }
};

// ---- registration --------------------------------------------------------

TEST_F(ScriptCalls, TheFunctionsAreRegisteredInOrderAsTheirEntryPoints)
{
    const std::vector<std::string> names = split(registration_order);
    // These are assertions and not expectations because the loop below indexes both the names and
    // the rows up to 185.
    ASSERT_EQ(names.size(), 185u);
    ASSERT_EQ(SCRIPT_FUNCTION_COUNT, 185);
    lua_State *L = global_state;
    for (int i = 0; i < 185; i++) {
        const std::string global = "KS_" + names[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + global);
        EXPECT_EQ(script_function_rows[i].name, global);
        lua_getglobal(L, global.c_str());
        EXPECT_TRUE(lua_iscfunction(L, -1));
        // Comparing the function pointers shows that the global is the row's own entry point and
        // not merely some native function, which the check before it would accept.
        EXPECT_EQ(lua_tocfunction(L, -1), script_function_rows[i].entry);
        // Takes off the value pushed by lua_getglobal, so the shared stack is as high after 185
        // rows as before them.
        lua_pop(L, 1);
    }
}

TEST_F(ScriptCalls, EachFunctionRunsItsOwnGroupAndFourRunAnothersGroup)
{
    const std::vector<std::string> names = split(registration_order);
    std::vector<Group> seen;
    groups_seen = &seen;
    // One chunk calls all the functions in registration order without arguments. That works
    // because the hook reports each group as handled before it can read an argument, so position i
    // in seen belongs to names[i].
    std::string calls;
    for (const std::string &n : names)
        calls += "KS_" + n + "()\n";
    scripts.run(calls);
    // The pointer refers to a local vector, and while it is set no group runs at all, so recording
    // is switched off as soon as the calls are made.
    groups_seen = nullptr;
    ASSERT_EQ(seen.size(), 185u);
    EXPECT_EQ(scripts.dialog_count(), 0);
    // Finds the group recorded for a function by its place in the name list. An unknown name is
    // reported as a failure and gives a null group, which then fails the comparison too.
    auto of = [&](const std::string &name) {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == name)
                return seen[i];
        ADD_FAILURE() << name;
        return Group(nullptr);
    };
    EXPECT_TRUE(of("create") == &Frames::KS_specialcreate_groups);
    EXPECT_TRUE(of("effectcreate") == &Frames::KS_specialcreate_groups);
    EXPECT_TRUE(of("specialcreate") == &Frames::KS_specialcreate_groups);
    EXPECT_TRUE(of("gpad_string_to_raw") == &Frames::KS_gamepadbuttonid_groups);
    EXPECT_TRUE(of("gamepadbuttonid") == &Frames::KS_gamepadbuttonid_groups);
    EXPECT_TRUE(of("gamepadprofilename") == &Frames::KS_gpad_profile_raw_to_string_groups);
    // The four that pass through a member of the frame, and a few others.
    EXPECT_TRUE(of("getsublayer") == &Frames::KS_getsublayer_groups);
    EXPECT_TRUE(of("getunits") == &Frames::KS_getunits_groups);
    EXPECT_TRUE(of("cleanremove") == &Frames::KS_cleanremove_groups);
    EXPECT_TRUE(of("thumbnail_updatesprite") == &Frames::KS_thumbnail_updatesprite_groups);
    EXPECT_TRUE(of("loop") == &Frames::KS_loop_groups);
    EXPECT_TRUE(of("update") == &Frames::KS_update_groups);
    EXPECT_TRUE(of("cursorvisible") == &Frames::KS_cursorvisible_groups);
    // Apart from those four, no two functions share a group.
    int distinct = 0;
    // Counts a group only where it first appears. The three create functions share one group,
    // which takes two off the total, and each of the two gamepad pairs takes off one more: 185 - 2
    // - 1 - 1 = 181.
    for (size_t i = 0; i < seen.size(); i++) {
        bool first = true;
        for (size_t j = 0; j < i; j++)
            if (seen[j] == seen[i])
                first = false;
        distinct += first;
    }
    EXPECT_EQ(distinct, 181);
}

// ---- argument readers ----------------------------------------------------

enum Reader { GET_INT, GET_FLOAT, GET_INT_FORCE, GET_BOOL, GET_STR };

TEST_F(ScriptCalls, TheReadersConvertEachKindOfArgumentOrRaiseItsError)
{
    Reader reader = GET_INT;
    stand_in_group = &Frames::KS_getprint_groups;
    stand_in = [&](Frames *) {
        switch (reader) {
        case GET_INT:
            // The number goes back through push_int_return whatever the reader, and that call
            // picks the Lua kind by value: 3.0 arrives as integer 3 and 3.5 as float 3.5. A kind
            // in the expected text therefore tells about the value read, not about the reader's
            // name.
            LuaObject::push_int_return(LuaObject::get_int(1));
            break;
        case GET_FLOAT:
            LuaObject::push_int_return(LuaObject::get_float(1));
            break;
        case GET_INT_FORCE:
            LuaObject::push_int_return(LuaObject::get_int_force(1));
            break;
        case GET_BOOL:
            LuaObject::push_int_return(LuaObject::get_bool(1));
            break;
        case GET_STR:
            LuaObject::push_str_return(LuaObject::get_str(1));
            break;
        }
    };
    const std::string number_error = "bad argument #1 to 'KS_getprint' (number expected, got ";
    const std::string string_error = "bad argument #1 to 'KS_getprint' (string expected, got ";
    // Each row gives the Lua source of one argument and what the readers make of it. For 3.5,
    // get_int keeps the fraction, get_int_force cuts it to 3 and get_bool gives 0. An empty source
    // makes a call with no argument, which the errors call "no value" and not "nil".
    struct Case {
        const char *arg;
        std::string get_int, get_int_force, get_bool, get_str;
    } cases[] = {
        {"3", "integer 3", "integer 3", "integer 3", "string 3"},
        {"3.0", "integer 3", "integer 3", "integer 3", "string 3.0"},
        {"3.5", "float 3.5", "integer 3", "integer 0", "string 3.5"},
        {"-2.7", "float -2.7", "integer -2", "integer 0", "string -2.7"},
        {"2", "integer 2", "integer 2", "integer 2", "string 2"},
        {"'12'", "integer 12", "integer 12", "integer 12", "string 12"},
        {"'0.5'", "float 0.5", "integer 0", "integer 0", "string 0.5"},
        {"'x'", number_error + "string)", number_error + "string)", "integer 0", "string x"},
        {"true", number_error + "boolean)", number_error + "boolean)", "integer 1", "string 1"},
        {"false", number_error + "boolean)", number_error + "boolean)", "integer 0",
         "string 0"},
        {"nil", number_error + "nil)", number_error + "nil)", "integer 0",
         string_error + "nil)"},
        {"", number_error + "no value)", number_error + "no value)", "integer 0",
         string_error + "no value)"},
        {"{}", number_error + "table)", number_error + "table)", "integer 0",
         string_error + "table)"},
        {"1e300", "float 1e+300", "integer 2147483647", "integer 0", "string 1e+300"},
    };
    for (const Case &c : cases) {
        // GET_FLOAT is checked against the get_int column, since the two readers are expected to
        // agree on each argument, fractions and errors included.
        const std::pair<Reader, std::string> reads[] = {{GET_INT, c.get_int},
                                                        {GET_FLOAT, c.get_int},
                                                        {GET_INT_FORCE, c.get_int_force},
                                                        {GET_BOOL, c.get_bool},
                                                        {GET_STR, c.get_str}};
        for (const auto &[r, want] : reads) {
            SCOPED_TRACE(std::string("argument ") + c.arg + ", reader " + std::to_string(r));
            reader = r;
            // The argument's source is pasted between the brackets of the call. On success sub(3)
            // drops the leading "1:" of the description; on an error gsub removes the position up
            // to the first colon and space. The brackets around gsub keep its second result, the
            // number of replacements, from being returned as well.
            const std::string got = returns(std::string(R"(
local ok, v = pcall(function() local r = KS_getprint()") + c.arg + R"() return r end)
if ok then return describe(v):sub(3) end
return (v:gsub('^.-: ', ''))
)");
            EXPECT_EQ(got, want);
        }
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// ---- results ---------------------------------------------------------------

TEST_F(ScriptCalls, QueuedResultsReachTheScriptWithTheirKindsAndTables)
{
    std::function<void()> queue;
    stand_in_group = &Frames::KS_getprint_groups;
    stand_in = [&](Frames *) { queue(); };
    // Each row pairs the pushes a group makes with the description the script should see. The
    // number before the colon is the count of results, so "0:" is a call that returned nothing,
    // which differs from "1:nil nil". The string row gives its lengths explicitly because a plain
    // literal would end at the zero byte.
    struct Case {
        std::function<void()> queue;
        std::string want;
    } cases[] = {
        {[] {}, "0:"},
        {[] { LuaObject::push_int_return(4.0); }, "1:integer 4"},
        {[] { LuaObject::push_int_return(0.5); }, "1:float 0.5"},
        {[] { LuaObject::push_int_return(-7); }, "1:integer -7"},
        {[] { LuaObject::push_str_return(std::string("a\0b", 3)); },
         std::string("1:string a\0b", 12)},
        {[] { LuaObject::push_bool_return(5); }, "1:boolean true"},
        {[] { LuaObject::push_bool_return(0); }, "1:boolean false"},
        {[] { LuaObject::push_nil_return(); }, "1:nil nil"},
        {[] {
             // Two pushes make two separate results, in the order they were queued.
             LuaObject::push_bool_return(1);
             LuaObject::push_bool_return(0);
         },
         "2:boolean true boolean false"},
        {[] {
             // Values pushed between start and end become elements of one table and not results of
             // their own, so these two strings count as a single result.
             LuaObject::push_return_table_start();
             LuaObject::push_str_return("x");
             LuaObject::push_str_return("y");
             LuaObject::push_return_table_end();
         },
         "1:{string x,string y}"},
        {[] {
             // A table closed right after it is opened still reaches the script as an empty table
             // and counts as one result.
             LuaObject::push_return_table_start();
             LuaObject::push_return_table_end();
         },
         "1:{}"},
        {[] {
             // Tables nest: the inner pair closes around 2 alone, then 3 goes into the outer
             // table, and "end" is a plain result again. That leaves three results: 1, the table
             // {{2},3} and the string.
             LuaObject::push_int_return(1);
             LuaObject::push_return_table_start();
             LuaObject::push_return_table_start();
             LuaObject::push_int_return(2);
             LuaObject::push_return_table_end();
             LuaObject::push_int_return(3);
             LuaObject::push_return_table_end();
             LuaObject::push_str_return("end");
         },
         "3:integer 1 {{integer 2},integer 3} string end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        queue = c.queue;
        EXPECT_EQ(returns("return describe(KS_getprint())"), c.want);
    }
    // A script that keeps only the first of two results sees it.
    queue = [] {
        LuaObject::push_bool_return(1);
        LuaObject::push_bool_return(0);
    };
    EXPECT_EQ(returns("local first = KS_getprint() return describe(first)"), "1:boolean true");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// ---- nesting ---------------------------------------------------------------

TEST_F(ScriptCalls, CallsNestThroughScriptsAndEachLevelKeepsItsArgumentsAndResults)
{
    std::vector<std::string> seen;
    // Outer group: reads its two arguments, calls the script global
    // "inner", which calls the inner function, then reads everything again.
    stand_in_group = &Frames::KS_getprint_groups;
    // The body keeps a result queued across the nested call. "before" is pushed first, then
    // "inner" is called and makes its own results, and the later reads of argument 2 and the final
    // push must still belong to this call. Mixing up the frames would lose "before" or read the
    // inner call's argument.
    stand_in = [&](Frames *) {
        seen.push_back("outer depth " + std::to_string(LuaObject::get_func_depth()) +
                       " args " + std::to_string(LuaObject::get_param_count()));
        const std::string first = LuaObject::get_str(1);
        LuaObject::push_str_return("before");
        // push_str supplies an argument for the script function about to be called, whereas
        // push_str_return queues a result for the script that called this group. Both are pending
        // here at once and must stay apart.
        LuaObject::push_str(first);
        LuaObject::call_func("inner");
        const std::string nested = LuaObject::get_str_return(1);
        seen.push_back("outer after, args " + std::to_string(LuaObject::get_param_count()) +
                       " ret " + std::to_string(LuaObject::get_ret_count()));
        LuaObject::push_str_return(LuaObject::get_str(2) + "/" + first + "/" + nested);
    };
    stand_in2_group = &Frames::KS_alert_groups;
    stand_in2 = [&](Frames *) {
        seen.push_back("inner depth " + std::to_string(LuaObject::get_func_depth()) +
                       " args " + std::to_string(LuaObject::get_param_count()));
        LuaObject::push_str_return("inner:" + LuaObject::get_str(1));
    };
    // inner returns a second value, 'extra', which is why the outer group counts two results after
    // its call although it reads only one. The third argument given to KS_getprint is read by
    // nobody but still counts in "args 3".
    scripts.run(R"(
function inner(s) local r = KS_alert(s .. '!') return r, 'extra' end
function outer(a, b) return describe(KS_getprint(a, b, 'unused')), 'second' end
)");
    // The sheet calls the script, which calls in, and so on down.
    LuaObject::push_str("A");
    LuaObject::push_int(7);
    LuaObject::call_func("outer");
    // Stops here if the call went wrong, since the reads below need both results. In the first of
    // them "7/A/inner:A!" joins argument 2, argument 1 and the nested result, so one string shows
    // that all three survived the nesting.
    ASSERT_EQ(LuaObject::get_ret_count(), 2) << "the outer call's results";
    EXPECT_EQ(LuaObject::get_str_return(1),
              "2:string before string 7/A/inner:A!");
    EXPECT_EQ(LuaObject::get_str_return(2), "second");
    // The depth rises by one for each native call still open: 1 in the outer group and 2 in the
    // inner one. The check after it wants 0 again once both have returned.
    EXPECT_EQ(seen, (std::vector<std::string>{"outer depth 1 args 3", "inner depth 2 args 1",
                                              "outer after, args 3 ret 2"}));
    EXPECT_EQ(LuaObject::get_func_depth(), 0);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// The scripts get no coroutine library, but Lua hands every native
// function the thread it runs on: the readers read that thread's stack and
// the results go there.
TEST_F(ScriptCalls, ACallOnAnotherThreadReadsItsOwnArgumentsAndGetsItsResults)
{
    stand_in_group = &Frames::KS_getprint_groups;
    stand_in = [](Frames *) {
        LuaObject::push_str_return(LuaObject::get_str(1) + LuaObject::get_str(2));
        LuaObject::push_int_return(LuaObject::get_param_count());
    };
    lua_State *L = global_state;
    // lua_newthread leaves each thread on this stack, and that reference keeps it from being
    // collected while the test uses it. The old height is kept so that both can be dropped
    // together at the end.
    const int top = lua_gettop(L);
    lua_State *thread = lua_newthread(L);
    lua_getglobal(thread, "KS_getprint");
    lua_pushstring(thread, "x");
    lua_pushstring(thread, "y");
    // The 2 is the number of arguments lying above the function on the new thread. LUA_OK means
    // the call ran to its end without yielding, and its results are then all that is left on that
    // thread's stack.
    ASSERT_EQ(lua_resume(thread, L, 2), LUA_OK);
    ASSERT_EQ(lua_gettop(thread), 2);
    EXPECT_STREQ(lua_tostring(thread, 1), "xy");
    EXPECT_EQ(lua_tointeger(thread, 2), 2);
    EXPECT_EQ(LuaObject::lua_state, L) << "the readers are the caller's again";

    // An argument error ends that thread's call only.
    stand_in = [](Frames *) { LuaObject::push_int_return(LuaObject::get_int(1)); };
    // A fresh thread is used for the failing call, since a thread that ends in an error cannot be
    // resumed as if nothing had happened.
    lua_State *second = lua_newthread(L);
    lua_getglobal(second, "KS_getprint");
    lua_pushstring(second, "no");
    EXPECT_EQ(lua_resume(second, L, 1), LUA_ERRRUN);
    // After a failed resume the error message is on top of the failed thread's own stack, not on
    // the main one.
    EXPECT_NE(std::string(lua_tostring(second, -1)).find("number expected, got string"),
              std::string::npos)
        << lua_tostring(second, -1);
    EXPECT_EQ(LuaObject::lua_state, L);
    EXPECT_EQ(LuaObject::get_func_depth(), 0);
    lua_settop(L, top);
}

// ---- argument errors -------------------------------------------------------

int unwound = 0;
// Counts destructor runs, which makes it visible whether an error raised inside a reader unwinds
// the C++ frames it passes through. A plain jump out of the group would leave the count at 0.
struct Held {
    ~Held() { unwound++; }
};

// The group queues a result and then fails while reading argument 2, which is the string 'two'.
// The test follows what that stops: the rest of the group, the rest of the script, and the queued
// result, which must not turn up in the next native call.
TEST_F(ScriptCalls, AnArgumentErrorEndsTheGroupAndTheScriptAndLeavesTheNextCallClean)
{
    bool ran_past = false;
    unwound = 0;
    stand_in_group = &Frames::KS_getprint_groups;
    stand_in = [&](Frames *) {
        Held held;
        LuaObject::push_str_return("queued before the error");
        LuaObject::get_int(2);
        ran_past = true;
    };
    stand_in2_group = &Frames::KS_alert_groups;
    stand_in2 = [](Frames *) { LuaObject::push_str_return("clean"); };
    scripts.run(R"(
after_error = false
function outer() KS_getprint(1, 'two') after_error = true end
)");
    const int depth = LuaObject::get_func_depth();
    // The dialog is announced before the script runs, and its text is then also looked up in the
    // fixture's dialog record.
    expect_dialog("bad argument #2 to 'KS_getprint' (number expected, got string)");
    frame.call_script("outer");
    EXPECT_FALSE(ran_past) << "no later action of the group";
    EXPECT_EQ(unwound, 1) << "the group's own frames are unwound";
    EXPECT_EQ(scripts.dialog_count(), 1);
    EXPECT_NE(read_whole_file(scripts.dialogs)
                  .find("bad argument #2 to 'KS_getprint' (number expected, got string)"),
              std::string::npos)
        << read_whole_file(scripts.dialogs);
    EXPECT_EQ(LuaObject::get_ret_count(), 0);
    EXPECT_EQ(LuaObject::get_func_depth(), depth);
    // Exactly two values must come back. A string left over from the failed call would show up as
    // an additional result of KS_alert, and after_error would be true had the script gone on past
    // the error.
    EXPECT_EQ(returns("return describe(after_error, KS_alert())"),
              "2:boolean false string clean");
}

// ---- KS_loop ---------------------------------------------------------------

// A probe for a loop's body: records the pass's index and what it reads of
// the call that started the loop; may stop the loop or nest.
struct Pass {
    // The state is static because a loop's body is a plain function pointer and cannot carry
    // captures. One set is shared by all loops probed with body(), so a test that probes a second
    // loop with it gets both loops' passes in seen.
    static std::vector<std::string> seen;
    static DynamicLoop *loop;
    static int stop_at_pass;
    static std::function<void()> during;
    static void body(void *)
    {
        seen.push_back(std::to_string(*loop->index));
        // The pass has already been recorded here, so passes count from 1: a value of 3 stops the
        // loop in the pass with index 2. The default 0 matches no pass and lets the loop run to
        // its count.
        if (int(seen.size()) == stop_at_pass)
            *loop->running = false;
        if (during) {
            // The action is taken out and cleared before it is run, because it may start the same
            // loop again. Otherwise the nested pass would run it once more and the nesting would
            // not end.
            auto d = during;
            during = nullptr;
            d();
        }
    }
};
std::vector<std::string> Pass::seen;
DynamicLoop *Pass::loop = nullptr;
int Pass::stop_at_pass = 0;
std::function<void()> Pass::during;

// Adds a probed "update" loop to the script tests. Pass::body stands in for that loop's real body,
// so the tests see the indexes of its passes without the game work the body would do.
class KsLoop : public ScriptCalls
{
protected:
    DynamicLoop *update = nullptr;
    void SetUp() override
    {
        // The base set-up has to come first: the loop table belongs to the frame, and probe()
        // looks the entry up in it.
        ScriptCalls::SetUp();
        update = &probe("update", Pass::body);
        Pass::loop = update;
        Pass::seen.clear();
        Pass::stop_at_pass = 0;
        Pass::during = nullptr;
    }
    void TearDown() override
    {
        // The action may hold a pointer to this test object, so it is dropped before the object
        // goes away.
        Pass::during = nullptr;
        ScriptCalls::TearDown();
    }
    // Runs one chunk and gives back the indexes of the passes it caused. The loop's flag and index
    // are first set to false and -9, values that a started loop does not leave after running to
    // its count, so later checks on them show what this call wrote.
    std::vector<std::string> run(const std::string &call)
    {
        Pass::seen.clear();
        *update->running = false;
        *update->index = -9;
        scripts.run(call);
        return Pass::seen;
    }
    using Seen = std::vector<std::string>;
};

TEST_F(KsLoop, TheTableHoldsEveryLoopByItsNameWithItsOwnState)
{
    const std::vector<std::string> names = split(loop_names);
    ASSERT_EQ(names.size(), 196u);
    ASSERT_EQ(table().size(), 196u);
    // The place in the name list is also the loop's number in the frame's state array: the entry
    // for names[i] must point at the flag and index of fast_loops[i]. The inner loop compares each
    // body with the earlier ones, so two names cannot lead to the same body.
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(table().count(names[i]), 1u);
        const DynamicLoop &loop = table().at(names[i]);
        EXPECT_EQ(loop.running, &frame.fast_loops[i].running);
        EXPECT_EQ(loop.index, &frame.fast_loops[i].index);
        for (size_t j = 0; j < i; j++)
            EXPECT_NE(table().at(names[j]).callback, loop.callback);
    }
    EXPECT_EQ(table().at("undo").callback, &Frames::loop_wrapper_undo_0);
    EXPECT_EQ(table().at("ks_parsestring").callback, &Frames::loop_wrapper_ks_parsestring_0);
    EXPECT_EQ(table().at("hotbar_updateslot").callback, &Frames::loop_wrapper_hotbar_updateslot_0);
}

TEST_F(KsLoop, ANameInAnyCaseRunsItsLoopTheGivenNumberOfTimes)
{
    frame.group_play = 0;
    EXPECT_EQ(run("KS_loop('UPDATE', 1)"), Seen{"0"}) << "whatever the play flag";
    // A loop that runs out its count keeps its running flag set, and its index ends at the count,
    // one past the last pass. Only a body that clears the flag leaves it false.
    EXPECT_TRUE(*update->running);
    EXPECT_EQ(*update->index, 1);
    // The count is cut to a whole number, so 2.9 gives two passes, and the next line shows that a
    // numeric string is accepted as well.
    EXPECT_EQ(run("KS_loop('UpDate', 2.9)"), (Seen{"0", "1"}));
    EXPECT_EQ(*update->index, 2);
    EXPECT_EQ(run("KS_loop('update', '3')"), (Seen{"0", "1", "2"}));
    EXPECT_EQ(returns("return describe(KS_loop('update', 1))"), "0:") << "no result";
    // Counts that give no pass: zero, a negative, not-a-number, values beyond a 32-bit integer on
    // both sides, and infinity. The huge ones are not held at the largest integer, as
    // get_int_force does with 1e300. The loop is still marked as running and its index is reset to
    // 0.
    for (const char *count : {"0", "-3", "0/0", "1e10", "-1e10", "1/0"}) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(run(std::string("KS_loop('update', ") + count + ")").empty());
        EXPECT_TRUE(*update->running);
        EXPECT_EQ(*update->index, 0);
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(KsLoop, ABodyThatStopsItsLoopEndsTheRunAtThatPass)
{
    // Stopping in the first pass leaves the index at 0: once the flag is cleared the index is not
    // advanced. In the second run the stop comes in the third pass and the index stays at 2.
    Pass::stop_at_pass = 1;
    EXPECT_EQ(run("KS_loop('update', 5)"), Seen{"0"});
    EXPECT_FALSE(*update->running);
    EXPECT_EQ(*update->index, 0);
    Pass::stop_at_pass = 3;
    EXPECT_EQ(run("KS_loop('update', 5)"), (Seen{"0", "1", "2"}));
    EXPECT_EQ(*update->index, 2);
}

TEST_F(KsLoop, AnUnknownNameDoesNothingAndReadsNoCount)
{
    log.clear();
    // 'many' is no number, so reading it as the count would raise an error and pcall would give
    // false. The single true shows that the name is looked up first and the count left alone when
    // there is no such loop.
    EXPECT_EQ(returns("return describe(pcall(KS_loop, 'nosuchloop', 'many'))"),
              "1:boolean true");
    // Only ASCII capitals are lowered: with a non-ASCII capital no entry
    // matches.
    EXPECT_EQ(returns("return describe(pcall(KS_loop, 'UPDAT\xC3\x89', 1))"), "1:boolean true");
    // Names must match in full apart from case, so a trailing space is enough to miss the entry.
    // run() cleared the flag beforehand, and finding it still false shows that the loop was not
    // even marked.
    EXPECT_TRUE(run("KS_loop('update ', 1)").empty());
    EXPECT_FALSE(*update->running);
    EXPECT_FALSE(log.contains("nosuchloop") || log.contains("UPDAT")) << log.text();
    EXPECT_EQ(scripts.dialog_count(), 0);
    // Without a loop table not even the name is read.
    void *saved = frame.loops;
    // The call on the next line passes no name at all, so any attempt to read one would raise an
    // error. The table is put back straight away because the frame still needs it.
    frame.loops = nullptr;
    EXPECT_EQ(returns("return describe(pcall(KS_loop))"), "1:boolean true");
    frame.loops = saved;
}

TEST_F(KsLoop, ABadCountRaisesTheErrorAfterTheLoopIsMarkedRunning)
{
    // The index is set to 4 so that a reset to 0 would be noticed. The order pinned here is to
    // mark the loop as running, then read the count, then reset the index; a bad count therefore
    // leaves the flag set and the old index in place.
    DynamicLoop &undo = probe("undo", Pass::body);
    *undo.running = false;
    *undo.index = 4;
    Pass::seen.clear();
    EXPECT_EQ(returns("local ok, e = pcall(function() KS_loop('undo', 'lots') end) "
                      "return (e:gsub('^.-: ', ''))"),
              "bad argument #2 to 'KS_loop' (number expected, got string)");
    EXPECT_TRUE(*undo.running);
    EXPECT_EQ(*undo.index, 4) << "the error comes before the index is reset";
    EXPECT_TRUE(Pass::seen.empty());
    // Unprotected, the script ends with the "Lua error" dialog.
    expect_dialog("bad argument #2 to 'KS_loop'");
    // Here the count is absent and not merely of the wrong type; it raises an error for the same
    // argument.
    scripts.run("KS_loop('undo')");
    EXPECT_EQ(scripts.dialog_count(), 1);
    EXPECT_NE(read_whole_file(scripts.dialogs).find("bad argument #2 to 'KS_loop'"),
              std::string::npos);
}

TEST_F(KsLoop, LoopsNestAndANestedStartOfTheSameLoopMovesTheOuterRun)
{
    // A pass of the outer run calls a script that starts the same loop.
    Pass::during = [this] { scripts.run("KS_loop('update', 1)"); };
    // The outer run records 0, then its action starts the loop again, which resets the index,
    // records 0 and leaves 1. Back in the outer run the index advances to 2, which is recorded,
    // and then to 3, where the count ends it. Both runs share one index, so the outer one makes
    // two passes and not three.
    EXPECT_EQ(run("KS_loop('update', 3)"), (Seen{"0", "0", "2"}))
        << "the inner run leaves the index at 1, the outer goes on from there";
    EXPECT_EQ(*update->index, 3);

    // Another loop inside: its body reads the arguments of the call that
    // started it, the inner KS_loop.
    std::vector<std::string> inner;
    // A lambda converts to the plain function pointer that probe() takes only if it captures
    // nothing, so the local vector is reached through a static pointer. It is set again on the
    // next line because a static is initialised only once.
    static std::vector<std::string> *inner_seen;
    inner_seen = &inner;
    probe("undo", [](void *) {
        inner_seen->push_back(LuaObject::get_str(1) + "#" + LuaObject::get_str(2));
    });
    Pass::during = [this] { scripts.run("KS_loop('Undo', 2)"); };
    EXPECT_EQ(run("KS_loop('update', 2)"), (Seen{"0", "1"}));
    // The body sees the name as the script wrote it, 'Undo', so lowering it for the lookup does
    // not change the argument. Had the body read the frame of the outer call, this would be
    // "update#2".
    EXPECT_EQ(inner, (std::vector<std::string>{"Undo#2", "Undo#2"}));
    EXPECT_TRUE(frame.fast_loops[LOOP_UNDO].running);
    EXPECT_EQ(frame.fast_loops[LOOP_UNDO].index, 2);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(ScriptCalls, TheSheetStartsALoopByItsNumberWithTheSameRule)
{
    // Both loops start from a cleared flag and an index of 5, so the values found afterwards must
    // have been written by start_loop. With a count of 0 or -2 it marks the loop and resets the
    // index just as KS_loop does.
    frame.fast_loops[LOOP_UPDATE] = LoopState{false, 5};
    frame.start_loop(LOOP_UPDATE, 0);
    EXPECT_TRUE(frame.fast_loops[LOOP_UPDATE].running);
    EXPECT_EQ(frame.fast_loops[LOOP_UPDATE].index, 0);
    frame.fast_loops[LOOP_MODS] = LoopState{false, 5};
    frame.start_loop(LOOP_MODS, -2);
    EXPECT_TRUE(frame.fast_loops[LOOP_MODS].running);
    EXPECT_EQ(frame.fast_loops[LOOP_MODS].index, 0);
}

// ---- typed results of real functions ----------------------------------------

TEST_F(ScriptCalls, LoopVersionAndRandomGiveTypedResults)
{
    group_hook = nullptr;
    Text *version = static_cast<Text *>(frame.instances[TYPE_VERSIONSTRING_129].back);
    ASSERT_NE(version, nullptr);
    version->set_string("v1.2");
    EXPECT_EQ(returns("return describe(KS_getversion())"), "1:string v1.2");
    EXPECT_EQ(returns("return describe(KS_random(3, 3))"), "1:integer 3");
    // Both bounds are cut towards zero, so -2.9 and -2 are the same bound and -2 is the only
    // possible result. Rounding down would have allowed -3 too.
    EXPECT_EQ(returns("return describe(KS_random(-2.9, -2))"), "1:integer -2");
    // Bounds of 1.9 and 4.2 become 1 and 4, both included. With 400 draws over four values, each
    // end is practically certain to turn up, so the lowest and highest seen can be compared
    // exactly. The starting values 99 and -99 lie outside the range and are replaced by the first
    // draw.
    EXPECT_EQ(returns(R"(
local low, high = 99, -99
for i = 1, 400 do
    local r = KS_random(1.9, 4.2)
    if math.type(r) ~= 'integer' then return 'not an integer' end
    low, high = math.min(low, r), math.max(high, r)
end
return low .. '-' .. high
)"),
              "1-4");
    EXPECT_EQ(returns("return describe(KS_loop('nosuchloop', 1))"), "0:");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

} // namespace

// ---- long texts in the log -------------------------------------------------

// Each way a script's text reaches the log, with a megabyte of it: the line
// is cut at the log's bound, at a whole character, with the mark.
TEST_F(ScriptCalls, AScriptsLongTextIsCutInTheLog)
{
    const std::string mark = "... (cut)";
    const std::string euro = "\xe2\x82\xac";
    // The bound is 4,000 bytes and one more character would end at 4,002, so the cut must fall at
    // 3,999 to avoid splitting it.
    std::string euros;  // 1,333 three-byte characters: 3,999 bytes
    for (int i = 0; i < 1333; i++)
        euros += euro;
    const std::string no_type = "KS_specialcreate: no object type is named \"";
    // The expected lines add up to the bound before the mark. For the print of many values that is
    // 3,000 + 1 tab + 999 = 4,000; for the error, the 11 characters of "Lua error: " leave 3,989
    // for the message. A null dialog means that no error dialog is announced for that row.
    struct Case {
        const char *name;
        const char *code;  // a chunk; "call:" names a global to call instead
        std::string logged;
        const char *dialog;
    } cases[] = {
        {"a print", "print(string.rep('p', 1000000))", std::string(4000, 'p') + mark, nullptr},
        {"a print of many values", "print(string.rep('q', 3000), string.rep('r', 1000000))",
         std::string(3000, 'q') + "\t" + std::string(999, 'r') + mark, nullptr},
        {"a print of a character across the bound",
         "print(string.rep('\\226\\130\\172', 400000))", euros + mark, nullptr},
        // A value whose tostring fails leaves no part of the line, and the
        // next line is whole.
        {"a print whose tostring fails",
         "pcall(print, string.rep('a', 3000), setmetatable({}, {__tostring = function() "
         "error('x') end})) print(string.rep('b', 3000))",
         std::string(3000, 'b'), nullptr},
        {"the error of a global the game calls",
         "call:hostile_long_error", "Lua error: " + std::string(4000 - 11, 'e') + mark,
         "eeeeeeee"},
        {"a name a call of the game's logs", "KS_specialcreate(string.rep('k', 1000000))",
         no_type + std::string(4000 - no_type.size(), 'k') + mark, nullptr},
    };
    // Level 0 keeps Lua from putting the chunk's position in front of the message, so the logged
    // text after "Lua error: " is nothing but the letter e.
    scripts.run("function hostile_long_error() error(string.rep('e', 1000000), 0) end");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log for each row, so the comparison below covers only what this row's code
        // wrote.
        log.clear();
        if (c.dialog != nullptr)
            expect_dialog(c.dialog);
        // The first five characters only mark the row; what follows them is the name of the
        // global, which is called the way the game calls a script and not as a chunk.
        if (std::strncmp(c.code, "call:", 5) == 0)
            frame.call_script(c.code + 5);
        else
            scripts.run(c.code);
        // The fixture's own line for the chunk's file is no script's.
        std::string logged = log.text();
        // Only a line at the very start is removed, up to and including its newline. Rows that
        // call a global leave the text as it is if no such line is there.
        if (logged.compare(0, 10, "fopen nx: ") == 0)
            logged.erase(0, logged.find('\n') + 1);
        // The extra 1 is the newline that ends the line. The size is compared on its own, and the
        // text by a plain truth check, so a failure reports two numbers and not thousands of
        // repeated letters.
        EXPECT_EQ(logged.size(), c.logged.size() + 1);
        EXPECT_TRUE(logged == c.logged + "\n");
    }
    scripts.run("hostile_long_error = nil");
}
