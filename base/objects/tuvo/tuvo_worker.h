// The level-sharing queues and the one worker thread of the process. The
// main thread queues commands; the worker runs them one at a time in queue
// order; the main thread reports finished ones back at most one per tick,
// strictly in queue order (TuvoImpl::update).
#ifndef QUILLRUN_TUVO_WORKER_H
#define QUILLRUN_TUVO_WORKER_H

#include "mutex.h"
#include "tuvo_commands.h"

#include <vector>

extern std::vector<CommandBase *> in_commands;
extern std::vector<CommandBase *> out_commands; // main thread only
extern Mutex tuvo_mutex;
extern ConditionVariable tuvo_cond;
extern bool tuvo_closing;
extern CommandBase *cond_cmd;
extern bool cond_trigger;

// Main thread. Without a running worker the command fails at once with
// "networkerror" (and a log line), and is reported like any other.
void queue_command(CommandBase *cmd);
int tuvo_thread_func(void *);

// Starts the worker unless one runs; the first start also registers the
// bounded stop with the exit handlers.
void tuvo_start_worker();
bool tuvo_worker_running();
// Ends the worker: running transfers give up at their next wait, and this
// waits at most max_seconds for the thread. False when it did not end.
bool tuvo_stop_worker(double max_seconds);
// Deletes every queued and reported command (the worker must be stopped).
void tuvo_discard_commands();

#endif
