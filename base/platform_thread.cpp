/*
 * Hides SDL threads behind untyped handles and asks the Linux kernel for thread ids and run-queue
 * waiting times.
 */
#include "platform_thread.h"

#include <SDL.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

void *platform_start_thread(int (*fn)(void *), const char *name, void *data)
{
    return SDL_CreateThread(fn, name, data);
}

void platform_wait_thread(void *thread)
{
    // A failed start's null handle is accepted; the thread's result is discarded.
    if (thread != nullptr)
        SDL_WaitThread(static_cast<SDL_Thread *>(thread), nullptr);
}

int platform_thread_id()
{
    // The system call runs once per thread; later calls return the cached id.
    static thread_local const int id = int(syscall(SYS_gettid));
    return id;
}

double platform_thread_waited(int id)
{
    // The scheduler's own count: its second field is the time spent
    // waiting on a run queue, in nanoseconds.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", id);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1.0;
    char text[128];
    // One byte stays free for the terminator sscanf needs.
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return -1.0;
    text[n] = '\0';
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2)
        return -1.0;
    // For example, 2500000000 becomes 2.5.
    return double(waited) * 1e-9;
}
