#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process with a failure when the code in its scope does not return in
// time: a hang then fails its test instead of blocking the whole run for good.
class Watchdog
{
public:
    Watchdog (std::chrono::seconds limit, std::string what) : description (std::move (what))
    {
        guard = std::thread (
            [this, limit]
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (! woken.wait_for (lock, limit, [this]
                                      { return done; }))
                {
                    std::fprintf (stderr, "\nFAILED: %s did not return within %lld s\n", description.c_str(),
                                  (long long) limit.count());
                    std::fflush (stderr);
                    std::_Exit (1);
                }
            });
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        woken.notify_one();
        guard.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::string description;
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::thread guard;
};
