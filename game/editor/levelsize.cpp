// Written by hand: the level size menu. Two counters hold the level's inner
// size; a miniature of 8 pixels a cell, border included, follows them each
// tick; "setlevelsizecounters" fills them from a "width,height" text with
// the border, "changelevelsize" resizes the three tile layers (keeping the
// top-left cells) and lays the room out again, "levelsize_delete" removes
// the miniature.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sheet;

namespace
{

constexpr double CELL = 8.0;
// A size a script asks for stays within the debug build's largest level.
constexpr double MIN_K = 5.0, MAX_K = 70.0, MIN_M = 3.0, MAX_M = 40.0;

const char WIDTH[] = "levelw";
const char HEIGHT[] = "levelh";

// The living instances of a type, newest first, that pass test.
template <class Test> std::vector<FrameObject *> living(Frames *f, int type, Test test)
{
    std::vector<FrameObject *> out;
    each_alive(f, type, test, [&](FrameObject *o) { out.push_back(o); });
    return out;
}

std::vector<FrameObject *> counters(Frames *f, const char *name)
{
    return living(f, TYPE_EDITORCOUNTER_331,
                  [name](FrameObject *o) { return str(o, A) == name; });
}

std::vector<FrameObject *> size_frames(Frames *f)
{
    return living(f, TYPE_EDITORLEVELSIZEFRAME_330, [](FrameObject *) { return true; });
}

bool in_size_menu(Frames *f)
{
    return f->group_editor && string(f, TYPE_DATAEDITOR_194, C) == "levelsize";
}

// The miniature's side along one counter, border included.
double side(FrameObject *counter)
{
    return (val(counter, A) + 2.0) * CELL;
}

// Each edge of the kind (and, from 0, the side) given, with the j-th size
// frame and counter, counted from the newest and wrapping around.
template <class Act>
void each_edge(Frames *f, int type, double which, const char *counter_name, Act act)
{
    if (!in_size_menu(f))
        return;
    const std::vector<FrameObject *> c = counters(f, counter_name),
                                     frames = size_frames(f);
    if (c.empty() || frames.empty())
        return;
    const std::vector<FrameObject *> edges = living(
        f, type, [which](FrameObject *o) { return which < 0.0 || val(o, A) == which; });
    for (size_t j = 0; j < edges.size(); j++)
        act(static_cast<Active *>(edges[j]), frames[j % frames.size()], c[j % c.size()]);
}

double element(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return fast_atof(text.data(), text.data() + text.size());
}

void set_counters(Frames *f, const char *name, int n)
{
    StringParser *parser = comma_parser(f);
    if (parser == nullptr)
        return;
    const double v = element(parser, n) - 2.0;
    for (FrameObject *c : counters(f, name))
        val(c, A) = v;
}

// Within low to high; NaN reads as low.
double bounded(double v, double low, double high)
{
    return v >= low ? std::min(v, high) : low;
}

// K or M from the first counter of its kind, when there is one, and kept
// within the bounds either way.
void take_size(Frames *f, const char *name, Letter letter, double low, double high)
{
    FrameObject *gen = last(f, TYPE_DATAGENERAL_1);
    const std::vector<FrameObject *> c = counters(f, name);
    const double v = c.empty() ? value(gen, letter) : val(c.front(), A) + 2.0;
    set_value(gen, letter, bounded(v, low, high));
}

} // namespace

void Frames::event_func_2399()
{
    each_edge(this, TYPE_EDITORLEVELSIZEW_332, -1.0, WIDTH,
              [](Active *edge, FrameObject *anchor, FrameObject *counter) {
                  edge->set_x(anchor->get_action_x());
                  edge->set_x_scale(float((side(counter) + 2.0) / 3.0), 0);
              });
}

void Frames::event_func_2400()
{
    each_edge(this, TYPE_EDITORLEVELSIZEH_333, -1.0, HEIGHT,
              [](Active *edge, FrameObject *anchor, FrameObject *counter) {
                  edge->set_y(anchor->get_action_y());
                  edge->set_y_scale(float((side(counter) + 2.0) / 3.0), 0);
              });
}

void Frames::event_func_2401()
{
    each_edge(this, TYPE_EDITORLEVELSIZEH_333, 0.0, WIDTH,
              [](Active *edge, FrameObject *anchor, FrameObject *) {
                  edge->set_x(anchor->get_action_x());
              });
}

void Frames::event_func_2402()
{
    each_edge(this, TYPE_EDITORLEVELSIZEW_332, 0.0, HEIGHT,
              [](Active *edge, FrameObject *anchor, FrameObject *) {
                  edge->set_y(anchor->get_action_y());
              });
}

void Frames::event_func_2403()
{
    each_edge(this, TYPE_EDITORLEVELSIZEH_333, 1.0, WIDTH,
              [](Active *edge, FrameObject *anchor, FrameObject *counter) {
                  edge->set_x(to_int(side(counter) + anchor->get_action_x()));
              });
}

void Frames::event_func_2404()
{
    each_edge(this, TYPE_EDITORLEVELSIZEW_332, 1.0, HEIGHT,
              [](Active *edge, FrameObject *anchor, FrameObject *counter) {
                  edge->set_y(to_int(side(counter) + anchor->get_action_y()));
              });
}

void Frames::loop_setlevelsizecounters_0()
{
    if (!group_editor)
        return;
    set_counters(this, WIDTH, 1);
    set_counters(this, HEIGHT, 2);
}

void Frames::loop_changelevelsize_0()
{
    if (!group_editor)
        return;
    call_script("setundo_editor");
    start_loop(LOOP_CLEAREDGES, 1);
    take_size(this, WIDTH, K, MIN_K, MAX_K);
    take_size(this, HEIGHT, M, MIN_M, MAX_M);
    FrameObject *gen = last(this, TYPE_DATAGENERAL_1);
    if (TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0)) {
        for (int layer = 0; layer < 3; layer++) {
            map->set_current_layer(layer);
            map->resize(to_int(value(gen, K)), to_int(value(gen, M)));
            map->delete_sublayer(0);
            map->add_sublayer();
            map->fill_sublayer_int(0, 3);
        }
    }
    start_loop(LOOP_ROOMSIZE, 1);
}

void Frames::loop_levelsize_delete_0()
{
    if (!group_editor)
        return;
    for (int type : {TYPE_EDITORLEVELSIZEFRAME_330, TYPE_EDITORLEVELSIZEW_332,
                     TYPE_EDITORLEVELSIZEH_333})
        each(this, type, [](FrameObject *o) {
            if (alive(o))
                o->destroy();
        });
}
