// kestrin-admin users list|add|reset|disable|enable, and add-user, the older name of
// "users add". No account is ever deleted: the audit trail keeps naming its leader.
#include "accounts.h"
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "passwordhash.h"
#include "secretinput.h"
#include "tableoutput.h"

#include <cstdio>

namespace {

// Refusals go to standard error, so they do not mix with a listing on standard output.
void refuse(const QString& reason)
{
    std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(reason));
}

bool utf8Name(const QString& name)
{
    if (argumentIsUtf8(name))
        return true;
    refuse(notUtf8Reason(adminText(7030)) + u' ' + adminText(7031));
    return false;
}

// Whether the name may become an account: UTF-8, no blank or control character (a name that
// differs from another by a blank cannot be told from it at the login), 3 to 9 characters as
// the login reads them. Says why not.
bool acceptableName(const QString& name)
{
    if (!utf8Name(name))
        return false;
    // The format category catches characters that take no visible room, such as the zero-width
    // space, which isSpace does not report.
    for (const QChar c : name)
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            refuse(adminText(7029) + u' ' + adminText(7031));
            return false;
        }
    // Counted in code points: a character outside the basic plane takes two QChars but counts once
    // here. "Bo" is refused, a name of nine letters passes and one of ten does not.
    if (name.toUcs4().size() < 3 || name.toUcs4().size() > 9) {
        refuse(adminText(7028));
        return false;
    }
    return true;
}

// The stored form of a password read from standard input; empty after a message.
QByteArray readPassword()
{
    QString password, reason;
    // The byte array behind the prompt is a temporary that lives until the whole call has
    // returned, so the pointer stays valid while the line is being read.
    if (!readSecretLine(adminText(7034).toUtf8().constData(), &password, &reason)) {
        refuse(reason);
        return {};
    }
    if (password.size() < 3 || password.size() > 9) {
        refuse(adminText(7032));
        return {};
    }
    // The hash has to be made before the fill below, which replaces every character of the
    // password with a null.
    QByteArray hashed = passwordhash::hash(password);
    password.fill(u'\0');
    // An empty result stands for failure in this function. The message is printed here, so the
    // caller only has to test for emptiness and choose the exit code.
    if (hashed.isEmpty())
        refuse(adminText(7033));
    return hashed;
}

// The exit code and message of a change's outcome; `done` is the text of a change made.
int reportChange(const db::AccountChangeResult& r, const QString& name, int done, int unchanged)
{
    // Unchanged exits with 0 just as Done does, so a script that asks for a state the account
    // already has does not see an error. Refused changes go to standard error with 1, and Failed
    // leaves the switch for the database message below.
    switch (r.outcome) {
    case db::AccountChange::Done:
        std::printf("%s\n", qPrintable(adminText(done).arg(name)));
        return 0;
    case db::AccountChange::Unchanged:
        std::printf("%s\n", qPrintable(adminText(unchanged).arg(name)));
        return 0;
    case db::AccountChange::Exists:
        refuse(adminText(7035).arg(name));
        return 1;
    case db::AccountChange::Missing:
        refuse(adminText(7036).arg(name));
        return 1;
    case db::AccountChange::LastActive:
        refuse(adminText(7037).arg(name));
        return 1;
    case db::AccountChange::Failed:
        break;
    }
    printDbFailure(adminText(7003), r.diagnostic);
    return 1;
}

// Opens the database and, when the name is already taken (`mustExist` false) or not there
// (`mustExist` true), refuses before a password is asked for; then reads the new password
// and makes the change with its stored form. The change checks the name again in its own
// transaction, against another workstation in between.
template <class Change>
int withNewPassword(const QString& name, bool mustExist, int doneText, Change&& change)
{
    AdminConnection c;
    if (!openCurrentDatabase(c))
        return 1;
    const db::AccountLookup existing = db::readAccount(c.env, c.dbc, name);
    if (!existing.ok)
        return reportChange({db::AccountChange::Failed, existing.diagnostic}, name, doneText,
                            doneText);
    if (existing.found != mustExist)
        return reportChange(
            {mustExist ? db::AccountChange::Missing : db::AccountChange::Exists, {}}, name,
            doneText, doneText);
    const QByteArray hashed = readPassword();
    if (hashed.isEmpty())
        return 2;
    return reportChange(change(c, hashed), name, doneText, doneText);
}

int usersAdd(const QString& name)
{
    if (!acceptableName(name))
        return 2;
    return withNewPassword(name, false, 7038, [&](AdminConnection& c, const QByteArray& hashed) {
        return db::addAccount(c.env, c.dbc, name, hashed, {});
    });
}

int usersReset(const QString& name)
{
    if (!utf8Name(name))
        return 2;
    return withNewPassword(name, true, 7039, [&](AdminConnection& c, const QByteArray& hashed) {
        return db::resetPassword(c.env, c.dbc, name, hashed, {});
    });
}

int usersSetActive(const QString& name, bool active)
{
    if (!utf8Name(name))
        return 2;
    AdminConnection c;
    if (!openCurrentDatabase(c))
        return 1;
    // The first pair of texts is for a change made, the second for an account already in that
    // state: disabling prints 7040 or 7042, enabling 7041 or 7043.
    return reportChange(db::setAccountActive(c.env, c.dbc, name, active, {}), name,
                        active ? 7041 : 7040, active ? 7043 : 7042);
}

QString kindText(db::PasswordKind kind)
{
    switch (kind) {
    case db::PasswordKind::Argon2id:
        return adminText(7051);
    case db::PasswordKind::Plain:
        return adminText(7052);
    case db::PasswordKind::None:
        break;
    }
    return adminText(7053);
}

int usersList(OutputFormat format)
{
    AdminConnection c;
    // The audit row is written before the accounts are read. If it cannot be recorded, the command
    // stops and nothing is listed.
    if (!openCurrentDatabase(c) || !recordAdminAction(c, db::AuditAction::AdminUsersListed, 0, {}))
        return 1;
    const db::AccountsResult r = db::listAccounts(c.env, c.dbc);
    if (!r.ok) {
        printDbFailure(adminText(7001), r.diagnostic);
        return 1;
    }
    QList<QVariantList> rows;
    // The wording for an account that has never logged in is put in for the text form alone. Tsv
    // and json pass the empty value on, so a program need not recognise a phrase.
    for (const db::Account& a : r.accounts)
        rows << QVariantList{a.user, adminText(a.active ? 7048 : 7049),
                             a.lastLogin.isEmpty() && format == OutputFormat::Text ? adminText(7050)
                                                                                   : a.lastLogin,
                             kindText(a.kind)};
    printRows(format,
              {{QStringLiteral("USER"), adminText(7044)},
               {QStringLiteral("ACTIVE"), adminText(7045)},
               {QStringLiteral("LAST_LOGIN"), adminText(7046)},
               {QStringLiteral("PASSWORD"), adminText(7047)}},
              rows);
    return 0;
}

} // namespace

int usersCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("users"), adminText(7021), adminText(7022));
    line.addArgument(adminText(7580), adminText(7023));
    line.addArgument(adminText(7089), adminText(7024), QStringLiteral("[%1]").arg(adminText(7089)));
    const QCommandLineOption format(QStringLiteral("format"), adminText(7067), adminText(7091),
                                    QStringLiteral("text"));
    line.addOption(format);
    if (const auto done = line.parse(args, 1, 2))
        return *done;
    const QStringList words = line.arguments();
    const QString& sub = words.first();
    auto usageError = [&](const QString& reason) {
        std::fprintf(stderr, "kestrin-admin users: %s\n\n%s", qPrintable(reason),
                     qPrintable(line.usage()));
        return 2;
    };
    if (sub == u"list") {
        OutputFormat f = OutputFormat::Text;
        if (words.size() != 1)
            return usageError(adminText(7027));
        if (!parseOutputFormat(line.value(QStringLiteral("format")), &f))
            return usageError(adminText(7071).arg(line.value(QStringLiteral("format"))));
        return usersList(f);
    }
    const QStringList named{QStringLiteral("add"), QStringLiteral("reset"),
                            QStringLiteral("disable"), QStringLiteral("enable")};
    if (!named.contains(sub))
        return usageError(adminText(7025).arg(sub));
    if (words.size() != 2)
        return usageError(adminText(7026).arg(sub));
    const QString& name = words[1];
    if (sub == u"add")
        return usersAdd(name);
    if (sub == u"reset")
        return usersReset(name);
    return usersSetActive(name, sub == u"enable");
}

int addUserCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("add-user"), adminText(7089), adminText(7022));
    line.addArgument(adminText(7089), adminText(7024));
    // Exactly one word is accepted, which makes first() below valid.
    if (const auto done = line.parse(args, 1, 1))
        return *done;
    return usersAdd(line.arguments().first());
}

// For a caller that already holds the name; the name checks and the password prompt are the same
// as in "users add".
int adminAddUser(const QString& name)
{
    return usersAdd(name);
}
