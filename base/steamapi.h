// The few parts of the store client library's interface that the store
// backend uses, declared in this program's own terms. Nothing here is linked:
// the library is loaded at run time and its entry points are looked up by
// name.
//
// The interface objects, the context the library fills and the callback
// object are this program's declarations, and their version names are its
// own. A client library that does not know these names hands out no
// interfaces, and the backend then starts without the store instead of
// calling into objects whose layout it would only be guessing.
#ifndef QUILLRUN_STEAMAPI_H
#define QUILLRUN_STEAMAPI_H

#include <cstdint>

namespace steamapi
{

typedef int32_t HSteamUser;
typedef int32_t HSteamPipe;

// Version names asked of the library, one per interface.
const char *const client_version = "QuillrunStoreClient1";
const char *const user_version = "QuillrunStoreUser1";
const char *const friends_version = "QuillrunStoreFriends1";
const char *const utils_version = "QuillrunStoreUtils1";
const char *const user_stats_version = "QuillrunStoreUserStats1";
const char *const apps_version = "QuillrunStoreApps1";

// ActivateGameOverlayToStore: add the game to the cart and show the page.
const int overlay_add_to_cart_and_show = 2;

class StoreUser
{
public:
    virtual uint64_t GetSteamID() = 0;
};

class StoreFriends
{
public:
    virtual void ActivateGameOverlayToStore(uint32_t app_id, int flag) = 0;
};

class StoreUtils
{
public:
    virtual uint32_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;
};

class StoreUserStats
{
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetAchievement(const char *name, bool *achieved) = 0;
    virtual bool SetAchievement(const char *name) = 0;
    virtual bool ClearAchievement(const char *name) = 0;
    virtual bool SetStat(const char *name, float value) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievements_too) = 0;
};

class StoreApps
{
public:
    // Null or empty when the client has none.
    virtual const char *GetCurrentGameLanguage() = 0;
};

// Hands out the other interfaces; from SteamInternal_CreateInterface.
class StoreClient
{
public:
    virtual StoreUser *GetISteamUser(HSteamUser user, HSteamPipe pipe,
                                     const char *version) = 0;
    virtual StoreFriends *GetISteamFriends(HSteamUser user, HSteamPipe pipe,
                                           const char *version) = 0;
    virtual StoreUtils *GetISteamUtils(HSteamPipe pipe, const char *version) = 0;
    virtual StoreUserStats *GetISteamUserStats(HSteamUser user, HSteamPipe pipe,
                                               const char *version) = 0;
    virtual StoreApps *GetISteamApps(HSteamUser user, HSteamPipe pipe,
                                     const char *version) = 0;
};

// The interfaces of one start of the store API.
struct Context {
    StoreUser *user;
    StoreFriends *friends;
    StoreUtils *utils;
    StoreUserStats *user_stats;
    StoreApps *apps;
};

// Given to SteamInternal_ContextInit, which calls fill(&context) whenever the
// API was started since counter was last set, and returns &context.
struct ContextInitData {
    void (*fill)(void *context);
    uintptr_t counter;
    Context context;
};

// A notification receiver; RunCallbacks calls run with the notification of
// the id it was registered for.
class CallbackBase
{
public:
    virtual void Run(void *param) = 0;
};

// The client delivered a user's statistics and achievements for a game.
const int user_stats_received_id = 1101;
struct UserStatsReceived_t {
    uint64_t game_id;
    int32_t result;
    uint64_t user_id;
};

// The entry points, in the order the backend resolves them.
typedef bool (*InitFunc)();
typedef void (*RegisterCallbackFunc)(CallbackBase *callback, int id);
typedef void (*UnregisterCallbackFunc)(CallbackBase *callback);
typedef void (*RunCallbacksFunc)();
typedef HSteamUser (*GetHSteamUserFunc)();
typedef HSteamPipe (*GetHSteamPipeFunc)();
typedef void *(*ContextInitFunc)(void *init_data);
typedef void *(*CreateInterfaceFunc)(const char *version);

} // namespace steamapi

#endif
