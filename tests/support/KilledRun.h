#pragma once

#include <cstdio>
#include <functional>
#include <iostream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rumblix::test
{
/** Runs body in a child process forked from this one, as a run of the program that
    is killed part-way: body ends itself with killHere (or a signal the kernel sends)
    where the kill is to land, leaving on disk exactly what such a run leaves. The
    child never returns into the test; no assertion may run in it, and it must not
    use a database connection the parent opened (close it before, reopen after).
    Returns the number of the signal that ended the child, 0 when body returned. */
inline int runKilledPartWay (const std::function<void()>& body)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush (nullptr);

    const pid_t child = ::fork();
    if (child == 0)
    {
        // No core file for a kill by SIGXFSZ.
        const rlimit noCore{0, 0};
        ::setrlimit (RLIMIT_CORE, &noCore);
        body();
        ::_exit (0);
    }

    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return -1;
    return WIFSIGNALED (status) ? WTERMSIG (status) : 0;
}

/** Ends this process at once, as SIGKILL does, without any clean-up. */
[[noreturn]] inline void killHere()
{
    ::kill (::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

/** Lets no file of this process grow past limitBytes from now on: the write that
    would is cut short (with killed, the kernel ends the process with SIGXFSZ there,
    as a kill part-way through a copy would; else the write fails or comes up short,
    as on a disk that has just filled up). The earlier limit comes back when it goes. */
class ScopedFileSizeLimit
{
public:
    ScopedFileSizeLimit (rlim_t limitBytes, bool killed)
    {
        ::getrlimit (RLIMIT_FSIZE, &earlier);
        earlierHandler = ::signal (SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        rlimit limit = earlier;
        limit.rlim_cur = limitBytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &earlier);
        ::signal (SIGXFSZ, earlierHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit earlier{};
    void (*earlierHandler) (int) = SIG_DFL;
};
} // namespace rumblix::test
