#include "installsettings.h"

#include "settings.h"

#include <QDir>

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
    s.connectionTemplate =
        settings->value(QStringLiteral("ConnectionString"), defaultConnectionTemplate()).toString();
    s.user = settings->value(QStringLiteral("DatabaseUser")).toString();
    s.password = settings->value(QStringLiteral("DatabasePassword")).toString();
    return s;
}

QString databaseFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("KESTRIN.mdb"));
}

QString workgroupFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("vadiv.mdw"));
}

static bool needsBraces(const QString& value)
{
    return value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
           value.trimmed() != value;
}

QString installSettingsFile()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)->fileName();
}

bool installSettingsHaveConnection()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)
        ->contains(QStringLiteral("ConnectionString"));
}

static QString quoteValue(const QString& value)
{
    if (!needsBraces(value))
        return value;
    QString quoted = value;
    quoted.replace(u"}"_qs, u"}}"_qs);
    return u'{' + quoted + u'}';
}

// Calls `use(place)` for each value the template takes, place 0..3 as in ConnectionValue;
// `text(place)` or `text(-1, c)` receives the template's own characters.
template <typename Value, typename Text>
static void walkTemplate(const QString& templ, Value value, Text text)
{
    int next = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar n = i + 1 < templ.size() ? templ[i + 1] : QChar();
        if (templ[i] == u'%' && n == u's' && next < 4) {
            value(next++);
            ++i;
        } else if (templ[i] == u'%' && n >= u'1' && n <= u'4') {
            value(n.unicode() - u'1');
            ++i;
        } else {
            text(templ[i]);
        }
    }
}

ConnectionValue uncarriedConnectionValue(const QString& templ, const QString& database,
                                         const QString& workgroup, const QString& user,
                                         const QString& password)
{
    const QString values[] = {database, workgroup, user, password};
    const bool sqlite = templ.contains(u"SQLite", Qt::CaseInsensitive);
    const bool psqlodbc = templ.contains(u"PostgreSQL", Qt::CaseInsensitive) ||
                          templ.contains(u"psqlodbc", Qt::CaseInsensitive);
    int refused = int(ConnectionValue::None);
    walkTemplate(
        templ,
        [&](int place) {
            const QString& v = values[place];
            const bool bracesRead =
                !sqlite && (!psqlodbc || place == int(ConnectionValue::Password));
            const bool carried = !v.contains(QChar(0)) && (bracesRead || !needsBraces(v));
            if (!carried && place < refused)
                refused = place;
        },
        [](QChar) {});
    return ConnectionValue(refused);
}

QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password)
{
    if (uncarriedConnectionValue(templ, database, workgroup, user, password) !=
        ConnectionValue::None)
        return QString();
    const QString values[] = {database, workgroup, user, password};
    QString out;
    walkTemplate(
        templ, [&](int place) { out += quoteValue(values[place]); }, [&](QChar c) { out += c; });
    return out;
}
