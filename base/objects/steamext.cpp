/*
 * Passes each update on to the shared SteamImpl backend, and on dealloc runs its own destructor
 * before handing the slot to the pool.
 */
#include "steamext.h"

#include "steamimpl.h"

ObjectPool<sizeof(FrameObject), alignof(std::max_align_t)> SteamObject::pool;

SteamObject::SteamObject(int x, int y, int type_id) : FrameObject(x, y, type_id) {}

SteamObject::~SteamObject() {}

void SteamObject::dealloc()
{
    static_assert(sizeof(SteamObject) <= sizeof(FrameObject), "SteamObject fits its pool slot");
    this->~SteamObject();
    pool.release(this);
}

void SteamObject::update()
{
    SteamImpl::get()->update();
}
