#pragma once
// What this version adds to an installation's database, made by an earlier "kestrin-admin
// init": on SEC the columns ACTIVE (0 = the account is disabled; 1 or NULL = active) and
// LASTLOGIN (the last successful login, ISO 8601 UTC text), the audit trail AUDITLOG
// (audit.h), the response times RESPONSETIMES (responsetimes.h) and the indexes of the
// register list's orders (personorder.h). "kestrin-admin init" creates them with the other
// tables; an existing database gets them from "kestrin-admin init --upgrade" or on first use,
// keeping every row.

#include "odbc.h"

#include <QString>
#include <QStringList>

namespace db {

// Whether the connection reaches PostgreSQL (otherwise the embedded SQLite database).
bool isPostgres(SQLHDBC dbc);

// The statements that add this version's columns, tables and indexes to a database with the
// four tables of the earlier version, in order, in the dialect of the engine.
QStringList schemaAdditions(bool postgres);

struct SchemaResult {
    bool ok = false;
    bool upgraded = false; // something was added now
    Diagnostic diagnostic;
};

// Whether the database already has this version's columns, tables and indexes.
bool schemaIsCurrent(SQLHDBC dbc);
// Whether SEC has this version's columns ACTIVE and LASTLOGIN.
bool hasAccountColumns(SQLHDBC dbc);

// Adds what is missing, in one transaction with an audit row SCHEMA_UPGRADED by `leader`
// (nothing when the database is current). Two workstations upgrading at once are both
// content: the one that finds the work done by the other reports no upgrade. The account
// needs the right to alter SEC and create tables; without it the driver's refusal is
// returned, and the database stays as it was.
SchemaResult upgradeSchema(SQLHENV env, SQLHDBC dbc, const QString& leader);

} // namespace db
