// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Interrupt.h"

#include "cli/ExitStatus.h"

#include "core/SaveGate.h"
#include "engine/convert/LibreOffice.h"
#include "engine/convert/Workspace.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace orv::cli {

namespace {
// Lock-free, so the handlers may set it.
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_stopping{false}; // SIGTERM came: the stopper thread ends the program
static_assert(std::atomic<bool>::is_always_lock_free);

// The SIGTERM handler only writes to this pipe; the stopper thread reads it and does the rest,
// which no signal handler may do.
int g_stopPipe[2] = {-1, -1};

std::mutex g_cleanupMutex;
std::function<void()> g_cleanup;

extern "C" void onInterrupt(int)
{
    g_interrupted.store(true);
}

extern "C" void onTerminate(int)
{
    const int savedErrno = errno;
    g_interrupted.store(true);
    g_stopping.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
    errno = savedErrno;
}

[[noreturn]] void stopAtOnce()
{
    static const char message[] = "orvanite-batch: stopped by SIGTERM; the documents being checked were abandoned.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    core::SaveGate::closeAndWait();
    engine::convert::LibreOffice::killRunning();
    {
        const std::lock_guard lock(g_cleanupMutex);
        if (g_cleanup)
            g_cleanup();
    }
    engine::convert::Workspace::removeNow();
    ::_exit(ExitCannotFinish);
}

void waitForTerminate()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(g_stopPipe[0], &byte, 1);
        if (got == 1)
            stopAtOnce();
        if (got < 0 && errno == EINTR)
            continue;
        return; // the pipe is gone: nothing more to wait for
    }
}

} // namespace

void InstallInterruptHandler()
{
    struct sigaction interrupt = {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESETHAND; // the next one takes the default action
    sigaction(SIGINT, &interrupt, nullptr);

    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0)
        return; // without the pipe SIGTERM keeps its default action, which ends the program too
    std::thread(waitForTerminate).detach();
    struct sigaction terminate = {};
    terminate.sa_handler = onTerminate;
    sigemptyset(&terminate.sa_mask);
    terminate.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &terminate, nullptr);
}

bool InterruptRequested()
{
    return g_interrupted.load();
}

bool StopRequested()
{
    return g_stopping.load();
}

void HoldIfStopping()
{
    if (!g_stopping.load())
        return;
    // The stopper thread ends the program; until then this thread must not go on to write a
    // report or run the destructors of what the stopper is removing.
    for (;;)
        ::pause();
}

void SetStopCleanup(std::function<void()> cleanup)
{
    const std::lock_guard lock(g_cleanupMutex);
    g_cleanup = std::move(cleanup);
}

} // namespace orv::cli
