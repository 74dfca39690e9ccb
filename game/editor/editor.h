// Written by hand: what the editor's hand-written bodies share: its state
// holders by role, the current menu, the editor sounds, the grid's
// geometry and the tool table the scripts' tool bar is told about.
#ifndef WUVOLO_SHEET_EDITOR_H
#define WUVOLO_SHEET_EDITOR_H

#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "game/spine/levelwalk.h"
#include "media.h"
#include "objects/luaext.h"
#include "run.h"

#include <string>

class TileMap;

namespace sheet
{

constexpr int KEY_LCTRL = 0x400000E0, KEY_LSHIFT = 0x400000E1;
constexpr int LEVEL_OBJECTS = 0;

constexpr const char *TOOL_TABLE[] = {"tool_normal",        "tool_line",   "tool_rectangle",
                                      "tool_fillrectangle", "tool_select", "tool_fill",
                                      "tool_erase"};

inline FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}
inline FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
inline FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
inline FrameObject *editor3(Frames *f)
{
    return last(f, TYPE_DATAEDITOR3_323);
}
inline FrameObject *editor4(Frames *f)
{
    return last(f, TYPE_DATAEDITOR4_352);
}
inline FrameObject *cursor(Frames *f)
{
    return last(f, TYPE_EDITORTILEPLACER_195);
}
inline FrameObject *placer(Frames *f)
{
    return last(f, TYPE_EDITORLEVELPLACER_84);
}
inline FrameObject *controls(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR_343);
}
inline FrameObject *controls2(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR2_344);
}

inline const std::string &menu(Frames *f)
{
    return string(editor(f), C);
}
inline bool in_editor_menu(Frames *f)
{
    return f->group_editor && menu(f) == "editor";
}
inline bool tutorial(Frames *f)
{
    return value(editor4(f), W) != 0.0;
}

inline int volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

// word followed by random(k) + 1 from the shared generator, then suffix.
inline void play_variant(Frames *f, const char *word, unsigned k, const char *suffix = "")
{
    const unsigned n = (cross_random() * k) >> 15;
    media.play_name(word + std::to_string(n + 1) + suffix, -1, volume(f), 0, 0, 0);
}

// Some living EditorEditorbutton_206 of the name was clicked this tick.
inline bool button_pressed(Frames *f, const char *name)
{
    bool pressed = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        pressed = pressed || (alive(b) && has_alterables(b) && str(b, A) == name &&
                              val(b, O) == 1.0);
    });
    return pressed;
}


inline void show(FrameObject *o)
{
    o->set_visible(true);
}
inline void hide(FrameObject *o)
{
    o->set_visible(false);
}
inline void destroy(FrameObject *o)
{
    o->destroy();
}
inline bool visible(const FrameObject *o)
{
    return (o->flags & VISIBLE) != 0;
}

// The events' division: by zero gives 0.
inline double divide(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}

struct Grid {
    double tlx = 0, tly = 0, cell = 0, zoom = 0, width = 0, height = 0;
    double size() const { return cell * zoom; }
};

inline Grid grid(Frames *f)
{
    Grid g;
    if (FrameObject *tl = last(f, TYPE_GAMETOPLEFT_239)) {
        g.tlx = frame_x(tl);
        g.tly = frame_y(tl);
    }
    FrameObject *gen = general(f);
    g.cell = value(gen, J);
    g.width = value(gen, K);
    g.height = value(gen, M);
    g.zoom = last_value(f, TYPE_DATASPRITE_252, C);
    return g;
}

// Centre of a cell of the zoomed grid.
inline int zoomed_centre(double origin, double cell_index, const Grid &g)
{
    return to_int(origin + cell_index * g.cell * g.zoom + g.cell * 0.5 * g.zoom);
}

// A handle that names a living object of the level-object family.
inline FrameObject *level_object(Frames *f, double h)
{
    return qualifier_by_handle(f, LEVEL_OBJECTS, h);
}

inline void push_tool_table()
{
    LuaObject::push_table_start();
    for (const char *t : TOOL_TABLE)
        LuaObject::push_str(t);
    LuaObject::push_table_end();
}

// The tool becomes tool and the scripts' tool bar is told.
inline void select_tool(Frames *f, double tool)
{
    set_value(editor2(f), N, tool);
    push_tool_table();
    LuaObject::push_int(tool + 1.0);
    f->call_script("makeselection");
}

// Whether the last run of loop "handlefullsave" wrote the level's data
// file and map; false when it was refused or a write failed.
bool last_full_save_ok();
// The language key that tells the player how the last full save went: saved,
// not saved, or saved as a new level because another game had saved this
// one since this game read it.
const char *full_save_notice();
// Forgets what the maps read and written were (a new frame's start).
void forget_known_maps();
// Gives the open level a free slot of the world (its file names, the
// world's counter); false when the scripts gave none.
bool take_level_slot(Frames *f);
// Whether the last "copylevel" made the copy's three files.
bool last_copy_ok();

// Marks the map file of a level opened as damaged (it did not read whole),
// so the next save first keeps its bytes beside it; false forgets it.
void note_damaged_map(const std::string &path, bool damaged);
// The level whose map at path was refused as too large: no save writes
// over it while it is open; a map read whole or damaged clears the mark.
void note_refused_map(const std::string &path);

// Shows the text of a key of the language file as a timed message, detail
// standing for its "$1".
void tell_player(Frames *f, const char *key, const std::string &detail = std::string());
// The same once the canvas shows, for a notice about a level just opened or
// a change made in a menu over it: the editor's layout, its info line's
// clear and a menu's backdrop would leave the timed messages, whose 100
// ticks run out, unseen.
void tell_player_on_canvas(const char *key, const std::string &detail = std::string());
void tell_player_due(Frames *f);
// Once an undo global is stopped by the script budget (and so skipped
// until the next level load), the player is told undo is off and the log
// says which; once more after each level load that stops one again.
void tell_if_undo_stopped(Frames *f);
// Each global the script budget stopped since the last tick: the player is
// told what stopped and what is off now, in the language file's words.
void tell_stopped_scripts(Frames *f);
// The stop of the global was told where it was met (as the whole-level
// move's is): the general words are not shown over it.
void note_stop_told(const std::string &global);

// A whole-level move the script budget stopped part-way: the scripts take
// it back, the log says so and the player is told.
void put_move_back(Frames *f);

// Ctrl+Z and Ctrl+S pressed while long work goes on (a fill or an undo
// spread over ticks) act after it, in the order pressed, as keys pressed
// during a long load do: keep_waiting_key keeps one ('z' or 's'),
// waiting_key is the first still waiting (0: none), take_waiting_key takes
// it as it acts, and forget_waiting_keys drops them (the canvas left).
void keep_waiting_key(char key);
char waiting_key();
void take_waiting_key();
void forget_waiting_keys();

// The open level's name and ids are forgotten as it is left, so a level
// opened next whose file lacks them saves none of the other's.
void forget_level_texts(Frames *f);

// Gives the tile map the three layers of a level: those it lacks are added
// empty, of layer 0's size, or of a new level's 26 by 20 cells when it has
// none.
void complete_level_map(TileMap *map);

} // namespace sheet

#endif
