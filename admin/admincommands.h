#pragma once
#include <QString>

int adminInit();
int adminAddUser(const QString& name);
// Scores answer lines from the file (standard input when empty); see score.cpp.
int adminScore(const QString& inputFile);
