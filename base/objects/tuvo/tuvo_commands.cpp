/*
 * Publishes a command's outcome and keeps the mutex-guarded list of paths whose caches need
 * dropping.
 */
#include "tuvo_commands.h"

Mutex tuvo_cache_mutex;
std::vector<std::string> tuvo_cache_clears;

void CommandBase::finish(bool ok, const std::string &key)
{
    error = ok ? std::string() : key;
    state.exchange(ok ? TUVO_SUCCEEDED : TUVO_FAILED);
}

void tuvo_add_cache_clear(const std::string &path)
{
    tuvo_cache_mutex.lock();
    tuvo_cache_clears.push_back(path);
    tuvo_cache_mutex.unlock();
}

std::vector<std::string> tuvo_take_cache_clears()
{
    std::vector<std::string> out;
    tuvo_cache_mutex.lock();
    // Swapping empties the shared list, so each entry is handed out once.
    out.swap(tuvo_cache_clears);
    tuvo_cache_mutex.unlock();
    return out;
}
