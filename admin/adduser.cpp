// kestrin-admin add-user NAME: a test leader account with a hashed password.
#include "admincommands.h"
#include "commandline.h"
#include "connection.h"
#include "odbc.h"
#include "passwordhash.h"
#include "secretinput.h"

#include <cstdio>
#include <cstring>

// Takes the name through the input checks, the password, the hash and the database in that order,
// so wrong input ends with 2 before a connection is opened. A failed hash, a failed database step
// or a name already in SEC ends with 1.
int adminAddUser(const QString& name)
{
    if (!argumentIsUtf8(name)) {
        std::fprintf(stderr, "kestrin-admin: %s Intet er ændret.\n",
                     qPrintable(notUtf8Reason("brugernavnet")));
        return 2;
    }
    // The login uses the first 9 characters of each field and wants at least 3.
    if (name.size() < 3 || name.size() > 9) {
        std::fprintf(stderr, "kestrin-admin: brugernavnet skal have 3 til 9 tegn.\n");
        return 2;
    }
    QString password, reason;
    if (!readSecretLine("Password: ", &password, &reason)) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(reason));
        return 2;
    }
    // size() counts UTF-16 units, not bytes: "søren" is 5, although it takes 6 bytes in UTF-8.
    if (password.size() < 3 || password.size() > 9) {
        std::fprintf(stderr, "kestrin-admin: passwordet skal have 3 til 9 tegn.\n");
        return 2;
    }
    QByteArray hashed = passwordhash::hash(password);
    // The typed text is overwritten before the hash is tested, so the failure return below comes
    // after it too.
    password.fill(u'\0');
    if (hashed.isEmpty()) {
        std::fprintf(stderr, "kestrin-admin: passwordet kunne ikke hashes.\n");
        return 1;
    }

    AdminConnection c;
    if (!c.open())
        return 1;
    {
        // This block ends before the insert statement is made, so the check statement and its
        // bindings are gone by then.
        db::Statement check(c.dbc);
        db::TextParam user(name);
        db::IntColumn count;
        // The || chain stops at the first step that fails. COUNT(*) gives one row even for an
        // empty table, so a fetch without a row is an error here, not a sign that the name is
        // free.
        if (!db::succeeded(db::prepare(check, "SELECT COUNT(*) FROM SEC WHERE USERID = ?")) ||
            !db::succeeded(user.bind(check, 1, 64)) || !db::fetched(db::execute(check)) ||
            !db::succeeded(count.bind(check, 1)) || !db::fetched(SQLFetch(check))) {
            c.printError(check, QStringLiteral("SEC kan ikke læses"));
            return 1;
        }
        if (count.value > 0) {
            std::fprintf(stderr, "kestrin-admin: brugeren %s findes allerede. Intet er ændret.\n",
                         qPrintable(name));
            return 1;
        }
    }
    db::Statement insert(c.dbc);
    db::TextParam user(name), value(QString::fromLatin1(hashed));
    if (!db::succeeded(db::prepare(insert, "INSERT INTO SEC (USERID, PASSWORD) VALUES (?, ?)")) ||
        !db::succeeded(user.bind(insert, 1, 64)) || !db::succeeded(value.bind(insert, 2, 255)) ||
        !db::fetched(db::execute(insert))) {
        c.printError(insert, QStringLiteral("brugeren kan ikke oprettes"));
        return 1;
    }
    db::commit(c.env, c.dbc);
    std::printf("Testlederen %s er oprettet.\n", qPrintable(name));
    return 0;
}

int addUserCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("add-user"), QStringLiteral("NAVN"),
                     QStringLiteral("Opretter en testleder. Passwordet læses fra standard input "
                                    "(uden ekko fra en terminal)."));
    line.addArgument(QStringLiteral("NAVN"),
                     QStringLiteral("testlederens brugernavn, 3 til 9 tegn"));
    // Exactly one argument is let through; first() below relies on that, as it needs a non-empty
    // list.
    if (const auto done = line.parse(args, 1, 1))
        return *done;
    return adminAddUser(line.arguments().first());
}
