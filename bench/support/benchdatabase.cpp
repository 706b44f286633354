/*
 * Sets up and tears down a throwaway installation: the constructor redirects the settings,
 * create() runs the installation tool in the folder, and open() adds the connection that the
 * destructor closes.
 */
#include "benchdatabase.h"

#include "admincommands.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"

#include <QDir>
#include <cstdio>

BenchInstallation::BenchInstallation()
{
    useSettingsIn(folder_.path());
}

BenchInstallation::~BenchInstallation()
{
    // This runs before folder_ is destroyed, so the connection is closed before the database file
    // is deleted.
    db::closeConnection(&env, &dbc);
}

bool BenchInstallation::create()
{
    QDir::setCurrent(folder_.path());
    if (adminInit() != 0) {
        std::fprintf(stderr, "the benchmark database could not be created\n");
        return false;
    }
    return true;
}

bool BenchInstallation::open()
{
    if (!create())
        return false;
    if (!db::openInstallConnection(readInstallSettings(), filePath(QStringLiteral("KESTRIN.mdb")),
                                   filePath(QStringLiteral("vadiv.mdw")), &env, &dbc)
             .connected()) {
        std::fprintf(stderr, "no connection to the benchmark database\n");
        return false;
    }
    return true;
}
