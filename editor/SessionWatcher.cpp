/*
 * Polls the logon flag every second after Start; the first check that finds no logon emits
 * sessionEnded.
 */
#include "editor/SessionWatcher.h"

#include "core/SessionKeyMapping.h"

namespace {
constexpr int kIntervalMs = 1000;
}

SessionWatcher::SessionWatcher(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
}

void SessionWatcher::Start()
{
    timer_.start();
}

void SessionWatcher::Check()
{
    if (ended_ || SessionKeyMapping::IsLoggedOn())
        return;
    // Set before emitting, so any later tick returns early.
    ended_ = true;
    timer_.stop();
    emit sessionEnded();
}
