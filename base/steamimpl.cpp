/*
 * Implements two store backends behind one interface, one that does nothing and one that calls the
 * store client library, and picks between them at start-up. The library backend starts in a fixed
 * order: load the library, resolve its entry points, start the API, fetch the interfaces through a
 * fill callback, register for the statistics notification and request the statistics. Later calls
 * reach the library only while steam_initialized is true. The answer to the statistics request
 * arrives through update(), which lets the library run the registered callback.
 */
#include "steamimpl.h"

#include "platform.h"
#include "platform_library.h"
#include "quillog.h"
#include "steamapi.h"
#include "stringcommon.h"

#include <cstdlib>

// ---- the backend that does nothing -----------------------------------------

const std::string &SteamImpl::Impl::get_language()
{
    // Static because the caller gets a reference that must outlive the call.
    static const std::string english = "English";
    return english;
}

uint64_t SteamImpl::Impl::get_user_id()
{
    return 0;
}

// True although no statistics exist, so a caller that waits for them is not held up. is_enabled()
// is what tells the two backends apart.
bool SteamImpl::Impl::has_current_stats()
{
    return true;
}

bool SteamImpl::Impl::is_initialized()
{
    return true;
}

bool SteamImpl::Impl::is_enabled()
{
    return false;
}

bool SteamImpl::Impl::is_achievement_unlocked(const std::string &name)
{
    return false;
}

void SteamImpl::Impl::unlock_achievement(const std::string &name) {}

void SteamImpl::Impl::clear_achievement(const std::string &name) {}

void SteamImpl::Impl::set_stat(const std::string &name, float value) {}

void SteamImpl::Impl::show_store(int app_id) {}

void SteamImpl::Impl::update() {}

// ---- the backend over the store client library -----------------------------

namespace
{

const char *const reset_all_name = "reset_all_achievements";

class SteamBackend;

// Receives the statistics notification for the backend.
class StatsCallback : public steamapi::CallbackBase
{
public:
    explicit StatsCallback(SteamBackend *owner) : owner(owner) {}
    void Run(void *param) override;

private:
    SteamBackend *owner;
};

// Outside init(), steam_initialized being true implies that context and its five interfaces are
// non-null. The methods below rely on this and test nothing else.
class SteamBackend : public SteamImpl::Impl
{
public:
    bool init();
    void fill_context(steamapi::Context *context);
    void on_stats_received(const steamapi::UserStatsReceived_t &data);

    const std::string &get_language() override { return steam_language; }
    uint64_t get_user_id() override;
    bool has_current_stats() override { return steam_has_current_stats; }
    bool is_initialized() override { return steam_initialized; }
    bool is_enabled() override { return true; }
    bool is_achievement_unlocked(const std::string &name) override;
    void unlock_achievement(const std::string &name) override;
    void clear_achievement(const std::string &name) override;
    void set_stat(const std::string &name, float value) override;
    void show_store(int app_id) override;
    void update() override;

private:
    bool resolve();
    bool get_interfaces();
    void detect_language();

    // Kept for later starts; the function pointers below point into it.
    void *library = nullptr;
    steamapi::InitFunc api_init = nullptr;
    steamapi::RegisterCallbackFunc register_callback = nullptr;
    steamapi::UnregisterCallbackFunc unregister_callback = nullptr;
    steamapi::RunCallbacksFunc run_callbacks = nullptr;
    steamapi::GetHSteamUserFunc get_user = nullptr;
    steamapi::GetHSteamPipeFunc get_pipe = nullptr;
    steamapi::ContextInitFunc context_init = nullptr;
    steamapi::CreateInterfaceFunc create_interface = nullptr;
    // The library fills the context inside this object and returns its address, so context points
    // in here.
    steamapi::ContextInitData context_data = {};
    steamapi::Context *context = nullptr;
    // The constructor merely stores the pointer, so it does not matter that the backend is still
    // being built.
    StatsCallback stats_callback{this};
    // Not reset by init(), so a start that follows a failed one still knows to unregister first.
    bool callback_registered = false;

    bool steam_initialized = false;
    bool steam_has_current_stats = false;
    std::string steam_language = "English";
};

SteamImpl::Impl default_backend;
SteamBackend steam_backend;
// Only ever one of the two objects above, so get() has a backend to return even before init().
SteamImpl::Impl *chosen = &default_backend;
std::string store_url = default_store_url;

void StatsCallback::Run(void *param)
{
    owner->on_stats_received(*static_cast<steamapi::UserStatsReceived_t *>(param));
}

// The fill pointer is a plain function that receives just the context, so the backend is reached
// through the global object.
void fill_backend_context(void *context)
{
    steam_backend.fill_context(static_cast<steamapi::Context *>(context));
}

// T is deduced from the member passed in, which gives the untyped address its signature. On
// failure func is left null and the name is logged.
template <typename T> bool resolve_one(void *library, const char *name, T &func)
{
    func = reinterpret_cast<T>(platform_get_function(library, name));
    if (func != nullptr)
        return true;
    quillog_line("Could not load Steam func: ", name);
    return false;
}

// Stops at the first missing name, so only that one is logged and the pointers after it are left
// as they were.
bool SteamBackend::resolve()
{
    return resolve_one(library, "SteamAPI_Init", api_init) &&
           resolve_one(library, "SteamAPI_RegisterCallback", register_callback) &&
           resolve_one(library, "SteamAPI_UnregisterCallback", unregister_callback) &&
           resolve_one(library, "SteamAPI_RunCallbacks", run_callbacks) &&
           resolve_one(library, "SteamAPI_GetHSteamUser", get_user) &&
           resolve_one(library, "SteamAPI_GetHSteamPipe", get_pipe) &&
           resolve_one(library, "SteamInternal_ContextInit", context_init) &&
           resolve_one(library, "SteamInternal_CreateInterface", create_interface);
}

// Clears all five pointers first: when no client is handed out, get_interfaces() then finds nulls
// and the start fails. Needs the API to be started, since the user and pipe are asked for here.
void SteamBackend::fill_context(steamapi::Context *c)
{
    *c = {};
    auto *client =
        static_cast<steamapi::StoreClient *>(create_interface(steamapi::client_version));
    if (client == nullptr)
        return;
    steamapi::HSteamUser user = get_user();
    steamapi::HSteamPipe pipe = get_pipe();
    c->user = client->GetISteamUser(user, pipe, steamapi::user_version);
    c->friends = client->GetISteamFriends(user, pipe, steamapi::friends_version);
    c->utils = client->GetISteamUtils(pipe, steamapi::utils_version);
    c->user_stats = client->GetISteamUserStats(user, pipe, steamapi::user_stats_version);
    c->apps = client->GetISteamApps(user, pipe, steamapi::apps_version);
}

// Reaches fill_context() through context_init. A single null interface fails the whole start,
// because the other methods use them unchecked.
bool SteamBackend::get_interfaces()
{
    context_data.fill = fill_backend_context;
    context = static_cast<steamapi::Context *>(context_init(&context_data));
    return context != nullptr && context->user != nullptr &&
           context->friends != nullptr && context->utils != nullptr &&
           context->user_stats != nullptr && context->apps != nullptr;
}

// Turns the client's name into the program's: "french" becomes "French", "schinese" becomes
// "Schinese" and then "Chinese", and a null or empty name ends as "English".
void SteamBackend::detect_language()
{
    const char *client_language = context->apps->GetCurrentGameLanguage();
    std::string lang = client_language != nullptr ? client_language : "";
    if (lang.empty())
        lang = "english";
    // Plain ASCII: the client's names are English words.
    if (lang[0] >= 'a' && lang[0] <= 'z')
        lang[0] = char(lang[0] - 'a' + 'A');
    // Compares capitalized names, so this must follow the step above.
    if (lang == "Koreana")
        lang = "Korean";
    else if (lang == "Schinese")
        lang = "Chinese";
    else if (lang == "Tchinese")
        lang = "TChinese";
    steam_language = lang;
    quillog_line("Detected Steam language: ", steam_language);
}

bool SteamBackend::init()
{
    // A second start (only tests make one) begins from scratch.
    steam_initialized = false;
    steam_has_current_stats = false;
    steam_language = "English";

    if (library == nullptr) {
        library = platform_load_library("libsteam_api.so");
        if (library == nullptr) {
            // The message carries its own line end.
            _quillog::log("Could not load Steam DLL\n");
            return false;
        }
    }
    if (!resolve())
        return false;

    // Taken back below if the interfaces are not available, which keeps the other methods away
    // from an incomplete context.
    steam_initialized = api_init();
    if (!steam_initialized) {
        quillog_line("Could not initialize Steam API");
        return false;
    }
    quillog_line("Initialized Steam API");

    // A library that does not know this program's interface names hands out
    // none; calling on would mean guessing at its objects.
    if (!get_interfaces()) {
        steam_initialized = false;
        quillog_line("Could not get Steam interfaces");
        return false;
    }

    // Otherwise a second start would register the same object twice.
    if (callback_registered)
        unregister_callback(&stats_callback);
    // Registered before the request below, so that its answer finds a receiver.
    register_callback(&stats_callback, steamapi::user_stats_received_id);
    callback_registered = true;

    // Only the variable's presence counts; even an empty value resets statistics and achievements.
    if (getenv("QUILLRUN_DEBUG_ACHIEVEMENTS") != nullptr &&
        !context->user_stats->ResetAllStats(true))
        quillog_line("Could not reset stats");

    // A refused request does not fail the start: has_current_stats() just stays false until a
    // notification arrives.
    if (!context->user_stats->RequestCurrentStats())
        quillog_line("Could not request Steam stats");

    detect_language();
    return true;
}

// Notifications for other games are ignored by comparing the app id, widened to 64 bits. Once set,
// the flag holds until the next init().
void SteamBackend::on_stats_received(const steamapi::UserStatsReceived_t &data)
{
    if (steam_initialized && data.game_id == uint64_t(context->utils->GetAppID()))
        steam_has_current_stats = true;
}

uint64_t SteamBackend::get_user_id()
{
    if (!steam_initialized)
        return 0;
    return context->user->GetSteamID();
}

bool SteamBackend::is_achievement_unlocked(const std::string &name)
{
    if (!steam_initialized)
        return false;
    // Starts false, so a query that leaves it untouched reads as locked.
    bool achieved = false;
    context->user_stats->GetAchievement(name.c_str(), &achieved);
    return achieved;
}

void SteamBackend::unlock_achievement(const std::string &name)
{
    if (!steam_initialized)
        return;
    // The reserved name resets all statistics and achievements instead of unlocking one;
    // clear_achievement() treats it the same way.
    if (name == reset_all_name)
        context->user_stats->ResetAllStats(true);
    else
        context->user_stats->SetAchievement(name.c_str());
    context->user_stats->StoreStats();
}

void SteamBackend::clear_achievement(const std::string &name)
{
    if (!steam_initialized)
        return;
    if (name == reset_all_name)
        context->user_stats->ResetAllStats(true);
    else
        context->user_stats->ClearAchievement(name.c_str());
    context->user_stats->StoreStats();
}

// Makes no StoreStats call of its own, unlike the two achievement methods.
void SteamBackend::set_stat(const std::string &name, float value)
{
    if (!steam_initialized)
        return;
    context->user_stats->SetStat(name.c_str(), value);
}

// Without the overlay the id is appended directly to the prefix, so 123 gives the prefix followed
// by "123", and the prefix must bring its own final slash.
void SteamBackend::show_store(int app_id)
{
    if (!steam_initialized)
        return;
    quillog_line("Show store for ", app_id);
    if (context->utils->IsOverlayEnabled())
        context->friends->ActivateGameOverlayToStore(
            uint32_t(app_id), steamapi::overlay_add_to_cart_and_show);
    else
        open_url(store_url + fast_itoa(app_id));
}

// on_stats_received() runs from inside this call, so without regular updates has_current_stats()
// would stay false.
void SteamBackend::update()
{
    if (!steam_initialized)
        return;
    run_callbacks();
}

} // namespace

// ---- the choice ------------------------------------------------------------

void SteamImpl::init()
{
    // Set back first, so a failed second start does not leave the library backend chosen.
    chosen = &default_backend;
    if (steam_backend.init())
        chosen = &steam_backend;
}

SteamImpl::Impl *SteamImpl::get()
{
    return chosen;
}

const std::string &SteamImpl::get_store_url()
{
    return store_url;
}

void SteamImpl::set_store_url(const std::string &prefix)
{
    store_url = prefix;
}
