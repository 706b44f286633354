#pragma once
// What the load program checks once the workstations have stopped: every run a workstation
// was told was stored is there whole (its person row and its answer row, as they were
// answered), and the register as a whole holds no half-stored run, no ID twice and an audit
// trail whose chain verifies.

#include "dbresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct StoredRun {
    int id = 0;
    QString name;
    QByteArray answers;
};

// The runs of the list that are not in the database as they were stored.
int lostRuns(const DbConnection& connection, const QList<StoredRun>& runs);

struct RegisterCheck {
    bool ok = false; // every question could be asked
    long loadPersons = 0;
    long withoutAnswers = 0; // persons of the load without an answer row
    long answersWithout = 0; // answer rows without their person
    long duplicateIds = 0;   // person IDs held by more than one person row or answer row
    long storedTwice = 0;    // runs of the load stored under two IDs
    bool auditWhole = false; // the chain verifies
    int auditRows = 0;
    QString failure; // the question that could not be asked
    bool whole() const
    {
        return ok && withoutAnswers == 0 && answersWithout == 0 && duplicateIds == 0 &&
               storedTwice == 0 && auditWhole;
    }
};
RegisterCheck checkRegister(const DbConnection& connection, const QString& namePrefix);

// One number asked of the database; -1 when the question fails.
long scalarOf(const DbConnection& connection, const QString& sql);
