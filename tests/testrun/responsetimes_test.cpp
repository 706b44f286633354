// Response times as values, without a window: the clock fed with what happens and when, and
// what the report's section 10 makes of the times.
#include "responseclock.h"
#include "responsetimesection.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// What the window tells the clock.
struct Event {
    // Changed and Same are both a further answer to an item: Changed replaces the time and adds to
    // the count, Same leaves both alone.
    enum Kind { Shown, Answered, Changed, Same, Paused, Resumed } kind;
    qint64 t;
    // Stays 0 for Paused and Resumed, which concern no single item.
    int item = 0;
};

// These makers take the time first, so a case reads as a timeline; the clock's own methods take
// the item first.
Event shown(qint64 t, int item)
{
    return {Event::Shown, t, item};
}
Event answered(qint64 t, int item)
{
    return {Event::Answered, t, item};
}
Event changed(qint64 t, int item)
{
    return {Event::Changed, t, item};
}
Event same(qint64 t, int item)
{
    return {Event::Same, t, item};
}
Event paused(qint64 t)
{
    return {Event::Paused, t};
}
Event resumed(qint64 t)
{
    return {Event::Resumed, t};
}

void feed(ResponseClock& clock, const Event& e)
{
    // Three kinds end in answered(): the third argument marks a changed answer, the fourth an
    // answer equal to the one before.
    switch (e.kind) {
    case Event::Shown:
        clock.shown(e.item, e.t);
        break;
    case Event::Answered:
        clock.answered(e.item, e.t, false);
        break;
    case Event::Changed:
        clock.answered(e.item, e.t, true);
        break;
    case Event::Same:
        clock.answered(e.item, e.t, false, true);
        break;
    case Event::Paused:
        clock.paused(e.t);
        break;
    case Event::Resumed:
        clock.resumed(e.t);
        break;
    }
}

// Each item on screen from `start`, answered after `ms`, then the window's 300 ms pause.
std::vector<Event> steadyRun(int items, qint64 start, int ms)
{
    std::vector<Event> events;
    // Each item moves t on by ms + 300. With start 50 and ms 1200, item 1 is shown at 50 and
    // answered at 1250, and item 2 is shown at 1550, when the pause ends. Counting the pause would
    // give 1500 instead of 1200.
    qint64 t = start;
    for (int item = 1; item <= items; ++item) {
        events.push_back(shown(t, item));
        t += ms;
        events.push_back(answered(t, item));
        events.push_back(paused(t));
        t += 300;
        events.push_back(resumed(t));
    }
    return events;
}

// Every item shown and answered while one pause runs: keys that waited in the pause's queue.
std::vector<Event> answeredInAPause()
{
    // The pause runs from 10 to 5000, and the events at 11 to 185 all fall inside it, so every
    // item takes 0. Item 1 is shown a second time at 11, which discards the 10 ms it had been on
    // screen before the pause.
    std::vector<Event> events{shown(0, 1), paused(10)};
    for (int item = 1; item <= kItemCount; ++item) {
        events.push_back(shown(10 + item, item));
        events.push_back(answered(10 + item, item));
    }
    events.push_back(resumed(5000));
    return events;
}

std::vector<Event> tenThousandChanges()
{
    // The first answer is no change, so the count ends at 10000. The last change comes at 11500,
    // and the time runs from the showing at 1000: 10500 ms.
    std::vector<Event> events{shown(1000, 7), answered(1500, 7)};
    for (int i = 1; i <= 10000; ++i)
        events.push_back(changed(1500 + i, 7));
    return events;
}

using Expected = std::map<int, ItemTime>; // items not named have no time

struct ClockCase {
    const char* name;
    std::vector<Event> events;
    Expected expected;
};

} // namespace

TEST(ResponseClock, TimesFromTheEventsFed)
{
    // The times fed are 64-bit but the table holds int, so an answer at three times this value
    // must be held at it and not wrap round.
    const int intMax = std::numeric_limits<int>::max();
    Expected steady;
    for (int item = 1; item <= kItemCount; ++item)
        steady[item] = {1200, 0};
    Expected zeros;
    for (int item = 1; item <= kItemCount; ++item)
        zeros[item] = {0, 0};

    // The time is answer minus showing minus the pause between them: shown at 0, paused 200 to
    // 500, answered at 900 gives 600. With a pause begun at 100 and again at 150, the first start
    // counts: 500 - 200 = 300. Time never runs back: item 6, shown at 3000 after the clock had
    // reached 5000, counts from 5000, so its answer at 5600 gives 600.
    const std::vector<ClockCase> cases = {
        {"shown to answered", {shown(100, 1), answered(1600, 1)}, {{1, {1500, 0}}}},
        {"a whole run at a steady pace, pauses left out", steadyRun(kItemCount, 50, 1200), steady},
        {"a pause between showing and answer is left out",
         {shown(0, 3), paused(200), resumed(500), answered(900, 3)},
         {{3, {600, 0}}}},
        {"a change that waited in the pause counts up to the pause",
         {shown(100, 4), answered(400, 4), paused(400), resumed(700), changed(700, 4)},
         {{4, {300, 1}}}},
        {"shown within a pause: the time starts when the pause ends",
         {paused(400), shown(500, 2), resumed(800), answered(1000, 2)},
         {{2, {200, 0}}}},
        {"answered inside a pause before its end",
         {paused(0), shown(0, 9), answered(50, 9)},
         {{9, {0, 0}}}},
        {"a run answered entirely within a pause's queue", answeredInAPause(), zeros},
        {"a pause begun twice ends once",
         {shown(0, 5), paused(100), paused(150), resumed(300), answered(500, 5)},
         {{5, {300, 0}}}},
        {"an end without a pause changes nothing",
         {shown(0, 5), resumed(100), answered(500, 5)},
         {{5, {500, 0}}}},
        {"the last answer of a changed item counts from its last showing",
         {shown(0, 10), answered(2000, 10), shown(2300, 11), answered(3000, 11), shown(3300, 10),
          changed(3700, 10)},
         {{10, {400, 1}}, {11, {700, 0}}}},
        {"the same answer again changes neither time nor count",
         {shown(0, 12), answered(800, 12), shown(5000, 12), same(9000, 12)},
         {{12, {800, 0}}}},
        {"an item answered without being shown takes 0",
         {shown(0, 1), answered(700, 2)},
         {{2, {0, 0}}}},
        {"the clock going backwards gives no negative time",
         {shown(5000, 5), answered(4000, 5), shown(3000, 6), answered(5600, 6)},
         {{5, {0, 0}}, {6, {600, 0}}}},
        {"a pause whose end lies before its start counts as none",
         {shown(1000, 8), paused(2000), resumed(1500), answered(2500, 8)},
         {{8, {1500, 0}}}},
        {"a time longer than the table holds is held at its largest",
         {shown(0, 175), answered(qint64(intMax) * 3, 175)},
         {{175, {intMax, 0}}}},
        {"10,000 changes on one item", tenThousandChanges(), {{7, {10500, 10000}}}},
        {"items outside 1..175 are passed by",
         {shown(0, 0), answered(10, 0), shown(20, 176), answered(30, 176)},
         {}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock for each case, so no open pause or showing carries over from the one before.
        ResponseClock clock;
        for (const Event& e : c.events)
            feed(clock, e);
        // Starts at slot 0, which belongs to no item, so an event for item 0 that left a trace
        // would show up here. Items the case does not name must still equal a default ItemTime,
        // which catches a time booked on the wrong item.
        for (int item = 0; item <= kItemCount; ++item) {
            const auto it = c.expected.find(item);
            const ItemTime want = it == c.expected.end() ? ItemTime{} : it->second;
            EXPECT_EQ(clock.times().items[size_t(item)], want) << "item " << item;
        }
    }
}

TEST(ResponseClock, ARestartOrARestoreKeepsTimesAndForgetsTheShowing)
{
    ResponseClock clock;
    clock.shown(3, 10000);
    clock.answered(3, 12000, false);
    clock.shown(4, 12300);
    // Left open on purpose: the restart must forget this pause as well, or item 5 below would get
    // no time.
    clock.paused(12400);
    // Another window with a clock of its own, starting at 0: no time earlier than before
    // is taken for a step back, and item 4's old showing is gone.
    clock.restart();
    // The showing at 12300 is forgotten, so this counts as an item answered without being shown
    // and takes 0.
    clock.answered(4, 500, false);
    clock.shown(5, 600);
    clock.answered(5, 900, false);
    EXPECT_EQ(clock.times().items[3], (ItemTime{2000, 0}));
    EXPECT_EQ(clock.times().items[4], (ItemTime{0, 0}));
    EXPECT_EQ(clock.times().items[5], (ItemTime{300, 0}));
    // Items 3, 4 and 5. A time of 0 is still a time and is counted.
    EXPECT_EQ(clock.times().count(), 3);

    ResponseClock continued;
    // The restored times are the starting point: item 3 gets a new time of 250 and its first
    // change, while item 5, not touched again, keeps its 300.
    continued.restore(clock.times());
    continued.shown(3, 0);
    continued.answered(3, 250, true);
    EXPECT_EQ(continued.times().items[3], (ItemTime{250, 1}));
    EXPECT_EQ(continued.times().items[5], (ItemTime{300, 0}));
}

// --- what section 10 makes of the times ------------------------------------------------------

namespace {

ResponseTimes timesOf(const std::map<int, ItemTime>& items)
{
    // Items not in the map keep their default, which the summary counts as having no time.
    ResponseTimes times;
    for (const auto& [item, time] : items)
        times.items[size_t(item)] = time;
    return times;
}

} // namespace

// The median of an even count is the mean of the middle two, rounded down: 900 and 1500 give 1200,
// 999 and 1000 give 999. A time is fast when it is strictly under the threshold. Two times of the
// largest int need a sum wider than int. The changed items are listed by number, even one that has
// no time.
TEST(ResponseSection, SummaryOfTheTimes)
{
    const struct {
        const char* name;
        std::map<int, ItemTime> items;
        int threshold;
        int timed, median, fast;
        QList<int> changed;
    } cases[] = {
        {"no times", {}, 1000, 0, 0, 0, {}},
        {"an odd count: the middle time",
         {{1, {3000, 0}}, {2, {500, 0}}, {3, {1000, 2}}},
         1000,
         3,
         1000,
         1,
         {3}},
        {"an even count: the mean of the middle two",
         {{1, {400, 0}}, {2, {900, 1}}, {3, {1500, 0}}, {175, {8000, 1}}},
         1000,
         4,
         1200,
         2,
         {2, 175}},
        {"the threshold itself is not under it",
         {{5, {999, 0}}, {6, {1000, 0}}},
         1000,
         2,
         999,
         1,
         {}},
        {"another threshold",
         {{5, {999, 0}}, {6, {1000, 0}}, {7, {1999, 0}}},
         2000,
         3,
         1000,
         3,
         {}},
        {"the largest times do not overflow the median",
         {{1, {std::numeric_limits<int>::max(), 0}}, {2, {std::numeric_limits<int>::max(), 0}}},
         1000,
         2,
         std::numeric_limits<int>::max(),
         0,
         {}},
        {"a change without a time is listed", {{9, {-1, 1}}}, 1000, 0, 0, 0, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResponseSummary s = summarizeResponses(timesOf(c.items), c.threshold);
        EXPECT_EQ(s.timed, c.timed);
        EXPECT_EQ(s.medianMs, c.median);
        EXPECT_EQ(s.fastCount, c.fast);
        EXPECT_EQ(s.changedItems, c.changed);
    }
}

// The top is a round value that covers the longest time, as long as that stays under about four
// medians. With a median of 1500, a longest time of 4200 gives 5000, but 600000 gives just 10000.
// The threshold has to fit as well: 3000 gives 5000 though the longest time is 900. Beyond 30 s
// the value is in whole minutes, so 70000 becomes 120000.
TEST(ResponseSection, PlotAxisTop)
{
    const struct {
        int median, longest, threshold, top;
    } cases[] = {
        {0, 0, 1000, 1000},           // all answers at once: the threshold still shows
        {800, 1800, 1000, 2000},      // a round value above the longest
        {1500, 4200, 1000, 5000},     // under four medians
        {1500, 600000, 1000, 10000},  // one long pause does not flatten the rest
        {20000, 70000, 1000, 120000}, // whole minutes beyond 30 s
        {400, 900, 3000, 5000},       // never below the threshold
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1000, 60000000},
    };
    for (const auto& c : cases) {
        ResponseSummary s;
        // The longest time is passed separately, so the median is the one field this test needs to
        // fill.
        s.medianMs = c.median;
        EXPECT_EQ(responsePlotTopMs(s, c.longest, c.threshold), c.top)
            << c.median << " " << c.longest << " " << c.threshold;
    }
}
