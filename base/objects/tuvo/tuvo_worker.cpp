#include "tuvo_worker.h"

#include "platform_thread.h"
#include "quillog.h"
#include "runstate.h"
#include "tuvo_protocol.h"
#include "tuvohttp.h"

#include <chrono>
#include <cstdlib>

std::vector<CommandBase *> in_commands;
std::vector<CommandBase *> out_commands;
Mutex tuvo_mutex;
ConditionVariable tuvo_cond;
bool tuvo_closing = false;
CommandBase *cond_cmd = nullptr;
bool cond_trigger = false;

namespace
{

// Guarded by tuvo_mutex.
void *tuvo_thread = nullptr;
bool worker_running = false;
bool worker_exited = true;

void run_command(CommandBase *cmd)
{
    // Cancelled before it went out: nothing is sent.
    if (cmd->cancelled) {
        cmd->finish(false, "networkerror");
        return;
    }
    // One deadline for the whole request, its list or record and its files
    // alike, the one the menus wait for; a cancel ends its transfers at
    // their next wait.
    tuvohttp_set_request_bounds(&cmd->cancelled, quilhttp::now() + tuvohttp_timeout.load());
    switch (cmd->type) {
    case TUVO_DOWNLOAD:
        process_download(*static_cast<DownloadCommand *>(cmd));
        break;
    case TUVO_UPLOAD:
        process_upload(*static_cast<UploadCommand *>(cmd));
        break;
    case TUVO_LIST:
        process_list_levels(*static_cast<ListCommand *>(cmd));
        break;
    case TUVO_REPORT:
        process_report(*static_cast<ReportCommand *>(cmd));
        break;
    default:
        cmd->finish(false, "networkerror");
        break;
    }
    tuvohttp_set_request_bounds(nullptr, 0.0);
}

void stop_at_exit()
{
    // Long enough for the transfers to notice the cancel.
    if (!tuvo_stop_worker(2.0))
        quillog_line("Level sharing: the worker did not end in time");
}

} // namespace

void queue_command(CommandBase *cmd)
{
    tuvo_mutex.lock();
    bool running = worker_running;
    if (running)
        in_commands.push_back(cmd);
    out_commands.push_back(cmd);
    tuvo_mutex.unlock();
    if (!running) {
        quillog_line("Level sharing: no worker, the request fails");
        cmd->finish(false, "networkerror");
        return;
    }
    tuvo_cond.broadcast();
}

int tuvo_thread_func(void *)
{
    tuvohttp_init();
    for (;;) {
        tuvo_mutex.lock();
        // A command queued while the last one ran goes out at once.
        if (in_commands.empty() && !tuvo_closing)
            tuvo_cond.wait(tuvo_mutex, 100);
        if (tuvo_closing) {
            tuvo_mutex.unlock();
            break;
        }
        CommandBase *cmd = nullptr;
        if (!in_commands.empty()) {
            cmd = in_commands.front();
            in_commands.erase(in_commands.begin());
        }
        tuvo_mutex.unlock();
        if (cmd != nullptr)
            run_command(cmd);
    }
    tuvohttp_deinit();
    tuvo_mutex.lock();
    worker_exited = true;
    tuvo_mutex.unlock();
    tuvo_cond.broadcast();
    return 0;
}

void tuvo_start_worker()
{
    static bool exit_hook = false;
    tuvo_mutex.lock();
    if (worker_running || !worker_exited) {
        tuvo_mutex.unlock();
        return;
    }
    tuvo_closing = false;
    worker_exited = false;
    worker_running = true;
    tuvo_mutex.unlock();
    tuvohttp_cancel_all(false);
    void *t = platform_start_thread(tuvo_thread_func, "QuillrunThread", nullptr);
    tuvo_mutex.lock();
    if (t == nullptr) {
        worker_running = false;
        worker_exited = true;
    }
    tuvo_thread = t;
    tuvo_mutex.unlock();
    if (t == nullptr) {
        quillog_line("Level sharing: could not start the worker");
        return;
    }
    if (!exit_hook) {
        exit_hook = true;
        RunState::call_on_exit(stop_at_exit);
        // A process that ends without the game's exit sequence (a test, an
        // early exit) must not leave the worker waiting on its lock while
        // the process's statics, the lock among them, are torn down.
        std::atexit(stop_at_exit);
    }
}

bool tuvo_worker_running()
{
    tuvo_mutex.lock();
    bool r = worker_running;
    tuvo_mutex.unlock();
    return r;
}

bool tuvo_stop_worker(double max_seconds)
{
    tuvo_mutex.lock();
    if (!worker_running) {
        tuvo_mutex.unlock();
        return true;
    }
    tuvo_closing = true;
    worker_running = false;
    tuvo_mutex.unlock();
    tuvohttp_cancel_all(true);
    tuvo_cond.broadcast();

    using clock = std::chrono::steady_clock;
    auto end = clock::now() + std::chrono::duration<double>(max_seconds);
    tuvo_mutex.lock();
    while (!worker_exited && clock::now() < end)
        tuvo_cond.wait(tuvo_mutex, 20);
    bool exited = worker_exited;
    void *t = exited ? tuvo_thread : nullptr;
    if (exited)
        tuvo_thread = nullptr;
    tuvo_mutex.unlock();
    if (t != nullptr)
        platform_wait_thread(t);
    return exited;
}

void tuvo_discard_commands()
{
    tuvo_mutex.lock();
    for (CommandBase *c : out_commands)
        delete c;
    out_commands.clear();
    in_commands.clear();
    tuvo_mutex.unlock();
    delete cond_cmd;
    cond_cmd = nullptr;
    cond_trigger = false;
    tuvo_take_cache_clears();
}
