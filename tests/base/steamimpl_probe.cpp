// Chooses the store backend the way the program's entry does, then writes
// the backend's answers and, when the stand-in store library was loaded, the
// calls it received. The store tests run it with different library folders,
// since the system loader's search path is fixed when a process starts.
#include "fake_steam_api.h"
#include "platform_library.h"
#include "steamimpl.h"

#include <cstdio>

int main()
{
    SteamImpl::init();
    SteamImpl::Impl *s = SteamImpl::get();
    s->unlock_achievement("WIN_1");
    s->clear_achievement("WIN_1");
    s->set_stat("moves", 3.0f);
    s->show_store(345670);
    s->update();
    printf("enabled %d\ninitialized %d\nstats %d\nlanguage %s\nuser %llu\nunlocked %d\n",
           s->is_enabled(), s->is_initialized(), s->has_current_stats(),
           s->get_language().c_str(), (unsigned long long)s->get_user_id(),
           s->is_achievement_unlocked("WIN_1"));
    auto state = reinterpret_cast<FakeStore *(*)()>(platform_get_function(
        platform_load_library("libsteam_api.so"), "fake_store_state"));
    if (state != nullptr) {
        printf("calls");
        for (const std::string &c : state()->calls)
            printf(" [%s]", c.c_str());
        printf("\n");
    }
    return 0;
}
