// kestrin-admin init --upgrade: this version's columns and tables added to an installation
// made by an earlier version, every row kept. The tool's other commands do the same on first
// use (adminaudit.cpp); this one says what it did.
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "connection.h"
#include "schemaupgrade.h"

#include <cstdio>

int adminUpgrade()
{
    AdminConnection c;
    if (!c.open())
        return 1;
    const db::SchemaResult r = db::upgradeSchema(c.env, c.dbc, {});
    if (!r.ok) {
        std::fprintf(stderr, "kestrin-admin: %s\n",
                     qPrintable(adminText(7004).arg(
                         r.diagnostic.message.isEmpty() ? adminText(7000) : r.diagnostic.message)));
        return 1;
    }
    std::printf("%s\n", qPrintable(adminText(r.upgraded ? 7005 : 7006)));
    return 0;
}
