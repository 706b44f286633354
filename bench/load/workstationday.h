#pragma once
// One simulated workstation of the load program: its own connection, made as the program
// makes it at start-up, and a test leader's day at 100 times its pace through the system's
// own routines. What it did goes to standard output, one tab-separated line each, for the
// load program that started it:
//   T ACTION MS OK        an action and its milliseconds (OK 1 or 0)
//   M ACTION TEXT         the text a failed action would show the user
//   R NAME                a completed run in the workstation's hands, to be stored
//   S ID NAME ANSWERS     a completed run the routine reported stored
// A run with an R line and no S line was not stored when the workstation stopped. ACTION is
// one of connect, login, list, page, store, open, report, export, backup.

#include <QString>

// How a workstation ends its day: by itself, or (for the load program's test) broken off
// with its first completed run still in hand, killed by a signal or ending with exit code 3.
enum class WorkstationEnd { Day, Signal, ExitCode };

struct WorkstationPlan {
    int index = 0;      // 0..N-1
    double seconds = 0; // the length of the day at 100 times its pace
    QString runTag;     // in every stored name, so that a run is found again by its name
    QString user, password;
    WorkstationEnd end = WorkstationEnd::Day;
};

// Works through the day in the current directory's installation; 0, or 2 when the
// workstation could not connect (the program would have ended at start-up).
int runWorkstationDay(const WorkstationPlan& plan);

// The prefix of the names of the persons the load program registers.
inline QString loadNamePrefix()
{
    return QStringLiteral("Belastning ");
}
