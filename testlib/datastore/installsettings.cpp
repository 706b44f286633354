/*
 * Reads the database settings from the registry and builds connection strings from a template.
 * formatConnectionString fills the template's marks with the database, workgroup, user and
 * password, passing each through quoteValue so that its characters cannot break up the key and
 * value list.
 */
#include "installsettings.h"

#include "settings.h"

static const char* const kKeyPath = "SOFTWARE\\Tarnvale Rizurez\\KESTRIN";

QString desktopDriverTemplate()
{
    return QStringLiteral("DRIVER=Microsoft Access Driver (*.mdb); \t\tDBQ=%s; \t\tSYSTEMDB=%s; "
                          "\t\tUID=%s; \t\tPWD=%s; \t\tEXCLUSIVE=0; \t\tAnsiNPW=Yes \t\t");
}

QString defaultConnectionTemplate()
{
    // The SQLite3 driver takes no blanks before its keys, so the pieces are joined plainly.
    // NoCreat: a missing database file is an error, never a new empty database.
    return QStringLiteral("DRIVER=SQLite3;Database=%s;SYSTEMDB=%s;UID=%s;PWD=%s;EXCLUSIVE=0;"
                          "AnsiNPW=Yes;SyncPragma=FULL;Timeout=10000;NoCreat=1;");
}

InstallSettings readInstallSettings()
{
    auto settings = tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true);
    InstallSettings s;
    // The default applies only when the entry is absent; an entry that exists but is empty stays
    // empty.
    s.connectionTemplate =
        settings->value(QStringLiteral("ConnectionString"), defaultConnectionTemplate()).toString();
    s.user = settings->value(QStringLiteral("DatabaseUser")).toString();
    s.password = settings->value(QStringLiteral("DatabasePassword")).toString();
    return s;
}

// Values with a semicolon, a brace or outer blanks are wrapped in braces, with closing braces
// doubled: a;b}c becomes {a;b}}c}.
static QString quoteValue(const QString& value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       value.trimmed() == value;
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(u"}"_qs, u"}}"_qs);
    return u'{' + quoted + u'}';
}

QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password)
{
    const QString values[] = {database, workgroup, user, password};
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        // At the last character this is a null QChar, so a percent sign at the end is copied as it
        // stands.
        const QChar n = i + 1 < templ.size() ? templ[i + 1] : QChar();
        // Only %s marks advance the counter: "%2 %s" gives the workgroup, then the database. A
        // fifth %s is copied unchanged. Inserted values are not scanned again, so a %s inside a
        // password stays literal.
        if (templ[i] == u'%' && n == u's' && next < 4) {
            out += quoteValue(values[next++]);
            ++i;
        } else if (templ[i] == u'%' && n >= u'1' && n <= u'4') {
            out += quoteValue(values[n.unicode() - u'1']);
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}
