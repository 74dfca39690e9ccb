// The bridge to the Lua state. Until it lands only the collector lock that
// the frame update takes exists, and it does nothing.
#ifndef QUILLRUN_LUAEXT_H
#define QUILLRUN_LUAEXT_H

class LuaObject
{
public:
    // Take and release the collector lock around a frame update.
    static void stop_gc();
    static void start_gc();
};

#endif
