// Written by hand: the walk over the level map that turns its tiles into
// units. "x" runs one column, "y" one cell of it: the ring of edge cells
// becomes the edge tile, a stray edge tile inside gets a debug marker, and
// every other tile of the three map layers becomes the object the scripts
// name for it, registered with them as a unit. Every step tests the play
// flag, so a script that switches play off ends the walk.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"

using namespace sheet;

namespace
{

constexpr int MAP_LAYERS = 3;

// The top-left corner of cell (x, y) on screen and the cell's size there,
// read when a step needs them: a script call may have moved the room.
struct Cell {
    double x, y, size;
};

Cell cell_at(Frames *f, int x, int y)
{
    FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239);
    const double size =
        last_value(f, TYPE_DATAGENERAL_1, J) * last_value(f, TYPE_DATASPRITE_252, C);
    const double ox = topleft != nullptr ? frame_x(topleft) : 0.0;
    const double oy = topleft != nullptr ? frame_y(topleft) : 0.0;
    return Cell{ox + x * size, oy + y * size, size};
}

} // namespace

void Frames::loop_x_0()
{
    if (!group_play)
        return;
    // The cell loop tests the play flag itself, so passes while play is off
    // only advance the index.
    start_loop(LOOP_Y, loop_count(last_value(this, TYPE_DATAGENERAL_1, M)));
}

void Frames::loop_y_0()
{
    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    if (!group_play || map == nullptr)
        return;
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    const int x = fast_loops[LOOP_X].index, y = fast_loops[LOOP_Y].index;
    const double k = value(general, K), m = value(general, M);

    if (y == m - 1.0 || y == 0 || x == 0 || x == k - 1.0) {
        map->set_current_layer(0);
        map->set_tile(x, y, 0, 0);
    }

    if (group_play && 0 < x && x < k - 1.0 && 0 < y && y < m - 1.0 &&
        map->get_tile_x(0, x, y) == 0 && map->get_tile_y(0, x, y) == 0) {
        map->set_current_layer(0);
        map->set_tile(x, y, 0, 0);
        FrameObject *symbol = add_object(create_debugsymbol_157(48, -143), 0);
        const Cell c = cell_at(this, x, y);
        symbol->set_x(to_int(c.x));
        symbol->set_y(to_int(c.y));
    }

    for (int layer = 0; layer < MAP_LAYERS; layer++) {
        if (!group_play)
            return;
        const int tile_x = map->get_tile_x(layer, x, y);
        const int tile_y = map->get_tile_y(layer, x, y);
        if (!(tile_y > 0 || tile_x > 0))
            continue;
        LuaObject::push_int(tile_x);
        LuaObject::push_int(tile_y);
        call_script("loadtile");
        ObjectCreator create = get_object_creator(LuaObject::get_str_return(1));
        // A name of no type: nothing is made and the cell keeps its tile.
        if (create == nullptr)
            continue;
        const Cell c = cell_at(this, x, y);
        FrameObject *unit =
            add_object(create(to_int(c.x + 0.5 * c.size), to_int(c.y + 0.5 * c.size)), 0);
        set_value(unit, D, x);
        set_value(unit, E, y);
        set_value(unit, F, map->get_sublayer_int(layer, 0, x, y));
        map->set_current_layer(layer);
        map->clear_tile(x, y);
        set_value(unit, A, 1.0);
        set_flag(unit, 9, true);
        LuaObject::push_int(handle(unit));
        LuaObject::push_nil();
        LuaObject::push_bool(1);
        call_script("addunit");
    }
}
