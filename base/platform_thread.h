// Named threads for modules that may not see SDL.
#ifndef QUILLRUN_PLATFORM_THREAD_H
#define QUILLRUN_PLATFORM_THREAD_H

// Starts fn(data) on a new thread; null when it cannot be made.
void *platform_start_thread(int (*fn)(void *), const char *name, void *data);
// Waits for the thread to end; the handle is gone afterwards.
void platform_wait_thread(void *thread);

#endif
