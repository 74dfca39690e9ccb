// Named threads for modules that may not see SDL.
#ifndef QUILLRUN_PLATFORM_THREAD_H
#define QUILLRUN_PLATFORM_THREAD_H

// Starts fn(data) on a new thread; null when it cannot be made.
void *platform_start_thread(int (*fn)(void *), const char *name, void *data);
// Waits for the thread to end; the handle is gone afterwards.
void platform_wait_thread(void *thread);
// The calling thread's id, for platform_thread_waited.
int platform_thread_id();
// The time the thread of the id (one of this process's) has spent ready to
// run while other threads had the processors, in seconds; negative where
// the system does not say.
double platform_thread_waited(int id);

#endif
