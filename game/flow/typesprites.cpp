// Written by hand: the sprite images of object types read from image files.
// Loop "restoredefaults" gives a type the default sprite of the game's or
// the world's sprite folder; the tile-change loops ("changes",
// "changetiles", "changetiles_lists", "ctile", "ctile_image") hand every
// type that the level file's "tiles" group names to the scripts and load
// the sprite that the level gives it.
//
// Sprite names come from scripts and from level files, which also arrive
// as downloads: every one is joined to its folder through the sprite
// folders' guard, and a refused name stops the loop that reads it, so it is
// logged once rather than once per direction.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/flow/levelfile.h"
#include "game/flow/spritefolders.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <algorithm>
#include <climits>
#include <string>

using namespace sheet;

namespace
{

// Qualifier lists: the level objects, and the level objects with the
// editor's markers, the only types a level may change.
constexpr int LEVEL_OBJECTS = 0;
constexpr int CHANGEABLE = 1;
constexpr int DIRECTIONS = 32;

// The three frame files of a sprite stem: stem + "_1.png" to "_3.png".
struct FrameFiles {
    std::string path[3];
};

// Joins the stem's three frame files to a folder root, each through the
// guard; false (logged) when any is refused.
bool frame_files(const std::string &root, const std::string &stem, FrameFiles &out,
                 const char *what)
{
    for (int k = 0; k < 3; k++)
        if (!guarded_join(root, stem + "_" + fast_itoa(k + 1) + ".png", out.path[k],
                          what))
            return false;
    return true;
}

// Frames 0, 1 and 2 of animation 0 in one direction, for every instance of
// the object's type: centred hotspot and action point, black transparent.
void load_frames(Active *obj, int direction, const std::string &f0, const std::string &f1,
                 const std::string &f2)
{
    const BaseColor black(0, 0, 0, 255);
    obj->load(f0, 0, direction, 0, Active::CENTRE, Active::CENTRE, Active::CENTRE,
              Active::CENTRE, black);
    obj->load(f1, 0, direction, 1, Active::CENTRE, Active::CENTRE, Active::CENTRE,
              Active::CENTRE, black);
    obj->load(f2, 0, direction, 2, Active::CENTRE, Active::CENTRE, Active::CENTRE,
              Active::CENTRE, black);
}

void load_frames(Active *obj, int direction, const FrameFiles &files)
{
    load_frames(obj, direction, files.path[0], files.path[1], files.path[2]);
}

void stop(Frames *f, FastLoop loop)
{
    f->fast_loops[loop].running = false;
}

INI *level_file(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}

std::string tiles_key(Frames *f, const std::string &key)
{
    INI *ini = level_file(f);
    return ini != nullptr ? ini->get_string("tiles", key) : std::string();
}

// The folder that DataEditor_194 string 9 names: "Sprites" is the game's,
// "Worlds\" + the current world + "\Sprites" the world's. Anything else
// names no sprite folder.
bool named_folder(Frames *f, const std::string &text, SpriteFolder &out)
{
    if (text == "Sprites") {
        out = SpriteFolder::SHARED;
        return true;
    }
    if (text == "Worlds\\" + string(f, TYPE_DATAGENERAL_1, B) + "\\Sprites") {
        out = SpriteFolder::WORLD;
        return true;
    }
    quillog_line("ctile_image: \"", text, "\" is no sprite folder");
    return false;
}

// The creator of a type that a level may change, by authored name; null
// (logged) for a name of no type and for a type outside the changeable
// ones, so that a level file cannot make data holders, menus or anything
// else that would outlive the pass.
ObjectCreator changeable_creator(const std::string &name)
{
    ObjectCreator create = get_object_creator(name);
    if (create == nullptr) {
        quillog_line("ctile: no object type is named \"", name, "\"");
        return nullptr;
    }
    const ObjectCreator *end = object_creators + OBJECT_CREATOR_COUNT;
    const ObjectCreator *at = std::find(object_creators, end, create);
    if (at == end || !in_qualifier(CHANGEABLE, int(at - object_creators) + 2)) {
        quillog_line("ctile: \"", name, "\" is not a level object type");
        return nullptr;
    }
    return create;
}

} // namespace

// ---- default sprites -----------------------------------------------------------

// One direction per pass, from the call's arguments: the object, the
// sprite's name and whether the game's folder (true) or the world's
// (false) holds it. Its own three frames, else its frame 1 three times,
// else direction 0's three frames.
void Frames::loop_restoredefaults_0()
{
    Active *obj = dynamic_cast<Active *>(object_by_handle(this, LuaObject::get_int(1)));
    if (obj == nullptr)
        return;
    const int flag = LuaObject::get_bool(3);
    if (flag != 0 && flag != 1)
        return;
    const std::string name = LuaObject::get_str(2);
    const int d = fast_loops[LOOP_RESTOREDEFAULTS].index;
    const std::string root = sprite_folder(
        this, flag == 1 ? SpriteFolder::SHARED : SpriteFolder::WORLD, "restoredefaults");
    FrameFiles own, first;
    if (root.empty() ||
        !frame_files(root, name + "_" + fast_itoa(d), own, "restoredefaults") ||
        !frame_files(root, name + "_0", first, "restoredefaults")) {
        stop(this, LOOP_RESTOREDEFAULTS);
        return;
    }
    if (File::file_exists(own.path[0])) {
        if (File::file_exists(own.path[2]))
            load_frames(obj, d, own);
        else
            load_frames(obj, d, own.path[0], own.path[0], own.path[0]);
    } else if (File::file_exists(first.path[0])) {
        load_frames(obj, d, first);
    }
}

// ---- tile changes ----------------------------------------------------------------

// One pass per level load: the icon images, then every changed type to the
// scripts, then the level objects that the scripts change (value A 2).
void Frames::loop_changes_0()
{
    FrameObject *editor = last(this, TYPE_DATAEDITOR_194);
    set_string(editor, I, "Worlds\\" + string(this, TYPE_DATAGENERAL_1, B) + "\\Sprites");
    // The icon loop loads into the marker type; the marker itself only
    // lives for this pass.
    FrameObject *marker = add_object(create_editorlevelnum_152(-4, -90), 0);
    const double marker_handle = handle(marker);
    set_value(last(this, TYPE_DATAVARS_55), A, marker_handle);
    const int icons = to_int(last_value(this, TYPE_DATAGENERAL2_153, U));
    if (icons > 0)
        start_loop(LOOP_ICONCHANGES, icons);
    if (FrameObject *left = object_by_handle(this, marker_handle))
        left->destroy();

    if (!tiles_key(this, "changed").empty()) {
        set_string(editor, G, tiles_key(this, "changed_short"));
        start_loop(LOOP_CHANGETILES, 1);
    }
    const std::string short_list = tiles_key(this, "changed_short");
    if (!short_list.empty()) {
        set_string(editor, G, short_list);
        if (StringParser *parser = comma_parser(this))
            parser->set(short_list);
    }
    if (!tiles_key(this, "changed").empty())
        call_script("handleobjectchanges");
    if (!tiles_key(this, "changed").empty()) {
        select_living(qualifiers[LEVEL_OBJECTS],
                      [](FrameObject *o) { return val(o, A) == 2.0; });
        for_each(qualifiers[LEVEL_OBJECTS], foreach_instance_changetiles,
                 &Frames::foreach_changetiles_32768_2_0);
    }
}

// The lists of changed names: "changed", then "changed2", "changed3", ... as
// many as "changed_count" says (at least one, at most the keys the group
// holds).
void Frames::loop_changetiles_0()
{
    INI *ini = level_file(this);
    const int claimed =
        ini != nullptr ? ini->get_value_int("tiles", "changed_count", 0) : 0;
    start_loop(LOOP_CHANGETILES_LISTS,
               std::max(1, entry_count(ini, "tiles", claimed, INT_MAX, "changed_count")));
}

// List n into the comma parser, then one "ctile" pass per name. An empty
// list key leaves the previous list in the parser, walked again.
void Frames::loop_changetiles_lists_0()
{
    const int n = fast_loops[LOOP_CHANGETILES_LISTS].index;
    StringParser *parser = comma_parser(this);
    if (parser == nullptr)
        return;
    const std::string list =
        tiles_key(this, n == 0 ? "changed" : "changed" + fast_itoa(n + 1));
    if (!list.empty())
        parser->set(list);
    const int names = parser->get_count();
    if (names >= 1)
        start_loop(LOOP_CTILE, names);
}

// One changed name: a temporary object of the type, its sprite loaded into
// the type, the object handed to the scripts and destroyed again.
void Frames::loop_ctile_0()
{
    StringParser *parser = comma_parser(this);
    if (parser == nullptr)
        return;
    const std::string name = parser->get_element(fast_loops[LOOP_CTILE].index + 1);
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, A, name);
    ObjectCreator create = changeable_creator(name);
    if (create == nullptr)
        return;
    // The scripts may point DataVars_55 A elsewhere (KS_changesprite does):
    // the object made here is the one handled and destroyed.
    const double temp = handle(add_object(create(53, -53), 0));
    set_value(vars, A, temp);
    if (qualifier_by_handle(this, CHANGEABLE, temp) != nullptr) {
        // The name's own sprite decides, so a type without one does not
        // keep the types after it from theirs.
        std::string &sprite = string_to_write(last(this, TYPE_DATAEDITOR_194), H);
        sprite = tiles_key(this, name + "_image");
        if (!sprite.empty())
            start_loop(LOOP_CTILE_IMAGE, DIRECTIONS);
    }
    if (qualifier_by_handle(this, CHANGEABLE, temp) != nullptr) {
        LuaObject::push_int(temp);
        call_script("addchange");
    }
    // Straight away, without a disappearing animation: nothing of the
    // pass may stay behind in the level.
    if (FrameObject *obj = object_by_handle(this, temp))
        obj->FrameObject::destroy();
}

// Direction d of the request's type: the sprite DataEditor_194 string 8 from
// the folder string 9 names, its language variant first when the language
// is not "en".
void Frames::loop_ctile_image_0()
{
    const int d = fast_loops[LOOP_CTILE_IMAGE].index;
    FrameObject *done = last(this, TYPE_DATAEDITOR2_241);
    set_value(done, I, 0.0);
    Active *obj = dynamic_cast<Active *>(
        qualifier_by_handle(this, CHANGEABLE, last_value(this, TYPE_DATAVARS_55, A)));
    if (obj == nullptr)
        return;
    FrameObject *editor = last(this, TYPE_DATAEDITOR_194);
    SpriteFolder folder;
    if (!named_folder(this, string(editor, I), folder)) {
        stop(this, LOOP_CTILE_IMAGE);
        return;
    }
    const std::string root = sprite_folder(this, folder, "ctile_image");
    const std::string stem = string(editor, H) + "_" + fast_itoa(d);
    FrameFiles plain;
    if (root.empty() || !frame_files(root, stem, plain, "ctile_image")) {
        stop(this, LOOP_CTILE_IMAGE);
        return;
    }
    bool loaded = false;
    const std::string &language = string(this, TYPE_DATAGENERAL_1, H);
    if (language != "en") {
        // root ends in a backslash: the language folder sits beside it.
        FrameFiles translated;
        if (!is_plain_relative_name(language)) {
            if (d == 0)
                quillog_line("ctile_image: no language folder for \"", language, "\"");
        } else if (frame_files(root.substr(0, root.size() - 1) + "_" + language + "\\",
                               stem, translated, "ctile_image") &&
                   File::file_exists(translated.path[0])) {
            load_frames(obj, d, translated);
            loaded = true;
        }
    }
    if (!loaded && File::file_exists(plain.path[0])) {
        load_frames(obj, d, plain);
        loaded = true;
    }
    if (loaded)
        set_value(done, I, 1.0);
}
