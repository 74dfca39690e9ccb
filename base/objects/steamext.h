// The scene object that gives the store backend its per-tick turn.
#ifndef QUILLRUN_STEAMEXT_H
#define QUILLRUN_STEAMEXT_H

#include "frameobject.h"

class SteamObject : public FrameObject
{
public:
    SteamObject(int x, int y, int type_id);
    ~SteamObject() override;
    void dealloc() override;

    static ObjectPool<sizeof(FrameObject), alignof(std::max_align_t)> pool;

    // Lets the backend deliver the store client's notifications.
    void update();
};

#endif
