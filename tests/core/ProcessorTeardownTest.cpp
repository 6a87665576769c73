#include "core/ParameterLayout.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>

namespace
{
// Keeps the message thread dispatching (timers, posted calls) until `done`.
void dispatchUntil (const std::atomic<bool>& done)
{
    while (! done.load())
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Some hosts create, run and destroy instances on a thread of their own while the
// message thread runs the instances' timers. A few live at a time, each with its
// poller and meter timer due, so destruction meets timers in flight: no callback
// may reach an instance once its destructor runs.
TEST (ProcessorTeardown, InstancesDestroyedOffTheMessageThreadAreNeverCalledBack)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    std::atomic<bool> done { false };
    std::atomic<int> cycles { 0 };

    std::thread host ([&]
                      {
                          std::mt19937 random (5);
                          std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
                          std::uniform_int_distribution<int> pause (0, 3);
                          std::deque<std::unique_ptr<ProcessorHarness>> alive;

                          for (int i = 0; i < 3000; ++i)
                          {
                              auto h = std::make_unique<ProcessorHarness> (2, 48000.0, 256);
                              h->prepare();
                              h->setParameter (talve::params::id::talveDrive, 3.0f + (float) (i % 5));
                              h->render (512, [&] (int, int) { return noise (random); }, 256);
                              alive.push_back (std::move (h));

                              if (alive.size() > 6)
                                  alive.pop_front();

                              std::this_thread::sleep_for (std::chrono::milliseconds (pause (random)));
                              cycles.fetch_add (1);
                          }
                          alive.clear();
                          done = true; });

    dispatchUntil (done);
    host.join();
    pumpMessages (50);
    EXPECT_EQ (cycles.load(), 3000);
}
} // namespace
