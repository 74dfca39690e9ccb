// Written by hand: the room's layout. "roomsize" sizes the room from the
// level map, picks the zoom from the zoom setting and centres the room in
// the frame; "grid", "gridx" and "gridy" rebuild the grid lines and
// "bordercover" masks the margins around the centred room. None of them
// tests a group flag.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/flow/levelfile.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// The room fits the frame at zoom 1 up to 35 by 20 cells.
constexpr double FIT_COLUMNS = 35.0, FIT_ROWS = 20.0;
constexpr double LEAST_ZOOM = 0.1;
// A room larger than 0.1 fits (350 by 200 cells) still fits whole, down to
// the largest map the game opens, 320 rows in the frame's 480 pixels:
// past 0.1 its outer rows would lie off the frame, out of reach.
constexpr double LEAST_FIT_ZOOM = FIT_ROWS / double(LARGEST_MAP_SIDE);

// 3500 / (K x 100): a room side of 0 cells gives 0 rather than a division
// by zero, so the least factor applies.
double quotient(double cells, double fit)
{
    const double size = cells * 100.0;
    return size == 0.0 ? 0.0 : fit * 100.0 / size;
}

// A side of no cells takes the least factor.
double fit_side(double cells, double fit)
{
    const double q = quotient(cells, fit);
    return q == 0.0 ? LEAST_ZOOM : std::max(LEAST_FIT_ZOOM, q);
}

double fit_zoom(double k, double m)
{
    return std::min(fit_side(k, FIT_COLUMNS), fit_side(m, FIT_ROWS));
}

// The largest half step that fits, at most upper.
double stepped_zoom(double k, double m, double upper)
{
    auto side = [upper](double q) {
        return std::min(upper, std::max(LEAST_ZOOM, 0.5 * std::floor(2.0 * q)));
    };
    return std::min(side(quotient(k, FIT_COLUMNS)), side(quotient(m, FIT_ROWS)));
}

// Fixed factors for room heights whose fit factor looks poor.
const struct {
    double rows, zoom;
} height_zooms[] = {{21, 0.96}, {23, 0.875},    {26, 0.8},      {29, 0.71},
                    {33, 0.65}, {34, 0.583235}, {37, 0.499541}, {38, 0.496316}};

void destroy_marked(FrameObject *obj)
{
    set_flag(obj, 15, true);
    obj->destroy();
}

// The room's origin and the size of a cell on screen.
struct Room {
    double ox, oy, cell, k, m;
};

Room room(Frames *f)
{
    FrameObject *general = last(f, TYPE_DATAGENERAL_1);
    FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239);
    Room r;
    r.ox = topleft != nullptr ? frame_x(topleft) : 0.0;
    r.oy = topleft != nullptr ? frame_y(topleft) : 0.0;
    r.cell = value(general, J) * last_value(f, TYPE_DATASPRITE_252, C);
    r.k = value(general, K);
    r.m = value(general, M);
    return r;
}

// The finish every new grid line gets: the palette's line colour, the back
// of its layer, no turn.
void finish_line(Frames *f, Active *line)
{
    line->set_blend_color(palette_colour(f, 1, 2));
    line->move_back();
    line->set_angle(0.0f, 0);
}

bool rotated(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL2_153, I) != 0.0;
}

} // namespace

void Frames::loop_roomsize_0()
{
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    const double setting = last_value(this, TYPE_DATAGENERAL4_259, K);

    // The zoom mode: 0 fits the room whole, 2 takes half steps.
    if (setting != 2.0)
        set_value(sprite, D, 2.0);
    event_func_192();

    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    set_value(general, K, map != nullptr ? map->get_layer_width(0) : 0);
    set_value(general, M, map != nullptr ? map->get_layer_height(0) : 0);

    const double k = value(general, K), m = value(general, M);
    const double mode = value(sprite, D);
    if (mode == 0.0)
        set_value(sprite, C, fit_zoom(k, m));
    if (mode == 0.0 && k <= FIT_COLUMNS && m == 18.0 && string(general, F) == "m")
        set_value(sprite, C, 1.22);
    if (mode == 2.0 && m <= FIT_ROWS && setting == 0.0)
        set_value(sprite, C, stepped_zoom(k, m, 2.0));
    if (mode == 2.0 && m <= FIT_ROWS && setting == 1.0)
        set_value(sprite, C, stepped_zoom(k, m, 1.0));
    if (mode == 2.0 && (k > FIT_COLUMNS || m > FIT_ROWS))
        set_value(sprite, C, fit_zoom(k, m));
    for (const auto &row : height_zooms)
        if (m == row.rows)
            set_value(sprite, C, row.zoom);

    if (setting == 2.0)
        call_script("specialroomscale");

    // The scripts may have changed any of these: read afresh.
    {
        const double j = value(general, J), kk = value(general, K),
                     mm = value(general, M);
        const double z = value(sprite, C);
        set_value(sprite, E, kk * j * 0.5 * z);
        set_value(sprite, G, kk * 0.5);
        set_value(sprite, F, mm * j * 0.5 * z);
        set_value(sprite, H, 0.5 * mm);
        LuaObject::push_int(j);
        LuaObject::push_int(kk);
        LuaObject::push_int(mm);
        call_script("updateroomsize");
    }

    each(this, TYPE_EDGE_75, alive, destroy_marked);

    {
        const double j = value(general, J), kk = value(general, K),
                     mm = value(general, M);
        const double z = value(sprite, C);
        set_value(general2, P, (width - kk * j * z) * 0.5);
        set_value(general2, Q, (height - mm * j * z) * 0.5);
        if (FrameObject *topleft = last(this, TYPE_GAMETOPLEFT_239)) {
            topleft->set_y(to_int(value(general2, Q)));
            topleft->set_x(to_int(value(general2, P)));
        }
        LuaObject::push_float(value(general2, P));
        LuaObject::push_float(value(general2, Q));
        call_script("updatescreen");
        const int quality = scale_quality(this);
        each(this, TYPE_PAUSEMENUBACKGROUND_125, alive, [&](FrameObject *obj) {
            static_cast<Active *>(obj)->set_x_scale(float(width / 480.0), quality);
            static_cast<Active *>(obj)->set_y_scale(float(height / 480.0), quality);
        });
    }

    start_loop(LOOP_GRID, 1);
    if (value(general, C) != 1.0)
        call_script("levelborder");
    auto in_game = [](FrameObject *obj) { return string(obj, A) == "InGame"; };
    each_alive(this, TYPE_LETTER_49, in_game, [](FrameObject *obj) { obj->destroy(); });
    each_alive(this, TYPE_HUDCUSTOMTEXT_319, in_game,
               [](FrameObject *obj) { obj->destroy(); });
    start_loop(LOOP_BORDERCOVER, 1);
}

void Frames::loop_grid_0()
{
    auto mark = [](FrameObject *obj) { set_value(obj, A, 1.0); };
    each(this, TYPE_GRIDHORIZONTAL_228, alive, mark);
    each(this, TYPE_GRIDVERTICAL_258, alive, mark);
    const Room r = room(this);
    // An unrotated room leaves out the ring of edge cells.
    if (!rotated(this)) {
        start_loop(LOOP_GRIDX, loop_count(r.k - 3.0));
        start_loop(LOOP_GRIDY, loop_count(r.m - 3.0));
    }
    if (rotated(this)) {
        start_loop(LOOP_GRIDX, loop_count(r.k));
        start_loop(LOOP_GRIDY, loop_count(r.m));
    }
}

void Frames::loop_gridy_0()
{
    const Room r = room(this);
    const double i = fast_loops[LOOP_GRIDY].index;
    Active *line =
        static_cast<Active *>(add_object(create_gridhorizontal_228(5, -88), 0));
    if (!rotated(this)) {
        line->set_x(to_int(r.ox + r.cell));
        line->set_y(to_int(r.oy + (i + 2.0) * r.cell));
        line->set_x_scale(float((r.k - 2.0) * r.cell / 24.0), scale_quality(this));
    } else {
        line->set_x(to_int(r.ox));
        line->set_y(to_int(r.oy + i * r.cell));
        line->set_x_scale(float(r.k * r.cell / 24.0), scale_quality(this));
    }
    finish_line(this, line);
}

void Frames::loop_gridx_0()
{
    const Room r = room(this);
    const double i = fast_loops[LOOP_GRIDX].index;
    Active *line = static_cast<Active *>(add_object(create_gridvertical_258(-5, -58), 0));
    if (!rotated(this)) {
        line->set_x(to_int(r.ox + (i + 2.0) * r.cell));
        line->set_y(to_int(r.oy + r.cell));
        line->set_y_scale(float((r.m - 2.0) * r.cell / 24.0), scale_quality(this));
    } else {
        line->set_x(to_int(r.ox + i * r.cell));
        line->set_y(to_int(r.oy));
        line->set_y_scale(float(r.m * r.cell / 24.0), scale_quality(this));
    }
    finish_line(this, line);
}

void Frames::loop_bordercover_0()
{
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    const double p = value(general2, P), q = value(general2, Q);
    const int quality = scale_quality(this);
    const Room r = room(this);
    auto sides = [&](auto act) {
        each(this, TYPE_GAMEBORDERCOVER_240, alive,
             [&](FrameObject *o) { act(static_cast<Active *>(o)); });
    };
    auto ends = [&](auto act) {
        each(this, TYPE_GAMEBORDERCOVER2_255, alive,
             [&](FrameObject *o) { act(static_cast<Active *>(o)); });
    };
    sides([&](Active *o) {
        o->set_x_scale(float(std::max(1.0 / 30.0, p / 120.0)), quality);
    });
    ends([&](Active *o) {
        o->set_y_scale(float(std::max(1.0 / 6.0, q / 24.0)), quality);
    });
    // The bottom cover's scale takes Q itself, which is what it always did.
    ends([&](Active *o) {
        if (value(o, A) == 1.0)
            o->set_y_scale(float(std::max(1.0 / 6.0, q + 1.0 / 6.0)), quality);
    });
    // Cover 0 at the frame's corner, cover 1 beyond the room.
    auto place = [](Active *o, double number, int x, int y) {
        if (value(o, A) == number) {
            o->set_x(x);
            o->set_y(y);
        }
    };
    sides([&](Active *o) { place(o, 0.0, 0, 0); });
    sides([&](Active *o) { place(o, 1.0, to_int(r.k * r.cell + p), 0); });
    ends([&](Active *o) { place(o, 0.0, 0, 0); });
    ends([&](Active *o) { place(o, 1.0, 0, to_int(r.m * r.cell + q)); });
    sides([](Active *o) { o->set_visible(true); });
    ends([](Active *o) { o->set_visible(true); });
    if (r.ox == 0.0)
        sides([](Active *o) { o->set_visible(false); });
    if (r.oy == 0.0)
        ends([](Active *o) { o->set_visible(false); });
}
