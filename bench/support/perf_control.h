#pragma once
// Lets perf record only the part of a benchmark that is timed. A run started as
//
//   mkfifo /tmp/ctl /tmp/ack
//   export KORVO_BENCH_PERF_CONTROL=/tmp/ctl KORVO_BENCH_PERF_ACK=/tmp/ack
//   perf record --control=fifo:/tmp/ctl,/tmp/ack -D -1 -- <benchmark> ...
//
// starts with perf's events off (-D -1); the benchmark says "enable" on the control FIFO
// just before the work it times and "disable" after it, so the untimed set-up around it
// (a game started afresh, a level left again) stays out of the profile. With an ack FIFO
// named, each command waits until perf has answered it, so no event of the timed work is
// lost to a late switch. Without the variable nothing is opened and nothing is said.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvo::bench {

class PerfControl {
public:
    static PerfControl& instance()
    {
        static PerfControl control;
        return control;
    }

    void enable() { say("enable\n"); }
    void disable() { say("disable\n"); }

    PerfControl(const PerfControl&) = delete;
    PerfControl& operator=(const PerfControl&) = delete;

private:
    PerfControl()
    {
        const char* control = std::getenv("KORVO_BENCH_PERF_CONTROL");
        if (!control || !*control)
            return;
        // perf holds both FIFOs open from its start, so neither open waits for it.
        control_ = ::open(control, O_WRONLY | O_CLOEXEC);
        if (control_ < 0)
            std::fprintf(stderr, "perf control: cannot open %s\n", control);
        const char* ack = std::getenv("KORVO_BENCH_PERF_ACK");
        if (control_ >= 0 && ack && *ack) {
            ack_ = ::open(ack, O_RDONLY | O_CLOEXEC);
            if (ack_ < 0)
                std::fprintf(stderr, "perf control: cannot open %s\n", ack);
        }
    }
    ~PerfControl()
    {
        if (ack_ >= 0)
            ::close(ack_);
        if (control_ >= 0)
            ::close(control_);
    }

    void say(const char* command)
    {
        if (control_ < 0)
            return;
        const std::size_t size = std::strlen(command);
        if (::write(control_, command, size) != static_cast<ssize_t>(size)) {
            std::fprintf(stderr, "perf control: cannot say %s", command);
            return;
        }
        if (ack_ < 0)
            return;
        // perf answers "ack\n" once the command has taken effect.
        char answer[8];
        std::size_t got = 0;
        while (got < 4) {
            const ssize_t n = ::read(ack_, answer + got, 4 - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }

    int control_ = -1;
    int ack_ = -1;
};

} // namespace korvo::bench
