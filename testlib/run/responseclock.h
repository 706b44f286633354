#pragma once
// The response times of a run on screen, as a value fed with what happens and when: an item
// shown, an item answered, a pause begun and ended, each at a time t in milliseconds of one
// monotonic clock. The window feeds it from its steady clock; the tests feed it by hand.
//
// An item's time is the time from its last showing before its last answer to that answer,
// less the pauses in between. A repeated answer of the same value is no answer: the time
// and the count of changes stay. A time t earlier than one fed before counts as that
// earlier time, so no time is negative, and a time too long for the table is held at its
// largest value.

#include "responsetimes.h"

#include <QtGlobal>

class ResponseClock {
  public:
    // The times so far.
    const ResponseTimes& times() const { return m_times; }
    // Starts from times kept earlier (a run continued), with nothing shown and no pause.
    void restore(const ResponseTimes& times);
    // A new time base (another clock): nothing shown, no pause; the times stay.
    void restart();

    // The item is on the screen from t.
    void shown(int item, qint64 t);
    // The item got an answer at t: `changed` when it replaces another answer, `same` when it
    // repeats the answer it had (nothing changes then).
    void answered(int item, qint64 t, bool changed, bool same = false);
    // A pause from t to the matching resumed(t); nested calls count once.
    void paused(qint64 t);
    void resumed(qint64 t);

  private:
    qint64 monotonic(qint64 t);
    qint64 pausedSince(qint64 now) const;

    ResponseTimes m_times;
    int m_shownItem = 0;
    qint64 m_shownAt = 0;
    qint64 m_pausedBefore = 0; // pause time of the current showing that has ended
    bool m_inPause = false;
    qint64 m_pauseStart = 0;
    qint64 m_last = 0;
    bool m_any = false;
};
