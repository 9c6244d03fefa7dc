/*
 * Times intervals that can be paused, and runs work on a background thread, one at a time. The
 * watch's calls without a time read the clock and pass it to the overloads that do the work.
 */
#include "k/stop_watch.h"

#include "k/ticks.h"

namespace korvo {

namespace {
std::uint64_t precise_now_ms() { return ticks_to_ms(ticks_now()); }
} // namespace

void StopWatch::start() { start(precise_now_ms()); }
void StopWatch::stop() { stop(precise_now_ms()); }
void StopWatch::resume() { resume(precise_now_ms()); }
std::uint64_t StopWatch::elapsed_ms() const { return elapsed_ms(precise_now_ms()); }

void StopWatch::start(std::uint64_t now_ms)
{
    m_start = now_ms;
    m_stored = 0;
    m_stopped = false;
}

void StopWatch::stop(std::uint64_t now_ms)
{
    if (m_stopped)
        return;
    m_stored = elapsed_ms(now_ms);
    m_stopped = true;
}

void StopWatch::resume(std::uint64_t now_ms)
{
    if (!m_stopped)
        return;
    // Moves the start back by the time already stored: 300 stored and resumed at 1000 gives a
    // start of 700, so 1200 reads as 500.
    m_start = now_ms >= m_stored ? now_ms - m_stored : 0;
    m_stopped = false;
}

std::uint64_t StopWatch::elapsed_ms(std::uint64_t now_ms) const
{
    if (m_stopped)
        return m_stored;
    // A time before the start gives 0 instead of wrapping round.
    return now_ms > m_start ? now_ms - m_start : 0;
}

BackgroundWorker::~BackgroundWorker() { stop_and_wait(); }

void BackgroundWorker::start(Work work)
{
    stop_and_wait();
    // Cleared only after the old thread has been joined, so that thread cannot miss its stop
    // request.
    m_stop = false;
    m_thread = std::thread([this, work = std::move(work)] { work(m_stop); });
}

void BackgroundWorker::stop_and_wait()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace korvo
