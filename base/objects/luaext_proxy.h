// Script access to objects and tile maps: the library functions that turn
// object handles into proxies. Internal to the Lua bridge.
#ifndef QUILLRUN_LUAEXT_PROXY_H
#define QUILLRUN_LUAEXT_PROXY_H

struct lua_State;

// kesh.newObject(handle): the object's cached proxy, or nil when the handle
// names no living object.
int lua_kesh_new(lua_State *L);
// TileMap.new(handle): a new proxy of the tile map; a handle of anything but
// a living tile map gives a proxy whose every layer is inert.
int lua_tilemap_new(lua_State *L);

// Releasing proxies touches the state. Objects usually go inside the frame
// update, under the collector lock; a frame switch resets the frame outside
// it, so the release takes the lock itself: true when it did.
bool gc_lock_for_release();
void gc_unlock_after_release();

#endif
