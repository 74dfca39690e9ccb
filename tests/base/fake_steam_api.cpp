// The stand-in store client library. Built once with every entry point and
// once per entry point with that one left out (FAKE_STORE_OMIT_<name>).
#include "fake_steam_api.h"
#include "steamapi.h"

#include <cstring>

using namespace steamapi;

// C linkage keeps the names unmangled, so they can be looked up by plain name; default visibility
// exports them even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// Never freed: the program may call in while the process ends.
FakeStore *state = new FakeStore;
// One entry per registration, so a callback registered under two ids is listed twice.
std::vector<std::pair<CallbackBase *, int>> *callbacks =
    new std::vector<std::pair<CallbackBase *, int>>;
// Notices wait here from RequestCurrentStats until SteamAPI_RunCallbacks delivers them.
std::vector<UserStatsReceived_t> *queued = new std::vector<UserStatsReceived_t>;
// Number of successful inits. SteamInternal_ContextInit compares it with a context's own counter
// to see whether that context is out of date.
uintptr_t init_count = 0;

void record(const std::string &call)
{
    state->calls.push_back(call);
}

// Nine significant digits are enough to tell any two floats apart, so 0.1f is logged as
// 0.100000001.
std::string float_text(float v)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

class User : public StoreUser
{
public:
    uint64_t GetSteamID() override { return state->user_id; }
};

class Friends : public StoreFriends
{
public:
    void ActivateGameOverlayToStore(uint32_t app_id, int flag) override
    {
        record("ActivateGameOverlayToStore " + std::to_string(app_id) + " " +
               std::to_string(flag));
    }
};

class Utils : public StoreUtils
{
public:
    uint32_t GetAppID() override { return state->app_id; }
    bool IsOverlayEnabled() override { return state->overlay_enabled; }
};

class UserStats : public StoreUserStats
{
public:
    bool RequestCurrentStats() override
    {
        // Recorded before the result is looked at, so a refused request shows in the call log too.
        record("RequestCurrentStats");
        if (!state->request_result)
            return false;
        // The notice carries stats_game_id, which is held apart from app_id, so a test can
        // announce stats of a different game.
        queued->push_back({state->stats_game_id, 1, state->user_id});
        return true;
    }
    bool GetAchievement(const char *name, bool *achieved) override
    {
        // An unknown name returns false and leaves the output untouched, which differs from a
        // known but locked achievement: true, with false written.
        auto it = state->achievements.find(name);
        if (it == state->achievements.end())
            return false;
        *achieved = it->second;
        return true;
    }
    bool SetAchievement(const char *name) override
    {
        record(std::string("SetAchievement ") + name);
        // Adds the name if it is new, so a later GetAchievement finds it.
        state->achievements[name] = true;
        return true;
    }
    bool ClearAchievement(const char *name) override
    {
        record(std::string("ClearAchievement ") + name);
        state->achievements[name] = false;
        return true;
    }
    bool SetStat(const char *name, float value) override
    {
        record(std::string("SetStat ") + name + " " + float_text(value));
        state->stats[name] = value;
        return true;
    }
    bool StoreStats() override
    {
        record("StoreStats");
        return true;
    }
    bool ResetAllStats(bool achievements_too) override
    {
        record(std::string("ResetAllStats ") + (achievements_too ? "1" : "0"));
        // A refused reset is logged but changes nothing.
        if (!state->reset_result)
            return false;
        state->stats.clear();
        // Achievements are locked again, not erased, so their names stay known to GetAchievement.
        if (achievements_too)
            for (auto &a : state->achievements)
                a.second = false;
        return true;
    }
};

class Apps : public StoreApps
{
public:
    const char *GetCurrentGameLanguage() override
    {
        // The pointer refers to the state's own string and holds only until the language is
        // changed or the state is reset.
        return state->language_null ? nullptr : state->language.c_str();
    }
};

User user;
Friends friends;
Utils utils;
UserStats user_stats;
Apps apps;

const HSteamUser user_handle = 7;
const HSteamPipe pipe_handle = 9;

// An interface is handed out only for the two handles above and the exact version string; anything
// else gets null, as each getter below shows.
bool right(HSteamUser u, HSteamPipe p, const char *version, const char *wanted)
{
    return u == user_handle && p == pipe_handle && strcmp(version, wanted) == 0;
}

class Client : public StoreClient
{
public:
    StoreUser *GetISteamUser(HSteamUser u, HSteamPipe p, const char *version) override
    {
        return right(u, p, version, user_version) ? &user : nullptr;
    }
    StoreFriends *GetISteamFriends(HSteamUser u, HSteamPipe p,
                                   const char *version) override
    {
        return right(u, p, version, friends_version) ? &friends : nullptr;
    }
    StoreUtils *GetISteamUtils(HSteamPipe p, const char *version) override
    {
        // This call has no user argument, so the expected handle is passed to satisfy the shared
        // check.
        return right(user_handle, p, version, utils_version) ? &utils : nullptr;
    }
    StoreUserStats *GetISteamUserStats(HSteamUser u, HSteamPipe p,
                                       const char *version) override
    {
        return right(u, p, version, user_stats_version) ? &user_stats : nullptr;
    }
    StoreApps *GetISteamApps(HSteamUser u, HSteamPipe p, const char *version) override
    {
        return right(u, p, version, apps_version) ? &apps : nullptr;
    }
};

Client client;

} // namespace

FAKE_EXPORT FakeStore *fake_store_state()
{
    return state;
}

// Assigns into the existing object, so pointers from fake_store_state stay valid. init_count is
// kept: contexts filled earlier still count as current until the next successful init.
FAKE_EXPORT void fake_store_reset()
{
    *state = FakeStore();
    callbacks->clear();
    queued->clear();
}

#ifndef FAKE_STORE_OMIT_SteamAPI_Init
FAKE_EXPORT bool SteamAPI_Init()
{
    record("SteamAPI_Init");
    if (state->init_result)
        init_count++;
    return state->init_result;
}
#endif

#ifndef FAKE_STORE_OMIT_SteamAPI_RegisterCallback
FAKE_EXPORT void SteamAPI_RegisterCallback(CallbackBase *callback, int id)
{
    record("RegisterCallback " + std::to_string(id));
    callbacks->push_back({callback, id});
    state->registered_callbacks = callbacks->size();
}
#endif

#ifndef FAKE_STORE_OMIT_SteamAPI_UnregisterCallback
FAKE_EXPORT void SteamAPI_UnregisterCallback(CallbackBase *callback)
{
    record("UnregisterCallback");
    // Removes every registration of the callback, whatever its id. erase returns the following
    // element, so the iterator moves on by itself only when nothing was removed.
    for (auto it = callbacks->begin(); it != callbacks->end();)
        it = it->first == callback ? callbacks->erase(it) : it + 1;
    state->registered_callbacks = callbacks->size();
}
#endif

#ifndef FAKE_STORE_OMIT_SteamAPI_RunCallbacks
FAKE_EXPORT void SteamAPI_RunCallbacks()
{
    record("RunCallbacks");
    std::vector<UserStatsReceived_t> now;
    // Taking the queue over first means that a request made from inside a callback waits for the
    // next run, and the loop never walks a vector that is growing.
    now.swap(*queued);
    // Each notice goes to every callback registered for its id: two notices and three such
    // callbacks make six Run calls. With none registered, the notices are dropped.
    for (UserStatsReceived_t &n : now)
        for (auto &c : *callbacks)
            if (c.second == user_stats_received_id)
                c.first->Run(&n);
}
#endif

#ifndef FAKE_STORE_OMIT_SteamAPI_GetHSteamUser
FAKE_EXPORT HSteamUser SteamAPI_GetHSteamUser()
{
    return user_handle;
}
#endif

#ifndef FAKE_STORE_OMIT_SteamAPI_GetHSteamPipe
FAKE_EXPORT HSteamPipe SteamAPI_GetHSteamPipe()
{
    return pipe_handle;
}
#endif

#ifndef FAKE_STORE_OMIT_SteamInternal_ContextInit
FAKE_EXPORT void *SteamInternal_ContextInit(void *init_data)
{
    auto *data = static_cast<ContextInitData *>(init_data);
    // Fills a context once per successful init. With a counter of 0, the first init raises
    // init_count to 1, so the next call fills and stores 1, and later calls skip the fill until
    // another init succeeds. Before any init a zero counter already matches, and the context is
    // returned unfilled.
    if (data->counter != init_count) {
        data->fill(&data->context);
        data->counter = init_count;
    }
    return &data->context;
}
#endif

#ifndef FAKE_STORE_OMIT_SteamInternal_CreateInterface
FAKE_EXPORT void *SteamInternal_CreateInterface(const char *version)
{
    if (!state->hand_out_interfaces || strcmp(version, client_version) != 0)
        return nullptr;
    // Converted to the interface type before it becomes void, so the caller can cast the address
    // straight back to StoreClient.
    return static_cast<StoreClient *>(&client);
}
#endif
