#pragma once
// The installation tool's side of the audit trail: its connection brought up to this
// version's tables on first use, and the rows of its own commands. A command that reads or
// changes a person's data or the accounts records itself first, or in the transaction of its
// change; when the row cannot be written, the command does nothing and ends with exit code 1.

#include "audit.h"

#include <QString>
#include <QStringList>

struct AdminConnection;

// "kestrin-admin: WHAT: the driver's message" on standard error.
void printDbFailure(const QString& what, const db::Diagnostic& diagnostic);

// Opens the installation's connection and adds this version's columns and tables when they
// are missing. False after a message on standard error.
bool openCurrentDatabase(AdminConnection& c);

// Records an action of the tool (the test leader is empty: the tool runs under the
// operating-system account recorded with it). False after a message.
bool recordAdminAction(AdminConnection& c, db::AuditAction action, int personId,
                       const QString& detail);

// Opens the installation's connection for a command that reads or changes a person's data
// (report, export, backup), once its arguments are found right, and records the command with
// its words as the detail and the person ID it concerns (0: none). False after a message: the
// command then does nothing.
bool openRecorded(AdminConnection& c, const QString& command, const QStringList& args,
                  int personId = 0);
