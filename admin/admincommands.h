#pragma once
#include <QString>
#include <QStringList>

// The sub-commands as the tool's dispatch table calls them: each takes the words after its
// name, parses them itself and returns the tool's exit code.
int initCommand(const QStringList& args);
int addUserCommand(const QStringList& args);
int scoreCommand(const QStringList& args);
int exportCommand(const QStringList& args); // export.cpp
int backupCommand(const QStringList& args); // backup.cpp
int configCommand(const QStringList& args); // config.cpp

struct InitOptions {
    bool replaceEmpty = false; // replace an existing database file that holds no person
    QString group;             // the group that shares the files (empty: owner only)
};
int adminInit(const InitOptions& options = {});
int adminAddUser(const QString& name);
// Scores answer lines from the file (standard input when empty); see score.cpp.
int adminScore(const QString& inputFile);
