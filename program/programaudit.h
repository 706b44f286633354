#pragma once
// The program's rows of the audit trail (audit.h): an export, a backup, a person removed, an
// interrupted run continued or discarded, and the end of the program. Each names the test
// leader of the last login (the test library's) and is appended on the program's connection,
// inside its transaction when automatic commit is off. Nothing here shows a box: a row that
// cannot be written comes back as a failure whose text, the caller's words for what was not
// done followed by the database's answer, the caller shows (DoShowDbError); the caller then
// does not carry the action out, or rolls it back. An export's detail is kestrin-admin's too
// (exportfile::auditDetail).

#include "audit.h"
#include "database.h"

#include <QString>

// Appends the row by the logged-in leader: 1, or 0 with `refusal` and the driver's text.
DbResult recordAction(const DbConnection& connection, db::AuditAction action, int personId,
                      const QString& detail, const QString& refusal);

// `text`, followed by the database's answer when it gave one.
QString withDatabaseAnswer(const QString& text, const QString& answer);

// The detail of an interrupted run continued or discarded: the kind of run ("skærm" or
// "papir"), the item where it stopped and the number of answers given.
QString interruptedRunDetail(int runType, int item, int answered);
