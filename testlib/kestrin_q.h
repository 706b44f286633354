#pragma once
// The test library's exported interface: the test run entry and the login.

#include "audit.h"
#include "records.h"

#include <QString>

#include <sql.h>

class QWidget;
struct ScoreRecord;
struct ResponseTimes;

#if defined(KESTRIN_Q_BUILD)
#define KESTRIN_Q_EXPORT __attribute__((visibility("default")))
#else
#define KESTRIN_Q_EXPORT
#endif

extern "C" {

// Carries out one test run (run type 1: on screen, 2: from a paper form) or shows a stored
// result (run type 5) in a modal window owned by parentWindow. Returns 1 when a result
// exists and was shown or stored, 0 otherwise. The record is copied and never written.
KESTRIN_Q_EXPORT int DoVelq_q(QWidget* parentWindow, void* moduleInstance, int runType,
                              int personId, const TestPersonRecord* person, SQLHENV environment,
                              SQLHDBC connection);

// The test leader's login; 1 for a successful login, 0 when the user cancelled.
KESTRIN_Q_EXPORT int DoPwd_Velq(SQLHENV environment, SQLHDBC connection);

// Writes the report of a scored result to a PDF file of A4 pages: the cover page and each
// section k (1..10) whose character k of the selection string is '1'. The answer string holds
// item i at position i; `times` are the test's response times (null: none). The file appears under
// its name only when it is complete (a device or a pipe is written straight through, "-" is
// standard output). Returns 1 written, 0 not written with the reason (UTF-8) in errorText; -k when
// section k is chosen but the report has no such section yet (nothing written).
KESTRIN_Q_EXPORT int DoReportToPdf(const TestPersonRecord* person, const ScoreRecord* scores,
                                   const char* answers, int answerLength, const char* selection,
                                   const char* path, char* errorText, int errorSize,
                                   const ResponseTimes* times = nullptr);

// 1 when report section k (1..10) can be drawn, 0 otherwise.
KESTRIN_Q_EXPORT int DoReportSectionExists(int section);
}

// The number of report sections: they are numbered 1 to this.
constexpr int kSectionCount = 10;

// A run that the program left unfinished (it ended, or the machine stopped, while a person
// answered on screen or a paper form was keyed in), as its recovery file tells it.
struct InterruptedRun {
    TestPersonRecord person; // the particulars the run was started with
    int runType = 0;         // 1 on screen, 2 paper form
    int item = 0;            // the item the run continues at
    int answered = 0;        // items answered so far
    QString setAside;        // a damaged file: where it was put aside ("" when it could not be)
};

extern "C" {

// Looks for an interrupted run of this user: 0 none, 1 found (*run filled in), -1 the file
// was damaged and has been set aside unread (run->setAside).
KESTRIN_Q_EXPORT int DoFindInterruptedRun(InterruptedRun* run);
// Discards the interrupted run.
KESTRIN_Q_EXPORT void DoDiscardInterruptedRun();
// Continues the interrupted run in the test-run window at the item where it stopped, with
// the earlier answers in place; from there on as DoVelq_q with the run's type. Returns as
// DoVelq_q; 0 without a window when there is no intact run to continue.
KESTRIN_Q_EXPORT int DoResumeVelq_q(QWidget* parentWindow, SQLHENV environment, SQLHDBC connection);
}

// The audit trail as the program writes it, naming the leader of the library's login.
// The test leader of the last successful login (DoPwd_Velq or a run's login); empty before.
KESTRIN_Q_EXPORT QString DoLoggedInLeader();
// Appends an audit row by that leader on the program's connection, inside its transaction
// when automatic commit is off. Returns 1 when written; 0 when it could not be, after a
// warning owned by parentWindow: `refusal` (what was not done, when given), then that the
// action could not be recorded, with the database's answer. The caller must then not carry
// out the action, or roll it back.
KESTRIN_Q_EXPORT int DoAuditAction(QWidget* parentWindow, SQLHENV environment, SQLHDBC connection,
                                   db::AuditAction action, int personId, const QString& detail,
                                   const QString& refusal = {});
