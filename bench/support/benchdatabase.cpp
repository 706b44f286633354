#include "benchdatabase.h"

#include "admincommands.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"

#include <QDir>
#include <cstdio>

void useSettingsIn(const QString& folder)
{
    qputenv("XDG_CONFIG_HOME", QDir(folder).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(folder).filePath(QStringLiteral("machine")).toUtf8());
}

bool openBenchDatabase(const QString& folder, SQLHENV* env, SQLHDBC* dbc)
{
    QDir::setCurrent(folder);
    if (adminInit() != 0)
        return false;
    const QString connection = formatConnectionString(
        defaultConnectionTemplate(), QDir(folder).filePath(QStringLiteral("KESTRIN.mdb")),
        QDir(folder).filePath(QStringLiteral("vadiv.mdw")), {}, {});
    if (!db::fetched(db::openConnection(connection, env, dbc))) {
        std::fprintf(stderr, "no connection to the benchmark database\n");
        return false;
    }
    return true;
}
