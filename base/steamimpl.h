// The store backend: achievements, statistics, the store's language and its
// page. Chosen once at start-up: the backend over the store client library
// ("libsteam_api.so", loaded at run time) when that library is present and
// starts, else the backend that does nothing.
#ifndef QUILLRUN_STEAMIMPL_H
#define QUILLRUN_STEAMIMPL_H

#include <cstdint>
#include <string>

// Web address of an app's store page, to which the decimal app id is
// appended; shown when the client's overlay is not available.
const char *const default_store_url = "https://store.steampowered.com/app/";

class SteamImpl
{
public:
    // The backend interface. An instance of this class itself is the
    // backend that does nothing.
    class Impl
    {
    public:
        virtual const std::string &get_language();
        virtual uint64_t get_user_id();
        virtual bool has_current_stats();
        virtual bool is_initialized();
        virtual bool is_enabled();
        virtual bool is_achievement_unlocked(const std::string &name);
        virtual void unlock_achievement(const std::string &name);
        virtual void clear_achievement(const std::string &name);
        virtual void set_stat(const std::string &name, float value);
        virtual void show_store(int app_id);
        // Delivers the client's notifications; once per tick.
        virtual void update();
    };

    // Called first by main: chooses the backend.
    static void init();
    static Impl *get();

    // The store-page address prefix; default_store_url until set.
    static const std::string &get_store_url();
    static void set_store_url(const std::string &prefix);
};

#endif
