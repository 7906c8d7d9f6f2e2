// Instructions retired in user space by this thread, through the kernel's performance counters
// (perf_event_open). Where the platform has no such counter or does not permit it (a virtual
// machine without one, a strict perf_event_paranoid, a container, another system) the counter is
// simply unavailable: the benchmarks report time alone and say once why.
#pragma once

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace bench {

class InstructionCounter {
public:
    InstructionCounter()
    {
#if defined(__linux__)
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof(attr);
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        const long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
        if (fd < 0) {
            reason_ = std::string("perf_event_open: ") + std::strerror(errno);
            return;
        }
        fd_ = static_cast<int>(fd);
        // Some virtual machines open the event but never count: a short run that counts nothing
        // is no counter either.
        resume();
        benchmark::DoNotOptimize(reason_.size());
        pause();
        if (read() == 0) {
            reason_ = "the instruction counter counts nothing here";
            close(fd_);
            fd_ = -1;
        }
#else
        reason_ = "no instruction counter on this platform";
#endif
    }
    ~InstructionCounter()
    {
#if defined(__linux__)
        if (fd_ >= 0)
            close(fd_);
#endif
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }

    void resume()
    {
#if defined(__linux__)
        if (fd_ >= 0)
            ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
#endif
    }
    void pause()
    {
#if defined(__linux__)
        if (fd_ >= 0)
            ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
#endif
    }

    // Instructions counted while resumed since the counter was opened.
    uint64_t read() const
    {
        uint64_t count = 0;
#if defined(__linux__)
        if (fd_ >= 0 && ::read(fd_, &count, sizeof(count)) != static_cast<ssize_t>(sizeof(count)))
            count = 0;
#endif
        return count;
    }

    // Adds `name`, the `counted` instructions per iteration, to the benchmark's counters, or says
    // once on standard error why there is none.
    void report(benchmark::State& bench, const char* name, uint64_t counted) const
    {
        if (available()) {
            bench.counters[name] = benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
            return;
        }
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "%s not counted: %s\n", name, reason_.c_str());
        said = true;
    }

private:
    int fd_ = -1;
    std::string reason_;
};

}  // namespace bench
