#pragma once
#include <QString>

int adminInit();
int adminAddUser(const QString& name);
