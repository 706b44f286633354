/*
 * Measures how long an item is in view before it is answered, less the pauses, and counts changed
 * answers in m_times. Callers pass in the time: shown starts an item's measurement, paused and
 * resumed bracket a break, and answered stores the result.
 */
#include "responseclock.h"

#include <algorithm>
#include <limits>

void ResponseClock::restore(const ResponseTimes& times)
{
    m_times = times;
    restart();
}

void ResponseClock::restart()
{
    m_shownItem = 0;
    m_shownAt = 0;
    m_pausedBefore = 0;
    m_inPause = false;
    m_pauseStart = 0;
    m_last = 0;
    m_any = false;
}

qint64 ResponseClock::monotonic(qint64 t)
{
    // A time earlier than the last one is replaced by the last, so the clock never runs backwards.
    if (m_any && t < m_last)
        return m_last;
    m_any = true;
    m_last = t;
    return t;
}

qint64 ResponseClock::pausedSince(qint64 now) const
{
    qint64 paused = m_pausedBefore;
    // Only the part of a pause after the item appeared counts: shown at 5000, paused from 4000,
    // now 7000 adds 2000.
    if (m_inPause)
        paused += now - std::max(m_pauseStart, m_shownAt);
    return paused;
}

void ResponseClock::shown(int item, qint64 t)
{
    t = monotonic(t);
    m_shownItem = item;
    m_shownAt = t;
    m_pausedBefore = 0;
}

void ResponseClock::answered(int item, qint64 t, bool changed, bool same)
{
    t = monotonic(t);
    if (same || item < 1 || item > kItemCount)
        return;
    ItemTime& time = m_times.items[size_t(item)];
    qint64 ms = 0;
    if (item == m_shownItem)
        ms = std::max<qint64>(0, t - m_shownAt - pausedSince(t));
    time.milliseconds = int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
    if (changed && time.changes < std::numeric_limits<int>::max())
        ++time.changes;
}

void ResponseClock::paused(qint64 t)
{
    t = monotonic(t);
    if (m_inPause)
        return;
    m_inPause = true;
    m_pauseStart = t;
}

void ResponseClock::resumed(qint64 t)
{
    t = monotonic(t);
    if (!m_inPause)
        return;
    if (m_shownItem)
        m_pausedBefore += t - std::max(m_pauseStart, m_shownAt);
    m_inPause = false;
}
