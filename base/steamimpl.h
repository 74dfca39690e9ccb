// The store backend, chosen at start-up. Only the backend that does nothing
// exists so far: the store library is never loaded.
#ifndef QUILLRUN_STEAMIMPL_H
#define QUILLRUN_STEAMIMPL_H

class SteamImpl
{
public:
    static void init();
    static SteamImpl *get();
    bool is_enabled() const { return false; }
    void update() {}
};

#endif
