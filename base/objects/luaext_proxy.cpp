// Proxies: empty tables whose metatable's __index and __newindex reach the
// native thing.
//
// An object's proxies (the object, its values, strings and flags) share one
// metatable per kind, whose two functions find the proxy's object in the
// owners table (their upvalue, proxy -> object): a proxy costs one table and
// one owners entry, which matters with a hundred thousand objects on a map.
// The object's registry reference names the proxy itself, so the same table
// comes back while the object lives (scripts keep their own fields in it);
// when the object goes its proxies leave the owners table, whatever a script
// did to their metatables since, and read nil and ignore writes.
//
// Tile-map layer proxies carry their native thing as a light userdata
// upvalue of closures of their own; a cached one's registry reference names
// a holder {proxy, __index, __newindex}, so the closures can be cut loose
// (upvalue set to null) when their map goes. A closure with a null upvalue
// reads nil and ignores writes.
#include "luaext_proxy.h"

#include "luaext_gate.h"
#include "fixedvalue.h"
#include "frame.h"
#include "frameobject.h"
#include "layer.h"
#include "objects/active.h"
#include "objects/tilemap.h"
#include "quillog.h"
#include "saturate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include <lauxlib.h>
#include <lua.h>

namespace
{

void create_userdata(lua_State *L, lua_CFunction index, lua_CFunction newindex,
                     void *data, int *ref)
{
    if (ref != nullptr && *ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
        lua_rawgeti(L, -1, 1);
        lua_remove(L, -2);
        return;
    }
    luaL_checkstack(L, 6, nullptr);
    int top = lua_gettop(L);
    lua_newtable(L);
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, data);
    lua_pushcclosure(L, index, 1);
    lua_pushlightuserdata(L, data);
    lua_pushcclosure(L, newindex, 1);
    lua_pushvalue(L, top + 3);
    lua_raw_setfield(L, top + 2, "__index");
    lua_pushvalue(L, top + 4);
    lua_raw_setfield(L, top + 2, "__newindex");
    if (ref != nullptr) {
        lua_createtable(L, 3, 0);
        for (int i = 1; i <= 3; i++) {
            lua_pushvalue(L, top + (i == 1 ? 1 : i + 1));
            lua_rawseti(L, top + 5, i);
        }
        *ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_settop(L, top + 2);
    lua_setmetatable(L, top + 1);
}

// Cuts the closure on top of the stack loose from its native thing.
void cut_closure(lua_State *L)
{
    if (lua_tocfunction(L, -1) == nullptr)
        return;
    lua_pushlightuserdata(L, nullptr);
    if (lua_setupvalue(L, -2, 1) == nullptr)
        lua_pop(L, 1);
}

void release_proxy(lua_State *L, int *ref)
{
    if (*ref == LUA_NOREF)
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
    for (int i = 2; i <= 3; i++) {
        lua_rawgeti(L, -1, i);
        cut_closure(L);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    *ref = LUA_NOREF;
}

void release_closure(lua_State *L, int *ref)
{
    if (*ref == LUA_NOREF)
        return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
    cut_closure(L);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    *ref = LUA_NOREF;
}

template <typename T> T *upvalue(lua_State *L)
{
    return static_cast<T *>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The key's text, a number key converted in place; null for other types.
const char *key_text(lua_State *L, int idx, size_t *len)
{
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER)
        return nullptr;
    return lua_tolstring(L, idx, len);
}

int clamp_int(lua_Integer v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}

// ---- objects ----------------------------------------------------------------

enum ObjectKey {
    KEY_NONE,
    KEY_X,
    KEY_Y,
    KEY_Y_TOP,
    KEY_Y_BOTTOM,
    KEY_DIRECTION,
    KEY_VISIBLE,
    KEY_FIXED,
    KEY_CLASS_NAME,
    KEY_SCALE_X,
    KEY_SCALE_Y,
    KEY_MOVE_TO_FRONT,
    KEY_VALUES,
    KEY_STRINGS,
    KEY_FLAGS,
    KEY_LAYER,
    KEY_ANGLE,
    KEY_SCALE,
    KEY_ANIM_SET,
    KEY_ANIM_FRAME
};

struct KeyName {
    const char *name;
    size_t length;
    ObjectKey key;
};

// Each proxy access looks its key up: the lengths are known, and the first
// letter tells most keys apart before any comparison of the rest.
#define KEY_NAME(name, key) {name, sizeof(name) - 1, key}
const KeyName object_keys[] = {
    KEY_NAME("x", KEY_X),
    KEY_NAME("y", KEY_Y),
    KEY_NAME("yTop", KEY_Y_TOP),
    KEY_NAME("yBottom", KEY_Y_BOTTOM),
    KEY_NAME("direction", KEY_DIRECTION),
    KEY_NAME("visible", KEY_VISIBLE),
    KEY_NAME("fixed", KEY_FIXED),
    KEY_NAME("className", KEY_CLASS_NAME),
    KEY_NAME("scaleX", KEY_SCALE_X),
    KEY_NAME("scaleY", KEY_SCALE_Y),
    KEY_NAME("moveToFront", KEY_MOVE_TO_FRONT),
    KEY_NAME("values", KEY_VALUES),
    KEY_NAME("strings", KEY_STRINGS),
    KEY_NAME("flags", KEY_FLAGS),
    KEY_NAME("layer", KEY_LAYER),
    KEY_NAME("angle", KEY_ANGLE),
    KEY_NAME("scale", KEY_SCALE),
    KEY_NAME("animSet", KEY_ANIM_SET),
    KEY_NAME("animFrame", KEY_ANIM_FRAME),
};
#undef KEY_NAME

ObjectKey find_key(const char *text, size_t length)
{
    if (text == nullptr || length == 0)
        return KEY_NONE;
    for (const KeyName &k : object_keys)
        if (k.length == length && k.name[0] == text[0] &&
            std::memcmp(k.name, text, length) == 0)
            return k.key;
    return KEY_NONE;
}

int layer_x(FrameObject *obj)
{
    return obj->layer != nullptr ? obj->layer->x : 0;
}

int layer_y(FrameObject *obj)
{
    return obj->layer != nullptr ? obj->layer->y : 0;
}

// Scale and animation keys belong to animated objects only.
Active *as_active(FrameObject *obj)
{
    return dynamic_cast<Active *>(obj);
}

int lua_values_index(lua_State *L);
int lua_values_newindex(lua_State *L);
int lua_strings_index(lua_State *L);
int lua_strings_newindex(lua_State *L);
int lua_flags_index(lua_State *L);
int lua_flags_newindex(lua_State *L);
int lua_object_index(lua_State *L);
int lua_object_newindex(lua_State *L);

// ORDER: the kinds' functions in proxy_functions.
enum ProxyKind { PROXY_OBJECT, PROXY_VALUES, PROXY_STRINGS, PROXY_FLAGS, PROXY_KINDS };

const lua_CFunction proxy_functions[PROXY_KINDS][2] = {
    {lua_object_index, lua_object_newindex},
    {lua_values_index, lua_values_newindex},
    {lua_strings_index, lua_strings_newindex},
    {lua_flags_index, lua_flags_newindex},
};

// Registry keys: their addresses.
const char owners_key = 0;
const char metatable_keys[PROXY_KINDS] = {};

void push_owners(lua_State *L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &owners_key) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &owners_key);
}

void push_metatable(lua_State *L, ProxyKind kind)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &metatable_keys[kind]) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    push_owners(L);
    lua_pushcclosure(L, proxy_functions[kind][0], 1);
    lua_raw_setfield(L, -2, "__index");
    push_owners(L);
    lua_pushcclosure(L, proxy_functions[kind][1], 1);
    lua_raw_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &metatable_keys[kind]);
}

// Pushes the object's proxy of the kind, made on the first call.
void push_proxy(lua_State *L, ProxyKind kind, FrameObject *obj, int *ref)
{
    if (*ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
        return;
    }
    luaL_checkstack(L, 4, nullptr);
    lua_newtable(L);
    push_metatable(L, kind);
    lua_setmetatable(L, -2);
    push_owners(L);
    lua_pushvalue(L, -2);
    lua_pushlightuserdata(L, obj);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    *ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

void release_object_proxy(lua_State *L, int *ref)
{
    if (*ref == LUA_NOREF)
        return;
    push_owners(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    *ref = LUA_NOREF;
}

// The object of the proxy at idx, looked up in the owners table at
// owners; null once the object is gone, or for anything but a proxy.
FrameObject *owner_at(lua_State *L, int idx, int owners)
{
    lua_pushvalue(L, idx);
    lua_rawget(L, owners);
    void *obj = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<FrameObject *>(obj);
}

// In a proxy's __index or __newindex: the object of the proxy (argument 1).
FrameObject *owner(lua_State *L)
{
    return owner_at(L, 1, lua_upvalueindex(1));
}

void push_object_proxy(lua_State *L, FrameObject *obj)
{
    push_proxy(L, PROXY_OBJECT, obj, &obj->lua_ref_obj);
}

// Upvalues: the proxy and the owners table, so the closure goes dead with
// the proxy's object.
int lua_move_to_front(lua_State *L)
{
    FrameObject *obj = owner_at(L, lua_upvalueindex(1), lua_upvalueindex(2));
    lua_settop(L, 0);
    if (obj != nullptr && obj->layer != nullptr)
        obj->move_front();
    return 0;
}

int lua_object_index(lua_State *L)
{
    FrameObject *obj = owner(L);
    size_t length = 0;
    const char *key = key_text(L, 2, &length);
    if (obj == nullptr || key == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    switch (find_key(key, length)) {
    case KEY_X:
        lua_pushinteger(L, obj->x + layer_x(obj));
        return 1;
    case KEY_Y:
        lua_pushinteger(L, obj->y + layer_y(obj));
        return 1;
    case KEY_Y_TOP:
    case KEY_Y_BOTTOM: {
        int box[4];
        obj->get_box(box);
        lua_pushinteger(L,
                        box[find_key(key, length) == KEY_Y_TOP ? 1 : 3] + layer_y(obj));
        return 1;
    }
    case KEY_DIRECTION:
        lua_pushinteger(L, obj->get_direction());
        return 1;
    case KEY_VISIBLE:
        lua_pushboolean(L, (obj->flags & VISIBLE) && (obj->flags & LAYER_VISIBLE));
        return 1;
    case KEY_FIXED:
        lua_pushnumber(L, double(FixedValue(obj)));
        return 1;
    case KEY_CLASS_NAME: {
        const std::string &name = obj->name != nullptr ? *obj->name : obj->get_name();
        lua_pushlstring(L, name.data(), name.size());
        return 1;
    }
    case KEY_SCALE_X:
    case KEY_SCALE_Y: {
        Active *active = as_active(obj);
        if (active == nullptr)
            lua_pushnil(L);
        else
            lua_pushnumber(L, find_key(key, length) == KEY_SCALE_X ? active->x_scale
                                                                   : active->y_scale);
        return 1;
    }
    case KEY_MOVE_TO_FRONT:
        push_object_proxy(L, obj);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushcclosure(L, lua_move_to_front, 2);
        return 1;
    case KEY_VALUES:
        push_proxy(L, PROXY_VALUES, obj, &obj->lua_ref_values);
        return 1;
    case KEY_STRINGS:
        push_proxy(L, PROXY_STRINGS, obj, &obj->lua_ref_strings);
        return 1;
    case KEY_FLAGS:
        push_proxy(L, PROXY_FLAGS, obj, &obj->lua_ref_flags);
        return 1;
    default:
        lua_pushnil(L);
        return 1;
    }
}

int lua_object_newindex(lua_State *L)
{
    FrameObject *obj = owner(L);
    if (obj == nullptr)
        return 0;
    size_t length = 0;
    const char *key = key_text(L, 2, &length);
    switch (find_key(key, length)) {
    case KEY_X:
    case KEY_Y: {
        int v = saturate_cast<int>(lua_tonumberx(L, 3, nullptr) + 0.5);
        if (obj->layer == nullptr)
            return 0;
        if (find_key(key, length) == KEY_X)
            obj->set_x(v);
        else
            obj->set_y(v);
        return 0;
    }
    case KEY_LAYER: {
        lua_Integer v = luaL_checkinteger(L, 3);
        if (obj->frame != nullptr && obj->layer != nullptr && v >= 1 && v <= INT_MAX)
            obj->set_layer(int(v - 1));
        return 0;
    }
    case KEY_VISIBLE:
        obj->set_visible(lua_toboolean(L, 3) != 0);
        return 0;
    case KEY_DIRECTION:
        obj->set_direction(saturate_cast<int>(std::floor(luaL_checknumber(L, 3) + 0.5)), true);
        return 0;
    case KEY_ANGLE:
        obj->set_angle(float(luaL_checknumber(L, 3)), 0);
        return 0;
    case KEY_SCALE:
    case KEY_SCALE_X:
    case KEY_SCALE_Y: {
        float v = float(luaL_checknumber(L, 3));
        Active *active = as_active(obj);
        if (active == nullptr)
            return 0;
        ObjectKey k = find_key(key, length);
        if (k == KEY_SCALE)
            active->set_scale(v, 0);
        else if (k == KEY_SCALE_X)
            active->set_x_scale(v, 0);
        else
            active->set_y_scale(v, 0);
        return 0;
    }
    case KEY_ANIM_SET:
    case KEY_ANIM_FRAME: {
        int v = clamp_int(luaL_checkinteger(L, 3));
        Active *active = as_active(obj);
        if (active == nullptr || active->animations == nullptr)
            return 0;
        if (find_key(key, length) == KEY_ANIM_SET)
            active->force_animation(v);
        else
            active->force_frame(v);
        return 0;
    }
    default:
        // Scripts keep their own fields in the proxy itself.
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
}

// ---- alterables ---------------------------------------------------------------

Alterables *record(lua_State *L)
{
    FrameObject *obj = owner(L);
    return obj != nullptr ? obj->alterables : nullptr;
}

// A live object without an alterable record (the INI types, the comma
// parser) reads as all zero and empty; a destroyed object's proxy reads nil.
bool reads_empty(lua_State *L)
{
    return owner(L) != nullptr;
}

int lua_values_index(lua_State *L)
{
    Alterables *a = record(L);
    if (a == nullptr) {
        if (reads_empty(L))
            lua_pushinteger(L, 0);
        else
            lua_pushnil(L);
        return 1;
    }
    lua_Integer i = luaL_checkinteger(L, 2);
    if (i < 1 || i > 26) {
        lua_pushinteger(L, 0);
        return 1;
    }
    double v = a->values[i - 1];
    if (v >= -2147483648.0 && v <= 2147483647.0 && double(int(v)) == v)
        lua_pushinteger(L, int(v));
    else
        lua_pushnumber(L, v);
    return 1;
}

int lua_values_newindex(lua_State *L)
{
    FrameObject *obj = owner(L);
    Alterables *a = obj != nullptr ? obj->alterables : nullptr;
    if (a == nullptr)
        return 0;
    lua_Integer i = luaL_checkinteger(L, 2);
    double v = luaL_checknumber(L, 3);
    if (i >= 1 && i <= 26) {
        a->values[i - 1] = v;
        watched_changes.note_value(obj->type_id, int(i - 1));
    }
    return 0;
}

int lua_strings_index(lua_State *L)
{
    Alterables *a = record(L);
    if (a == nullptr) {
        if (reads_empty(L))
            lua_pushliteral(L, "");
        else
            lua_pushnil(L);
        return 1;
    }
    lua_Integer i = luaL_checkinteger(L, 2);
    if (i < 1 || i > 10) {
        lua_pushliteral(L, "");
        return 1;
    }
    const std::string &s = a->string(int(i - 1));
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int lua_strings_newindex(lua_State *L)
{
    Alterables *a = record(L);
    if (a == nullptr)
        return 0;
    lua_Integer i = luaL_checkinteger(L, 2);
    size_t length;
    const char *s = luaL_checklstring(L, 3, &length);
    if (i >= 1 && i <= 10)
        a->set_string(int(i - 1), s, length);
    return 0;
}

int lua_flags_index(lua_State *L)
{
    Alterables *a = record(L);
    if (a == nullptr) {
        if (reads_empty(L))
            lua_pushboolean(L, 0);
        else
            lua_pushnil(L);
        return 1;
    }
    unsigned bit = unsigned(luaL_checkinteger(L, 2) & 31);
    lua_pushboolean(L, (a->flags >> bit) & 1);
    return 1;
}

int lua_flags_newindex(lua_State *L)
{
    FrameObject *obj = owner(L);
    Alterables *a = obj != nullptr ? obj->alterables : nullptr;
    if (a == nullptr)
        return 0;
    unsigned bit = unsigned(luaL_checkinteger(L, 2) & 31);
    if (lua_toboolean(L, 3))
        a->flags |= 1u << bit;
    else
        a->flags &= ~(1u << bit);
    watched_changes.note(obj->type_id);
    return 0;
}

// ---- tile maps ----------------------------------------------------------------

// A layer coordinate; integers beyond the int range count as outside.
int cell_arg(lua_State *L, int idx)
{
    lua_Integer v = lua_tointegerx(L, idx, nullptr);
    return v < INT_MIN || v > INT_MAX ? -1 : int(v);
}

int push_cell_byte(lua_State *L, int offset)
{
    TileMap::Layer *layer = upvalue<TileMap::Layer>(L);
    int x = cell_arg(L, 2), y = cell_arg(L, 3);
    if (layer == nullptr || !layer->contains(x, y))
        lua_pushinteger(L, TileMap::EMPTY);
    else
        lua_pushinteger(L, layer->tiles[layer->cell(x, y) * 2 + offset]);
    return 1;
}

int lua_layer_get_x(lua_State *L)
{
    return push_cell_byte(L, 0);
}

int lua_layer_get_y(lua_State *L)
{
    return push_cell_byte(L, 1);
}

void store_cell(lua_State *L, lua_Integer tile_x, lua_Integer tile_y)
{
    TileMap::set_layer_tile(upvalue<TileMap::Layer>(L), cell_arg(L, 2), cell_arg(L, 3),
                            int(tile_x & 0xff), int(tile_y & 0xff));
}

// layer:set(x, y, tile x, tile y[, data]): a data byte given goes with the
// tile, as one write.
int lua_layer_set(lua_State *L)
{
    store_cell(L, lua_tointegerx(L, 4, nullptr), lua_tointegerx(L, 5, nullptr));
    int given = 0;
    const lua_Integer data = lua_tointegerx(L, 6, &given);
    if (given)
        TileMap::set_layer_data(upvalue<TileMap::Layer>(L), cell_arg(L, 2), cell_arg(L, 3),
                                int(data & 0xff));
    return 0;
}

// layer:get_data(x, y): the cell's data byte (0 to 255), 0 without a data
// plane or outside the layer.
int lua_layer_get_data(lua_State *L)
{
    TileMap::Layer *layer = upvalue<TileMap::Layer>(L);
    const int x = cell_arg(L, 2), y = cell_arg(L, 3);
    lua_pushinteger(L, layer == nullptr || layer->data == nullptr || !layer->contains(x, y)
                           ? 0
                           : layer->data[layer->cell(x, y)]);
    return 1;
}

int lua_layer_unset(lua_State *L)
{
    store_cell(L, TileMap::EMPTY, TileMap::EMPTY);
    return 0;
}

// Measured: a walk of the largest level's whole room (101,124 cells, the
// list included) takes about as long as 1.8 million instructions.
const uint64_t AREA_VISIT_COST = 6, AREA_CELL_COST = 12;

// layer:area(x, y, left, top, right, bottom): the cells joined to (x, y)
// through their sides that hold its tile (tile-set x and y; the data byte
// does not count), inside the rectangle, as one flat list x1, y1, x2, y2,
// ... from (x, y) outwards: each cell's neighbours right, left, below and
// above are listed in that order after it. Empty when (x, y) is outside
// the rectangle or the layer.
int lua_layer_area(lua_State *L)
{
    TileMap::Layer *layer = upvalue<TileMap::Layer>(L);
    const int x = cell_arg(L, 2), y = cell_arg(L, 3);
    int left = std::max(cell_arg(L, 4), 0), top = std::max(cell_arg(L, 5), 0);
    int right = cell_arg(L, 6), bottom = cell_arg(L, 7);
    if (layer != nullptr) {
        right = std::min(right, layer->width - 1);
        bottom = std::min(bottom, layer->height - 1);
    }
    if (layer == nullptr || x < left || y < top || x > right || y > bottom) {
        lua_createtable(L, 0, 0);
        return 1;
    }
    const uint8_t *tiles = layer->tiles;
    const size_t start = layer->cell(x, y);
    const uint8_t want_x = tiles[start * 2], want_y = tiles[start * 2 + 1];
    std::vector<uint8_t> seen(layer->cell_count(), 0);
    std::vector<std::pair<int, int>> cells;
    cells.reserve(size_t(right - left + 1) * size_t(bottom - top + 1));
    cells.emplace_back(x, y);
    seen[start] = 1;
    static const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    size_t visits = 0;
    for (size_t next = 0; next < cells.size(); next++) {
        const std::pair<int, int> here = cells[next];
        for (const int *step : steps) {
            const int nx = here.first + step[0], ny = here.second + step[1];
            if (nx < left || ny < top || nx > right || ny > bottom)
                continue;
            const size_t at = layer->cell(nx, ny);
            if (seen[at])
                continue;
            seen[at] = 1;
            visits++;
            if (tiles[at * 2] == want_x && tiles[at * 2 + 1] == want_y)
                cells.emplace_back(nx, ny);
        }
    }
    if (lua_proxy_charge != nullptr)
        lua_proxy_charge(AREA_VISIT_COST * visits + AREA_CELL_COST * cells.size());
    lua_createtable(L, int(cells.size() * 2), 0);
    lua_Integer n = 0;
    for (const std::pair<int, int> &c : cells) {
        lua_pushinteger(L, c.first);
        lua_rawseti(L, -2, ++n);
        lua_pushinteger(L, c.second);
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

struct LayerMethod {
    const char *name;
    lua_CFunction function;
};
// ORDER: the layer's reference slots 1 to 6.
const LayerMethod layer_methods[6] = {{"get_x", lua_layer_get_x},
                                      {"get_y", lua_layer_get_y},
                                      {"set", lua_layer_set},
                                      {"unset", lua_layer_unset},
                                      {"get_data", lua_layer_get_data},
                                      {"area", lua_layer_area}};
constexpr int LAYER_METHODS = int(sizeof(layer_methods) / sizeof(layer_methods[0]));
static_assert(LAYER_METHODS + 1 == int(sizeof(TileMap::Layer::lua_refs) / sizeof(int32_t)),
              "a reference slot for the proxy and each method");

const char *key_name(lua_State *L, int idx)
{
    size_t length;
    const char *key = key_text(L, idx, &length);
    return key != nullptr ? key : luaL_typename(L, idx);
}

int lua_layer_index(lua_State *L)
{
    TileMap::Layer *layer = upvalue<TileMap::Layer>(L);
    size_t length = 0;
    const char *key = key_text(L, 2, &length);
    for (int m = 0; key != nullptr && m < LAYER_METHODS; m++) {
        if (std::strlen(layer_methods[m].name) != length ||
            std::memcmp(layer_methods[m].name, key, length) != 0)
            continue;
        if (layer == nullptr) {
            lua_pushlightuserdata(L, nullptr);
            lua_pushcclosure(L, layer_methods[m].function, 1);
            return 1;
        }
        int32_t &ref = layer->lua_refs[1 + m];
        if (ref == LUA_NOREF) {
            lua_pushlightuserdata(L, layer);
            lua_pushcclosure(L, layer_methods[m].function, 1);
            lua_pushvalue(L, -1);
            ref = luaL_ref(L, LUA_REGISTRYINDEX);
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        }
        return 1;
    }
    return luaL_error(L, "get: no such attribute %s", key_name(L, 2));
}

int lua_layer_newindex(lua_State *L)
{
    return luaL_error(L, "set: no such attribute %s", key_name(L, 2));
}

int lua_nothing(lua_State *)
{
    return 0;
}

// The layer of an index the map does not have: every key is a function that
// does nothing.
int lua_dummy_index(lua_State *L)
{
    lua_pushcfunction(L, lua_nothing);
    return 1;
}

// The map a map proxy or its methods name by their upvalue: the map's
// handle, which names nothing once the map is gone, even when another
// object is made in its place.
TileMap *upvalue_map(lua_State *L)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(lua_touserdata(L, lua_upvalueindex(1)));
    double handle;
    std::memcpy(&handle, &bits, sizeof(handle));
    return dynamic_cast<TileMap *>(get_object_from_handle(handle));
}

// map:mark(): the record of changed cells starts afresh from the map as it
// is now.
int lua_tilemap_mark(lua_State *L)
{
    if (TileMap *map = upvalue_map(L))
        map->diff.mark(*map);
    return 0;
}

// Making a cell's record costs the script about what reading the cell
// through a layer proxy would.
const uint64_t CHANGE_COST = 10;

// map:changes([limit]): the cells changed since the mark, as one flat list
// of nine integers each (layer, x, y, tile-set x, tile-set y and data byte
// at the mark, the same three now), their count, and true when the layers'
// count or sizes changed meanwhile (the list then starts there); or nil and
// why not: "unmarked", "full" (more cells than the record keeps, or than
// the limit). map:changes(limit, from) gives a page instead: the changed
// cells among the limit entries of the record from entry from on (0 its
// first), and fourth the entry to go on from, nil once the record ends; a
// list of any size is thus read in parts of bounded work.
int lua_tilemap_changes(lua_State *L)
{
    TileMap *map = upvalue_map(L);
    lua_Integer limit = luaL_optinteger(L, 2, TileDiff::MAX_RECORDED);
    if (limit < 0)
        limit = 0;
    const bool paged = !lua_isnoneornil(L, 3);
    lua_Integer from = paged ? luaL_checkinteger(L, 3) : 0;
    if (from < 0)
        from = 0;
    std::vector<TileDiff::Change> changes;
    size_t next = 0;
    const char *why = nullptr;
    if (map == nullptr || map->diff.state() == TileDiff::State::OFF)
        why = "unmarked";
    else if (paged ? !map->diff.changes_page(*map, size_t(from), size_t(limit), changes, next)
                   : !map->diff.changes(*map, size_t(limit), changes))
        why = "full";
    if (why != nullptr) {
        lua_pushnil(L);
        lua_pushstring(L, why);
        return 2;
    }
    if (lua_proxy_charge != nullptr)
        lua_proxy_charge(CHANGE_COST * changes.size());
    lua_createtable(L, int(changes.size() * 9), 0);
    lua_Integer n = 0;
    for (const TileDiff::Change &c : changes) {
        const int values[9] = {c.layer,         c.x,          c.y,
                               c.before.tile_x, c.before.tile_y, c.before.data,
                               c.after.tile_x,  c.after.tile_y,  c.after.data};
        for (int v : values) {
            lua_pushinteger(L, v);
            lua_rawseti(L, -2, ++n);
        }
    }
    lua_pushinteger(L, lua_Integer(changes.size()));
    lua_pushboolean(L, map->diff.resized());
    if (!paged)
        return 3;
    if (next < map->diff.recorded())
        lua_pushinteger(L, lua_Integer(next));
    else
        lua_pushnil(L);
    return 4;
}

struct MapMethod {
    const char *name;
    lua_CFunction function;
};
const MapMethod map_methods[] = {{"mark", lua_tilemap_mark},
                                 {"changes", lua_tilemap_changes}};

int lua_tilemap_index(lua_State *L)
{
    if (lua_type(L, 2) == LUA_TSTRING) {
        const char *key = lua_tostring(L, 2);
        for (const MapMethod &m : map_methods)
            if (std::strcmp(key, m.name) == 0) {
                lua_pushvalue(L, lua_upvalueindex(1));
                lua_pushcclosure(L, m.function, 1);
                return 1;
            }
    }
    lua_Integer i = luaL_checkinteger(L, 2);
    // Not cached, so never cut loose: the proxy keeps the map's handle.
    TileMap *map = upvalue_map(L);
    if (map != nullptr && i >= 0 && i < map->layer_count) {
        TileMap::Layer *layer = &map->layers[i];
        create_userdata(L, lua_layer_index, lua_layer_newindex, layer,
                        &layer->lua_refs[0]);
    } else {
        create_userdata(L, lua_dummy_index, lua_nothing, nullptr, nullptr);
    }
    return 1;
}

} // namespace

void (*lua_proxy_charge)(unsigned long long cost) = nullptr;

int lua_kesh_new(lua_State *L)
{
    FrameObject *obj = get_object_from_handle(lua_tonumberx(L, 1, nullptr));
    if (obj == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    push_object_proxy(L, obj);
    return 1;
}

int lua_tilemap_new(lua_State *L)
{
    double handle = luaL_checknumber(L, 1);
    FrameObject *obj = get_object_from_handle(handle);
    TileMap *map = dynamic_cast<TileMap *>(obj);
    if (map == nullptr && handle != 0.0 && handle != -1.0)
        quillog_line("TileMap.new: not a tile map");
    uint64_t bits = 0;
    if (map != nullptr) {
        double live_handle = FixedValue(map);
        std::memcpy(&bits, &live_handle, sizeof(bits));
    }
    create_userdata(L, lua_tilemap_index, lua_nothing,
                    reinterpret_cast<void *>(static_cast<uintptr_t>(bits)), nullptr);
    return 1;
}

void lua_release_obj_proxies(lua_State *L, FrameObject *obj)
{
    int *refs[4] = {&obj->lua_ref_obj, &obj->lua_ref_values, &obj->lua_ref_strings,
                    &obj->lua_ref_flags};
    if (lua_checkstack(L, 4)) {
        for (int *ref : refs)
            release_object_proxy(L, ref);
    } else {
        quillog_line("Lua error: no stack to release object proxies");
    }
}

void lua_release_tilemap_proxies(lua_State *L, TileMap *map)
{
    for (TileMap::Layer &layer : map->layers) {
        if (!lua_checkstack(L, 4)) {
            quillog_line("Lua error: no stack to release layer proxies");
            break;
        }
        release_proxy(L, &layer.lua_refs[0]);
        for (int m = 1; m <= LAYER_METHODS; m++)
            release_closure(L, &layer.lua_refs[m]);
    }
}
