#pragma once
// While a database call waits for another workstation's lock: the wait cursor, and a line
// of text at the foot of the active window, until the call returns.
#include "waitnotice.h"

#include <QPointer>

class QLabel;

class DatabaseWaitNotice : public tessutil::WaitNotice {
  public:
    void begin() override;
    void poll() override;
    void end() override;

  private:
    QPointer<QLabel> m_label;
};

// Shows the notice for every database call of the process from now on / no longer.
void installDatabaseWaitNotice();
void removeDatabaseWaitNotice();
