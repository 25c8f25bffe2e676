#include "QuitSignalWatcher.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> quitSignalArrived { false };
static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onQuitSignal (int)
{
    quitSignalArrived.store (true);
}

void setHandler (int signalNumber, void (*handler) (int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = flags;
    sigaction (signalNumber, &action, nullptr);
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> onQuitRequested) : onQuit (std::move (onQuitRequested))
{
    quitSignalArrived.store (false);
    // SA_RESETHAND: the first signal asks politely, a second one ends the process.
    setHandler (SIGTERM, onQuitSignal, SA_RESETHAND);
    setHandler (SIGINT, onQuitSignal, SA_RESETHAND);
    startTimer (100);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();
    setHandler (SIGTERM, SIG_DFL, 0);
    setHandler (SIGINT, SIG_DFL, 0);
}

bool QuitSignalWatcher::hasQuitSignalArrived() noexcept
{
    return quitSignalArrived.load();
}

void QuitSignalWatcher::timerCallback()
{
    if (delivered || ! quitSignalArrived.load())
        return;

    // The request itself may retry while dialogs close; it is made once from here.
    delivered = true;
    if (onQuit)
        onQuit();
}
