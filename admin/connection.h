#pragma once
// The installation tool's connection to the database of the current directory, made from
// the installation settings exactly as the program makes it.

#include <QString>
#include <functional>
#include <sql.h>

struct InstallSettings;
struct ScoringContext;

struct AdminConnection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool embedded = true; // the SQLite file of the current directory
    ~AdminConnection();
    // Connects; on failure writes the reason to standard error. `databaseFile` replaces the
    // current directory's database file (the file that init is building).
    bool open(const QString& databaseFile = {});
    // Runs one statement; on failure writes the driver's message and returns false.
    bool exec(const QString& sql);
    void printError(SQLHSTMT stmt, const QString& what) const;
    // Scoring over this connection; a failed norm lookup comes to `say` as
    // "normopslag for skala CODE: TEXT", TEXT the fetch result or the driver's message.
    ScoringContext scoringContext(const std::function<void(const QString&)>& say) const;
};

QString databasePath();
QString workgroupPath();
bool usesEmbeddedDatabase();

// Whether the settings' driver can be given every value the connection string template uses,
// the database file `databaseFile` included. When not, the folder or the setting (never its
// value) is named on standard error.
bool settingsCarried(const InstallSettings& settings, const QString& databaseFile);
