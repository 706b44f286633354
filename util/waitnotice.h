#pragma once
// Database calls that may wait for another workstation's lock. Such a call runs on a helper
// thread while the calling thread watches it: when it has not returned after a short
// moment, the deliverable's notice is shown (the program: a wait cursor and a line of text;
// the tools: a line on standard error) and taken away when the call returns. Without a
// notice the call simply runs.
#include "tessutil_export.h"

#include <functional>

namespace tessutil {

class TESSUTIL_EXPORT WaitNotice {
  public:
    virtual ~WaitNotice();
    virtual void begin() = 0; // the call has been waiting for a moment
    virtual void poll() = 0;  // called often while it still waits (the program paints here)
    virtual void end() = 0;   // the call has returned
};

// The notice for the whole process (nullptr: none); the caller keeps it alive.
TESSUTIL_EXPORT void setWaitNotice(WaitNotice* notice);

// Runs the call, showing the notice while it waits; returns the call's result.
TESSUTIL_EXPORT int runNoticingWait(const std::function<int()>& call);

} // namespace tessutil
