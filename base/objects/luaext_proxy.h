// Script access to objects and tile maps: the library functions that turn
// object handles into proxies, and the release of an object's or a map's
// proxies. Internal to the Lua bridge, under its core (luaext.cpp), which
// opens these libraries and holds the state and the collector lock.
#ifndef QUILLRUN_LUAEXT_PROXY_H
#define QUILLRUN_LUAEXT_PROXY_H

struct lua_State;
class FrameObject;
class TileMap;

// kesh.newObject(handle): the object's cached proxy, or nil when the handle
// names no living object.
int lua_kesh_new(lua_State *L);
// TileMap.new(handle): a new proxy of the tile map; a handle of anything but
// a living tile map gives a proxy whose every layer is inert.
int lua_tilemap_new(lua_State *L);

// Cut every proxy and closure of the object or the map loose and release
// their slots, on L; the caller holds the collector lock.
void lua_release_obj_proxies(lua_State *L, FrameObject *obj);
void lua_release_tilemap_proxies(lua_State *L, TileMap *map);

// Counts native work a proxy's function did for the running script against
// its budget; the core sets it (its LuaObject::charge).
extern void (*lua_proxy_charge)(unsigned long long cost);

#endif
