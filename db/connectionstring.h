#pragma once
// ODBC connection strings: a template from the installation settings filled with the four
// values (database file, workgroup file, user, password), and read back into key/value
// pairs. A value never becomes a key of its own: one that could is enclosed in braces, or
// refused when the template's driver does not read braces there.

#include <QList>
#include <QString>

// The four values of a connection string template, in the order of its "%s".
enum class ConnectionValue { Database, Workgroup, User, Password, None };

// Whether the template names the SQLite3 driver: the database is then a file in the
// installation's folder rather than on a server.
bool embeddedDatabaseTemplate(const QString& templ);

// The first value that the template uses and that its driver cannot be given as one value,
// or None. A value that holds ';', braces or blanks at its ends needs braces around it,
// and not every driver reads them: the SQLite3 driver reads none (everything after a ';'
// would become keys of their own), psqlODBC only around the password (its user name would
// arrive with the braces). A NUL ends the string early for every driver.
ConnectionValue uncarriedConnectionValue(const QString& templ, const QString& database,
                                         const QString& workgroup, const QString& user,
                                         const QString& password);

// Fills the template's four "%s" in order; "%1" to "%4" name a value by its place, so a
// template for a database server can leave out the two file paths. A value that holds ';', braces
// or blanks at its ends is enclosed in braces (inner '}' doubled) so it stays one value. When
// the driver cannot carry a value the template uses (uncarriedConnectionValue), the result is
// empty: no connection is made with a string whose keys a value could have changed.
QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password);

// The "key=value" pairs of a connection string in their order: keys trimmed and in lower
// case, values trimmed unless in braces, which are unwrapped ("}}" is one '}').
struct ConnectionPair {
    QString key, value;
};
QList<ConnectionPair> connectionPairs(const QString& connection);

// The values of a connection string that the PostgreSQL tools take, by their keys and the
// keys' other spellings.
struct ConnectionValues {
    QString host, port, database, user, password, sslmode;
};
ConnectionValues parseConnectionString(const QString& connection);
