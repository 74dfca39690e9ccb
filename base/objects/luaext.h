// The bridge to the Lua state. Until it lands only the collector lock that
// the frame update takes and the object registration exist, and they do
// nothing beyond marking the script slots empty.
#ifndef QUILLRUN_LUAEXT_H
#define QUILLRUN_LUAEXT_H

class FrameObject;

class LuaObject
{
public:
    // Take and release the collector lock around a frame update.
    static void stop_gc();
    static void start_gc();
};

// Registers an object with the script bridge: its four proxy slots start
// empty (-2).
void lua_init_obj(FrameObject *obj);
// Releases the object's script proxies.
void lua_deinit_obj(FrameObject *obj);

#endif
