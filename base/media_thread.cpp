/*
 * Wraps SDL's mutex and condition variable, each object owning one handle from construction to
 * destruction.
 */
#include "mutex.h"

#include <SDL.h>

Mutex::Mutex()
{
    handle = SDL_CreateMutex();
}

Mutex::~Mutex()
{
    SDL_DestroyMutex(static_cast<SDL_mutex *>(handle));
}

void Mutex::lock()
{
    SDL_LockMutex(static_cast<SDL_mutex *>(handle));
}

void Mutex::unlock()
{
    SDL_UnlockMutex(static_cast<SDL_mutex *>(handle));
}

ConditionVariable::ConditionVariable()
{
    handle = SDL_CreateCond();
}

ConditionVariable::~ConditionVariable()
{
    SDL_DestroyCond(static_cast<SDL_cond *>(handle));
}

// The caller must hold the mutex: SDL releases it while waiting and takes it again before
// returning, whether woken or timed out.
void ConditionVariable::wait(Mutex &mutex, unsigned int ms)
{
    SDL_CondWaitTimeout(static_cast<SDL_cond *>(handle),
                        static_cast<SDL_mutex *>(mutex.handle), ms);
}

void ConditionVariable::broadcast()
{
    SDL_CondBroadcast(static_cast<SDL_cond *>(handle));
}
