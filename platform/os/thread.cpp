/*
 * Wraps Linux scheduling calls for the calling thread and a process-wide memory barrier built on
 * membarrier. The barrier must be registered once per process, which process_barrier_available()
 * does on its first call and process_barrier() relies on.
 */
#include "platform/os/thread.h"

#include <atomic>
#include <cerrno>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool set_current_thread_priority(ThreadPriority priority)
{
    if (priority == ThreadPriority::below_normal) {
        // A Linux thread has its own nice value: a little nicer than the process.
        errno = 0;
        // getpriority() may return -1 as a valid nice value, so only errno, cleared beforehand,
        // tells a failure.
        const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return errno == 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), now + 2) == 0;
    }
    sched_param param{};
    int policy = SCHED_OTHER;
    if (priority != ThreadPriority::normal) {
        policy = SCHED_FIFO;
        const int lo = sched_get_priority_min(SCHED_FIFO);
        const int hi = sched_get_priority_max(SCHED_FIFO);
        // Linux's FIFO range is 1 to 99, so high becomes 50 and time_critical 99.
        param.sched_priority = priority == ThreadPriority::time_critical ? hi : (lo + hi) / 2;
    }
    return pthread_setschedparam(pthread_self(), policy, &param) == 0;
}

bool pin_current_thread(int processor)
{
    if (processor < 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Index 33 wraps to processor 1.
    CPU_SET(processor % 32, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

int current_processor() { return sched_getcpu(); }

int processor_count()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

namespace {

bool register_process_barrier()
{
    // The query returns a bit mask of supported commands; both the barrier and its registration
    // are needed, as the kernel refuses the private barrier to an unregistered process.
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) ||
        !(commands & MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED))
        return false;
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

} // namespace

bool process_barrier_available()
{
    // Static initialisation runs once even when threads race here, and latecomers wait for its
    // answer.
    static const bool available = register_process_barrier();
    return available;
}

void process_barrier()
{
    if (!process_barrier_available() || syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

} // namespace platform
