// kestrin-admin: the installation tool. It creates the database of an installation in the
// current directory and the test leaders' accounts.
#include "admincommands.h"

#include <QCoreApplication>
#include <cstdio>

static int usage()
{
    std::fprintf(
        stderr,
        "Brug:\n"
        "  kestrin-admin init            opret databasen i denne mappe\n"
        "  kestrin-admin add-user NAVN   opret en testleder (password fra standard input)\n");
    std::fprintf(stderr,
                 "  kestrin-admin score [FIL]     scor svarlinjer (ID, køn, indlæggelse, svar)\n"
                 "                                fra FIL eller standard input\n");
    return 2;
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString& command = args.first();
    if (command == u"init" && args.size() == 1)
        return adminInit();
    if (command == u"add-user" && args.size() == 2)
        return adminAddUser(args[1]);
    if (command == u"score" && args.size() <= 2)
        return adminScore(args.value(1));
    return usage();
}
