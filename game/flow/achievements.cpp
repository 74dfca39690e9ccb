// Written by hand: the store achievements of the main world's map areas.
// "mapachievementcheck" runs when a map's area is found complete and asks
// the store backend to unlock the achievement of that map, every time:
// the backend knows what is unlocked already.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "steamimpl.h"

#include <string>

using namespace sheet;

namespace
{

struct MapAchievement {
    const char *map;
    const char *id;
};

// In the order of the loop's events; the ids are the store's own names.
const MapAchievement MAP_ACHIEVEMENTS[] = {
    {"177level", "TUVO_LAKE"},     {"169level", "TUVO_FOREST"},
    {"206level", "TUVO_RUINS"},    {"179level", "TUVO_CAVE"},
    {"16level", "TUVO_FALL"},      {"207level", "TUVO_ISLE"},
    {"232level", "TUVO_MOUNTAIN"}, {"282level", "TUVO_LET"},
    {"180level", "TUVO_GARDEN"},   {"182level", "TUVO_ABSTRACT"},
    {"87level", "TUVO_SPACE"},     {"264level", "TUVO_META"},
    {"200level", "TUVO_SECRET"},   {"106level", "TUVO_MAP"},
    {"283level", "TUVO_DEPTHS"},
};

} // namespace

void Frames::loop_mapachievementcheck_0()
{
    const FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    for (const MapAchievement &row : MAP_ACHIEVEMENTS) {
        if (!group_play)
            return;
        if (string(general, B) != "tuvo" || string(general, F) == "m" ||
            string(general, C) != row.map)
            continue;
        SteamImpl::Impl *store = SteamImpl::get();
        if (store != nullptr && store->is_enabled())
            store->unlock_achievement(row.id);
    }
}
