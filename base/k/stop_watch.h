#pragma once
// Timing and background work that screens and the level share.
//
// A stop watch counts milliseconds from its start until it is stopped, and keeps the
// count while stopped; resumed, it goes on from there. It reads the precise clock
// (k/ticks.h), or a clock the caller reads, in milliseconds (the application loop's,
// which a test drives):
//
//   korvo::StopWatch watch;
//   watch.start();
//   ...
//   if (watch.elapsed_ms() > 5000) ...
//
// A background worker runs one piece of work on a thread of its own; the work looks at
// the stop flag it is given and ends early once it is set. stop_and_wait sets the flag
// and waits for the thread, without a time limit:
//
//   korvo::BackgroundWorker worker;
//   worker.start([](const std::atomic<bool>& stop) { while (!stop) step(); });
//   worker.stop_and_wait();
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace korvo {

class StopWatch {
public:
    // Over the precise clock.
    void start();
    void stop();
    void resume();
    std::uint64_t elapsed_ms() const;

    // Over the caller's clock: now is its reading in milliseconds. A clock read earlier
    // than the start counts as no time.
    void start(std::uint64_t now_ms);
    void stop(std::uint64_t now_ms);
    void resume(std::uint64_t now_ms);
    std::uint64_t elapsed_ms(std::uint64_t now_ms) const;

    bool stopped() const { return m_stopped; }

private:
    std::uint64_t m_start = 0;
    std::uint64_t m_stored = 0;
    bool m_stopped = false;
};

class BackgroundWorker {
public:
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    BackgroundWorker() = default;
    // Stops and waits: no work outlives its worker.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Waits for the work before (stopping it first), then runs this one with the flag clear.
    void start(Work work);
    // Sets the stop flag and, when a thread runs or has run, waits for it and lets it go.
    void stop_and_wait();
    // A thread is held (running, or ended and not yet waited for).
    bool has_thread() const { return m_thread.joinable(); }
    bool stop_requested() const { return m_stop; }
    // Sets the flag without waiting (the work ends at its next look).
    void request_stop() { m_stop = true; }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace korvo
