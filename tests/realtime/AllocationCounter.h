#pragma once

#include <atomic>

// Counts heap allocations and lock calls made by the current thread while a
// ScopedRealtimeCheck is alive.
namespace rtcheck
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
};

class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck();
    ~ScopedRealtimeCheck();
};

Counts current();
void reset();
} // namespace rtcheck
