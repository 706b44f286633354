#pragma once
// The installation tool's connection to the database of the current directory, made from
// the installation settings exactly as the program makes it.

#include <QString>
#include <sql.h>

struct AdminConnection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool embedded = true; // the SQLite file of the current directory
    ~AdminConnection();
    // Connects; on failure writes the driver's message to standard error. With `create`
    // an embedded database file that does not exist yet is made.
    bool open(bool create = false);
    // Runs one statement; on failure writes the driver's message and returns false.
    bool exec(const QString& sql);
    void printError(SQLHSTMT stmt, const QString& what) const;
};

QString databasePath();
QString workgroupPath();
bool usesEmbeddedDatabase();
