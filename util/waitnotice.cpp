#include "waitnotice.h"

#include <chrono>
#include <future>
#include <thread>

namespace tessutil {

namespace {
// A statement that has not returned in this time waits for a lock (or a slow server); an
// ordinary one has long returned.
constexpr std::chrono::milliseconds kNoticeAfter{2000};
constexpr std::chrono::milliseconds kPollEvery{30};

WaitNotice*& installed()
{
    static WaitNotice* notice = nullptr;
    return notice;
}
} // namespace

WaitNotice::~WaitNotice() = default;

void setWaitNotice(WaitNotice* notice)
{
    installed() = notice;
}

int runNoticingWait(const std::function<int()>& call)
{
    WaitNotice* notice = installed();
    if (!notice)
        return call();
    std::packaged_task<int()> task(call);
    std::future<int> result = task.get_future();
    std::thread worker(std::move(task));
    if (result.wait_for(kNoticeAfter) != std::future_status::ready) {
        notice->begin();
        while (result.wait_for(kPollEvery) != std::future_status::ready)
            notice->poll();
        notice->end();
    }
    worker.join();
    return result.get();
}

} // namespace tessutil
