#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;

// The sub-commands as the tool's dispatch table calls them: each takes the words after its
// name, parses them itself and returns the tool's exit code.
int initCommand(const QStringList& args);
int usersCommand(const QStringList& args); // users.cpp
int auditCommand(const QStringList& args); // auditcommand.cpp
int listCommand(const QStringList& args);  // list.cpp
int addUserCommand(const QStringList& args);
int scoreCommand(const QStringList& args);
int exportCommand(const QStringList& args); // export.cpp
int backupCommand(const QStringList& args); // backup.cpp
int configCommand(const QStringList& args); // config.cpp
int reportCommand(const QStringList& args); // report.cpp

// The tool's application object: the graphical one on the off-screen platform for the
// report, which draws with fonts; the plain one otherwise (report.cpp).
std::unique_ptr<QCoreApplication> adminApplication(int& argc, char** argv);

struct InitOptions {
    bool replaceEmpty = false; // replace an existing database file that holds no person
    QString group;             // the group that shares the files (empty: owner only)
    bool upgrade = false;      // add this version's columns and tables to an existing database
};
int adminInit(const InitOptions& options = {});
int adminAddUser(const QString& name); // users.cpp
// Adds this version's columns and tables to an existing database (upgrade.cpp).
int adminUpgrade();
// Scores answer lines from the file (standard input when empty); see score.cpp.
int adminScore(const QString& inputFile);
