#include "steamimpl.h"

#include "quillog.h"

static SteamImpl default_backend;

void SteamImpl::init()
{
    // The message carries its own line end.
    _quillog::log("Could not load Steam DLL\n");
}

SteamImpl *SteamImpl::get()
{
    return &default_backend;
}
