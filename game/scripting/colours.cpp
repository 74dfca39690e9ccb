// Written by hand: the script-callable functions that colour the level and
// the interface from the palette image, load palettes and colour pickers,
// give objects named effects and effect parameters, place the background
// images and the dim overlay, and move the room.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "quillog.h"
#include "shaderparams.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

// Pictures loaded by name keep black as their transparent colour.
const BaseColor OPAQUE_BLACK(0, 0, 0, 255);

// The overlay's blend alpha while it dims menus, and while it dims a
// tutorial.
constexpr uint8_t MENU_DIM = 197;
constexpr uint8_t TUTORIAL_DIM = 135;

// The palette colour of the cell that the scripts give for a colour role.
int role_colour(Frames *f, const char *role)
{
    // The role name has to be pushed before the call, as it is the script's argument. Every use
    // runs script code, so a colour needed for several types is best fetched once and kept.
    LuaObject::push_str(role);
    f->call_script("getuicolour");
    return returned_palette_colour(f);
}

template <class Act> void each_instance(Frames *f, int type, Act act)
{
    each_alive(
        f, type, [](FrameObject *) { return true; }, act);
}

// The colour is worked out by the caller once and captured by value, so all living instances of
// the type get the same tint.
void tint_all(Frames *f, int type, int colour)
{
    each_instance(f, type, [=](FrameObject *o) { o->set_blend_color(colour); });
}

// The living object a script's number names, or null.
FrameObject *named(double h)
{
    // An object that fails alive becomes null here, so the callers need only the one null test
    // before they touch it.
    FrameObject *obj = referred(h);
    return alive(obj) ? obj : nullptr;
}

int palette_at(Frames *f, double x, double y)
{
    return palette_colour(f, to_int(x), to_int(y));
}

// Selects, list by list, the instances of qualifier n that pass keep, as a
// starting event's conditions do before its for-each.
template <class Keep> void select_kept(QualifierList &group, Keep keep)
{
    // select_all comes first because narrow only cuts down a selection; without it, instances left
    // out by an earlier event would stay left out. What remains selected is what the following
    // for_each walks.
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        select_all(list);
        narrow(list, [&](FrameObject *o) { return alive(o) && keep(o); });
    }
}

} // namespace

// Repaints in one go whatever takes its colour from the palette: the frame background, borders,
// editor pieces, buttons, grid units and particles. Roles go through the script's getuicolour, the
// rest use fixed palette cells. Only instances alive at the call are tinted, so it has to run
// again after the palette changes.
void Frames::KS_setbackcolour_groups()
{
    each_alive_of(this, 4, [](FrameObject *o) { set_flag(o, 1, false); });
    BaseColor background;
    background.a = 255;
    // Colours are packed with red in the lowest byte: 0x102030 gives red 0x30, green 0x20 and blue
    // 0x10.
    const int back = role_colour(this, "background");
    background.r = uint8_t(back & 0xFF);
    background.g = uint8_t((back >> 8) & 0xFF);
    background.b = uint8_t((back >> 16) & 0xFF);
    set_background_color(background);
    tint_all(this, TYPE_EDGE_75, role_colour(this, "edge"));
    // Fetched once and shared by the three types in the loop, which therefore always match.
    const int menu = role_colour(this, "menu_background");
    for (int type : {TYPE_PAUSEMENUBACKGROUND_125, TYPE_GAMEBORDERCOVER_240,
                     TYPE_GAMEBORDERCOVER2_255})
        tint_all(this, type, menu);
    tint_all(this, TYPE_EDITORLEVELSIZEFRAME_330, role_colour(this, "edge"));
    const int size_counters = palette_colour(this, 2, 2);
    tint_all(this, TYPE_EDITORLEVELSIZEW_332, size_counters);
    tint_all(this, TYPE_EDITORLEVELSIZEH_333, size_counters);

    const int particles = role_colour(this, "backparticles");
    // The tint on the next line reaches only the effects alive now; the number kept in O stays
    // readable after that.
    set_value(last(this, TYPE_DATAGENERAL2_153), O, particles);
    tint_all(this, TYPE_BACKGROUNDEFFECT_179, particles);
    const int grid = palette_colour(this, 1, 2);
    tint_all(this, TYPE_GRIDHORIZONTAL_228, grid);
    tint_all(this, TYPE_GRIDVERTICAL_258, grid);

    // for_each calls the body once per selected instance and hands it over through the
    // foreach_instance member, not as an argument. The selection must therefore be made just
    // before.
    if (qualifiers[7].has_instances()) {
        select_kept(qualifiers[7], [](FrameObject *) { return true; });
        for_each(qualifiers[7], foreach_instance_editoruicolours,
                 &Frames::foreach_editoruicolours_32840_2_0);
    }

    // x and y are a cell of the palette image, column then row, not a place on the screen.
    const struct {
        int type, x, y;
    } fixed_tints[] = {
        {TYPE_EDITORBACKGROUND_196, 0, 4},  {TYPE_EDITORTILEPLACER_195, 2, 4},
        {TYPE_EDITORLEVELPLACER_84, 0, 3},  {TYPE_EDITORSTARTSELECTOR_207, 4, 2},
        {TYPE_EDITORMAPSELECTOR_341, 2, 4}, {TYPE_CONTINUEBOX_369, 3, 2},
    };
    for (const auto &t : fixed_tints)
        tint_all(this, t.type, palette_colour(this, t.x, t.y));

    // Only units whose A is 2 are walked, and only while the editor's O is 1. The body pushes the
    // unit's handle and a true flag and calls the script's updateunitcolour, so the script picks
    // the tint.
    if (last_value(this, TYPE_DATAEDITOR_194, O) == 1.0) {
        select_kept(qualifiers[0], [](FrameObject *o) { return value(o, A) == 2.0; });
        for_each(qualifiers[0], foreach_instance_gridunitcolours,
                 &Frames::foreach_gridunitcolours_32768_2_0);
    }

    ObjectList &particles_list = instances[TYPE_LEVELPARTICLE_224];
    select_all(particles_list);
    narrow(particles_list, alive);
    for_each(particles_list, foreach_instance_levelparticlecolour,
             &Frames::foreach_levelparticlecolour_224_2_0);
}

// Nothing is tinted here: the three channels, each 0 to 255, are left in J, K and L of the data
// object.
void Frames::KS_backcolour_groups()
{
    if (!group_play)
        return;
    const int c = palette_at(this, LuaObject::get_int(1), LuaObject::get_int(2));
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    set_value(sprite, J, c & 0xFF);
    set_value(sprite, K, (c >> 8) & 0xFF);
    set_value(sprite, L, (c >> 16) & 0xFF);
}

// Fills the same J, K and L as KS_backcolour, so the later of the two calls wins. Each channel is
// cut to a quarter and not rounded: 200 gives 50, 255 gives 63.75.
void Frames::KS_backcolour_dim_groups()
{
    if (!group_play)
        return;
    const int c = palette_at(this, LuaObject::get_int(1), LuaObject::get_int(2));
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    set_value(sprite, J, (c & 0xFF) * 0.25);
    set_value(sprite, K, ((c >> 8) & 0xFF) * 0.25);
    set_value(sprite, L, ((c >> 16) & 0xFF) * 0.25);
}

// Repaints from the cell text already in the object's J, the "x,y" form that KS_setcolour writes.
// The script passes only the object, so a new palette can be applied without knowing its cell.
void Frames::KS_updatelevelcolour_groups()
{
    if (FrameObject *obj = named(LuaObject::get_int(1)))
        obj->set_blend_color(cell_colour(this, string(obj, J)));
}

void Frames::KS_updatelevelcolours_groups()
{
    ObjectList &levels = instances[TYPE_LEVEL_85];
    select_all(levels);
    narrow(levels, alive);
    for_each(levels, foreach_instance_updatelevelcolours,
             &Frames::foreach_updatelevelcolours_85_2_0);
}

// Tints with a palette colour made darker by argument 4, taken off each channel alone; the
// object's stored colour text is left as it was.
void Frames::KS_setdepthcolour_groups()
{
    FrameObject *obj = named(LuaObject::get_int(1));
    if (obj == nullptr)
        return;
    const int c = palette_at(this, LuaObject::get_int(2), LuaObject::get_int(3));
    const double darker = LuaObject::get_int(4);
    int rgb = 0;
    for (int shift : {0, 8, 16}) {
        // The floor at 0 must come before the mask. With 60 to take off, 200 becomes 140 and 40
        // becomes 0; unclamped, -20 masked to a byte would turn into a bright 236.
        const double channel = std::max(0.0, ((c >> shift) & 0xFF) - darker);
        rgb |= (to_int(channel) & 0xFF) << shift;
    }
    obj->set_blend_color(rgb);
}

void Frames::KS_loadpalette_groups()
{
    const std::string folder = LuaObject::get_str(1);
    const std::string file = LuaObject::get_str(2);
    Active *colours = last<Active>(this, TYPE_DATACOLOURS_74);
    if (colours == nullptr)
        return;
    set_string(colours, B, folder);
    set_string(colours, A, file);
    std::string path;
    // Folder and file are joined with nothing between them, so the folder text has to end in its
    // own separator.
    if (!guarded_join("./", folder + file, path, "KS_loadpalette"))
        return;
    // The picture replaces the first frame of direction 0. Objects tinted earlier keep their old
    // colour until a colouring function runs on them again.
    colours->load(path, 0, 0, 0, 0, 0, 0, 0, OPAQUE_BLACK);
}

// Two results in this order: the file name from the text slot A, then the number from the value
// slot A. The slots share a letter but are separate stores.
void Frames::KS_getpalettedata_groups()
{
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    LuaObject::push_str_return(string(colours, A));
    LuaObject::push_int_return(value(colours, A));
}

// Cuts the last four characters without looking at them, which suits a dot and three letters:
// "autumn.png" gives "autumn". A name of four characters or fewer gives an empty text.
void Frames::KS_getpalettename_groups()
{
    const std::string &name = string(this, TYPE_DATACOLOURS_74, A);
    // The name without its extension.
    LuaObject::push_str_return(name.size() < 5 ? std::string()
                                               : name.substr(0, name.size() - 4));
}

void Frames::KS_loadcolourselector_groups()
{
    FrameObject *obj = named(LuaObject::get_int(1));
    if (obj == nullptr)
        return;
    std::string path;
    if (!guarded_join("./", LuaObject::get_str(2), path, "KS_loadcolourselector"))
        return;
    static_cast<Active *>(obj)->load(path, 0, 0, 0, 0, 0, 0, 0, OPAQUE_BLACK);
}

void Frames::KS_setshader_groups()
{
    FrameObject *obj = named(LuaObject::get_int(1));
    if (obj == nullptr)
        return;
    const std::string name = LuaObject::get_str(2);
    const struct {
        const char *name;
        int effect;
    } effects[] = {{"none", 0}, {"add", 32}, {"subtract", 20}, {"monochrome", 1}};
    // Names must match exactly; an unknown one leaves the current shader in place, and "none" is
    // the way to clear it.
    for (const auto &e : effects)
        if (name == e.name)
            obj->set_shader(e.effect);
}

void Frames::KS_setshadervar_groups()
{
    if (!group_play)
        return;
    FrameObject *obj = named(LuaObject::get_int(1));
    if (obj == nullptr)
        return;
    const std::string name = LuaObject::get_str(2);
    const double v = LuaObject::get_float(3);
    // The parameter set is made on first use and kept, so later calls add to or change the same
    // set.
    if (obj->shader_parameters == nullptr)
        obj->shader_parameters = ShaderParameters::create();
    obj->shader_parameters->set(name, v);
}

void Frames::KS_loadbackimage_groups()
{
    // Images already placed go only when the two texts differ; otherwise the new ones join them.
    // This happens before the list is looked at, so it holds for an empty or refused list too.
    if (string(this, TYPE_DATAGENERAL_1, B) != string(this, TYPE_DATAGENERAL_1, I))
        each_instance(this, TYPE_BACKGROUNDIMAGE_242,
                      [](FrameObject *o) { o->destroy(); });
    const std::string list = LuaObject::get_str(1);
    StringParser *parser = comma_parser(this);
    if (parser == nullptr)
        return;
    parser->set(list);
    // Elements count from 1. All names are checked before anything is stored, so one bad name
    // refuses the whole list and no loop starts.
    const int count = parser->get_count();
    // Each name becomes a file below the world's folder.
    for (int i = 1; i <= count; i++)
        if (!is_plain_relative_name(parser->get_element(i))) {
            quillog_repeat("KS_loadbackimage: image list refused", "KS_loadbackimage: refused the image list \"", list,
                         "\": not plain relative names");
            return;
        }
    // The list is stored before the loop is started with one pass per name.
    set_string(last(this, TYPE_DATAENDING_253), A, list);
    if (count > 0)
        start_loop(LOOP_LOADCUSTOMIMAGES, count);
}

// Adds the same amount to D and E, so their difference is kept: 10 and 20 moved by 5 become 15 and
// 25.
void Frames::KS_movebackimage_groups()
{
    const double offset = LuaObject::get_int(1);
    each_instance(this, TYPE_BACKGROUNDIMAGE_242, [=](FrameObject *o) {
        val(o, D) += offset;
        val(o, E) += offset;
    });
}

void Frames::KS_backimagepos_groups()
{
    // Both values take argument 1.
    const double position = LuaObject::get_int(1);
    each_instance(this, TYPE_BACKGROUNDIMAGE_242, [=](FrameObject *o) {
        val(o, D) = position;
        val(o, E) = position;
    });
}

namespace
{

// The steps a room move shares once the offset is stored.
void room_moved(Frames *f)
{
    // P and Q must already hold the new offset: the top-left marker and the script both get their
    // position from here.
    FrameObject *room = last(f, TYPE_DATAGENERAL2_153);
    const double p = value(room, P), q = value(room, Q);
    if (FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239)) {
        topleft->set_x(to_int(p));
        topleft->set_y(to_int(q));
    }
    // V is reset on the units before updatescreen runs, and the grid is adjusted only after the
    // script has returned.
    each_alive_of(f, 0, [](FrameObject *o) { set_value(o, V, 0.0); });
    LuaObject::push_int(p);
    LuaObject::push_int(q);
    f->call_script("updatescreen");
    f->start_loop(LOOP_ADJUSTGRID, 1);
}

} // namespace

void Frames::KS_setroomoffset_groups()
{
    if (!group_play)
        return;
    const double x = LuaObject::get_int(1), y = LuaObject::get_int(2);
    FrameObject *room = last(this, TYPE_DATAGENERAL2_153);
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    // The step is taken before P and Q are overwritten, or it would come out as 0. Moving from 100
    // to 124 leaves 24 in A.
    set_value(vars, A, x - value(room, P));
    set_value(vars, B, y - value(room, Q));
    set_value(room, P, x);
    set_value(room, Q, y);
    room_moved(this);
}

// The relative form of KS_setroomoffset: the arguments are the step itself, so 24 on a P of 100
// gives 124. Both leave the step in A and B and the total in P and Q.
void Frames::KS_scrollroom_groups()
{
    if (!group_play)
        return;
    const double dx = LuaObject::get_int(1), dy = LuaObject::get_int(2);
    FrameObject *room = last(this, TYPE_DATAGENERAL2_153);
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_value(vars, A, dx);
    set_value(vars, B, dy);
    set_value(room, P, value(room, P) + dx);
    set_value(room, Q, value(room, Q) + dy);
    room_moved(this);
}

void Frames::KS_setart_groups()
{
    if (!group_play)
        return;
    const int direction = to_int(LuaObject::get_int(1));
    const std::string text = LuaObject::get_str(2);
    each_instance(this, TYPE_SECRETART_287, [&](FrameObject *o) {
        o->set_direction(direction, true);
        set_string(o, A, text);
    });
}

namespace
{

void show_overlay(FrameObject *overlay, uint8_t alpha)
{
    overlay->set_visible(true);
    overlay->set_global_position(0, 0);
    overlay->set_alpha(alpha);
}

void hide_overlay(FrameObject *overlay)
{
    overlay->set_visible(false);
    // Puts back the menu strength, so a tutorial's lighter dim does not outlast the tutorial.
    overlay->set_alpha(MENU_DIM);
}

} // namespace

void Frames::KS_menubackground_groups()
{
    const int shown = LuaObject::get_bool(1);
    FrameObject *overlay = last(this, TYPE_PAUSEMENUBACKGROUND_125);
    if (overlay == nullptr)
        return;
    // Any value other than 0 or 1 leaves the overlay as it is.
    if (shown == 0)
        hide_overlay(overlay);
    if (shown == 1)
        show_overlay(overlay, MENU_DIM);
}

void Frames::KS_tutorialbackground_groups()
{
    // The thumbnails are raised first, so that when the overlay is shown its own move_front comes
    // after theirs.
    if (last_value(this, TYPE_DATAEDITOR4_352, W) == 1.0)
        each_instance(this, TYPE_EDITORTHUMBNAILACTIVE_321,
                      [](FrameObject *o) { o->move_front(); });
    const int shown = LuaObject::get_bool(1);
    FrameObject *overlay = last(this, TYPE_PAUSEMENUBACKGROUND_125);
    if (overlay == nullptr)
        return;
    if (shown == 0) {
        hide_overlay(overlay);
        set_value(overlay, A, 58.0);
        set_value(last(this, TYPE_DATAGENERAL5_348), O, LuaObject::get_int(2));
    }
    if (shown == 1) {
        show_overlay(overlay, MENU_DIM);
        overlay->move_front();
        set_value(last(this, TYPE_DATAGENERAL5_348), O, LuaObject::get_int(2));
        // Has to follow show_overlay, which has just set the alpha to 197; the tutorial's 135
        // replaces it.
        overlay->set_alpha(TUTORIAL_DIM);
        set_value(overlay, A, 120.0);
    }
}

// Writes only A, the slot that KS_tutorialbackground sets to 58 on hiding and 120 on showing;
// alpha and visibility are not touched here.
void Frames::KS_tutorialbackgroundfade_groups()
{
    set_value(last(this, TYPE_PAUSEMENUBACKGROUND_125), A, LuaObject::get_int(1));
}
