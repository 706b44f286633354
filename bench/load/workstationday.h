#pragma once
// One simulated workstation of the load program: its own connection, made as the program
// makes it at start-up, and a test leader's day at 100 times its pace through the system's
// own routines. What it did goes to standard output, one tab-separated line each, for the
// load program that started it:
//   T ACTION MS OK        an action and its milliseconds (OK 1 or 0)
//   M ACTION TEXT         the text a failed action would show the user
//   S ID NAME ANSWERS     a completed run the routine reported stored
//   P NAME                a completed run still not stored when the workstation stopped
// ACTION is one of connect, login, list, store, open, report, export, backup.

#include <QString>

struct WorkstationPlan {
    int index = 0;      // 0..N-1
    double seconds = 0; // the length of the day at 100 times its pace
    QString runTag;     // in every stored name, so that a run is found again by its name
    QString user, password;
};

// Works through the day in the current directory's installation; 0, or 2 when the
// workstation could not connect (the program would have ended at start-up).
int runWorkstationDay(const WorkstationPlan& plan);

// The prefix of the names of the persons the load program registers.
inline QString loadNamePrefix()
{
    return QStringLiteral("Belastning ");
}
