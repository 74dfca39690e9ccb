// A mutex and a condition variable that code outside the platform modules
// can hold without seeing SDL. Both are made when the object is constructed,
// so static instances exist before SDL is initialised.
#ifndef QUILLRUN_MUTEX_H
#define QUILLRUN_MUTEX_H

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;

    void lock();
    void unlock();

    void *handle;
};

class ConditionVariable
{
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable &) = delete;
    ConditionVariable &operator=(const ConditionVariable &) = delete;

    // Waits on a locked mutex until woken or until ms milliseconds have passed.
    void wait(Mutex &mutex, unsigned int ms);
    // Wakes every waiter.
    void broadcast();

    void *handle;
};

#endif
