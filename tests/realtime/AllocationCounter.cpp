/*
 * Defines the C allocation functions and the pthread lock functions anew for the whole test
 * program; each notes the call and passes it on to the real one. A call counts only if its
 * thread's flag is set, which ScopedRealtimeCheck does for its lifetime, while the totals are
 * shared by all threads. free needs no counterpart here, as the memory still comes from glibc's
 * allocator.
 */
#include "realtime/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

// glibc's own entry points, called directly because looking them up with dlsym could itself
// allocate and come back into the functions below.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace
{
// A flag and not a depth, so checks must not be nested on a thread: the inner one's end would stop
// the outer one's counting.
thread_local bool watching = false;
std::atomic<long> allocationCount { 0 };
std::atomic<long> lockCount { 0 };

void noteAllocation()
{
    if (watching)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteLock()
{
    if (watching)
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

template <typename Fn>
Fn next (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace rtcheck
{
ScopedRealtimeCheck::ScopedRealtimeCheck() { watching = true; }
ScopedRealtimeCheck::~ScopedRealtimeCheck() { watching = false; }

Counts current()
{
    return { allocationCount.load(), lockCount.load() };
}

void reset()
{
    allocationCount = 0;
    lockCount = 0;
}
} // namespace rtcheck

// The C allocator, as JUCE's HeapBlock and std::vector reach it.
extern "C" void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t n, size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

extern "C" int posix_memalign (void** out, size_t alignment, size_t size)
{
    noteAllocation();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12;
}

// Locks that can block the audio thread.
extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    noteLock();
    static auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    return real (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    // An attempt counts whether or not it gets the lock.
    noteLock();
    static auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    return real (m);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    noteLock();
    static auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    return real (l);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    noteLock();
    static auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    return real (l);
}
