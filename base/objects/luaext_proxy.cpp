// Proxies: empty tables whose metatable's __index and __newindex closures
// carry the native thing as a light userdata upvalue.
//
// A cached proxy's registry reference names a holder {proxy, __index,
// __newindex}, so the closures can be cut loose (upvalue set to null) when
// their object goes, whatever a script did to the proxy's metatable since.
// A closure with a null upvalue reads nil and ignores writes.
#include "luaext_proxy.h"

#include "fixedvalue.h"
#include "frameobject.h"
#include "layer.h"
#include "objects/active.h"
#include "objects/tilemap.h"
#include "quillog.h"
#include "saturate.h"

#include <climits>
#include <cmath>
#include <cstring>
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
    lua_setfield(L, top + 2, "__index");
    lua_pushvalue(L, top + 4);
    lua_setfield(L, top + 2, "__newindex");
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
    ObjectKey key;
};

const KeyName object_keys[] = {
    {"x", KEY_X},
    {"y", KEY_Y},
    {"yTop", KEY_Y_TOP},
    {"yBottom", KEY_Y_BOTTOM},
    {"direction", KEY_DIRECTION},
    {"visible", KEY_VISIBLE},
    {"fixed", KEY_FIXED},
    {"className", KEY_CLASS_NAME},
    {"scaleX", KEY_SCALE_X},
    {"scaleY", KEY_SCALE_Y},
    {"moveToFront", KEY_MOVE_TO_FRONT},
    {"values", KEY_VALUES},
    {"strings", KEY_STRINGS},
    {"flags", KEY_FLAGS},
    {"layer", KEY_LAYER},
    {"angle", KEY_ANGLE},
    {"scale", KEY_SCALE},
    {"animSet", KEY_ANIM_SET},
    {"animFrame", KEY_ANIM_FRAME},
};

ObjectKey find_key(const char *text, size_t length)
{
    if (text == nullptr)
        return KEY_NONE;
    for (const KeyName &k : object_keys)
        if (std::strlen(k.name) == length && std::memcmp(k.name, text, length) == 0)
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

void push_object_proxy(lua_State *L, FrameObject *obj)
{
    create_userdata(L, lua_object_index, lua_object_newindex, obj, &obj->lua_ref_obj);
}

// Upvalue: the object proxy's __index closure, so the closure goes dead
// with the proxy.
int lua_move_to_front(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    FrameObject *obj = nullptr;
    if (lua_getupvalue(L, -1, 1) != nullptr)
        obj = static_cast<FrameObject *>(lua_touserdata(L, -1));
    lua_settop(L, 0);
    if (obj != nullptr && obj->layer != nullptr)
        obj->move_front();
    return 0;
}

int lua_object_index(lua_State *L)
{
    FrameObject *obj = upvalue<FrameObject>(L);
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
        if (obj->lua_ref_obj == LUA_NOREF) {
            push_object_proxy(L, obj);
            lua_pop(L, 1);
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, obj->lua_ref_obj);
        lua_rawgeti(L, -1, 2);
        lua_pushcclosure(L, lua_move_to_front, 1);
        return 1;
    case KEY_VALUES:
        create_userdata(L, lua_values_index, lua_values_newindex, obj,
                        &obj->lua_ref_values);
        return 1;
    case KEY_STRINGS:
        create_userdata(L, lua_strings_index, lua_strings_newindex, obj,
                        &obj->lua_ref_strings);
        return 1;
    case KEY_FLAGS:
        create_userdata(L, lua_flags_index, lua_flags_newindex, obj, &obj->lua_ref_flags);
        return 1;
    default:
        lua_pushnil(L);
        return 1;
    }
}

int lua_object_newindex(lua_State *L)
{
    FrameObject *obj = upvalue<FrameObject>(L);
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
    FrameObject *obj = upvalue<FrameObject>(L);
    return obj != nullptr ? obj->alterables : nullptr;
}

// A live object without an alterable record (the INI types, the comma
// parser) reads as all zero and empty; a destroyed object's proxy reads nil.
bool reads_empty(lua_State *L)
{
    return upvalue<FrameObject>(L) != nullptr;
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
    Alterables *a = record(L);
    if (a == nullptr)
        return 0;
    lua_Integer i = luaL_checkinteger(L, 2);
    double v = luaL_checknumber(L, 3);
    if (i >= 1 && i <= 26)
        a->values[i - 1] = v;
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
    const std::string &s = a->strings.values[i - 1];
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
        a->strings.values[i - 1].assign(s, length);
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
    Alterables *a = record(L);
    if (a == nullptr)
        return 0;
    unsigned bit = unsigned(luaL_checkinteger(L, 2) & 31);
    if (lua_toboolean(L, 3))
        a->flags |= 1u << bit;
    else
        a->flags &= ~(1u << bit);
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
    TileMap::Layer *layer = upvalue<TileMap::Layer>(L);
    int x = cell_arg(L, 2), y = cell_arg(L, 3);
    if (layer == nullptr || !layer->contains(x, y))
        return;
    uint8_t *cell = layer->tiles + layer->cell(x, y) * 2;
    cell[0] = uint8_t(tile_x);
    cell[1] = uint8_t(tile_y);
}

int lua_layer_set(lua_State *L)
{
    store_cell(L, lua_tointegerx(L, 4, nullptr), lua_tointegerx(L, 5, nullptr));
    return 0;
}

int lua_layer_unset(lua_State *L)
{
    store_cell(L, TileMap::EMPTY, TileMap::EMPTY);
    return 0;
}

struct LayerMethod {
    const char *name;
    lua_CFunction function;
};
// ORDER: the layer's reference slots 1 to 4.
const LayerMethod layer_methods[4] = {{"get_x", lua_layer_get_x},
                                      {"get_y", lua_layer_get_y},
                                      {"set", lua_layer_set},
                                      {"unset", lua_layer_unset}};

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
    for (int m = 0; key != nullptr && m < 4; m++) {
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

int lua_tilemap_index(lua_State *L)
{
    lua_Integer i = luaL_checkinteger(L, 2);
    // Not cached, so never cut loose: the proxy keeps the map's handle, which
    // names nothing once the map is gone, even when another object is made
    // in its place.
    uint64_t bits = reinterpret_cast<uintptr_t>(lua_touserdata(L, lua_upvalueindex(1)));
    double handle;
    std::memcpy(&handle, &bits, sizeof(handle));
    TileMap *map = dynamic_cast<TileMap *>(get_object_from_handle(handle));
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
            release_proxy(L, ref);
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
        for (int m = 1; m < 5; m++)
            release_closure(L, &layer.lua_refs[m]);
    }
}
