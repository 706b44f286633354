/*
 * Reads the installation's settings from one settings key and names the files that belong to an
 * installation folder. Nothing is cached: each function that needs a setting opens the key again,
 * so a changed setting can show at the next call. readInstallSettings() gathers them all, using
 * the same single-setting functions that other callers can use without touching the password.
 */
#include "installsettings.h"

#include "settings.h"

#include <QDir>
#include <QFileInfo>

static const char* const kKeyPath = "SOFTWARE\\Tarnvale Rizurez\\KESTRIN";

QString desktopDriverTemplate()
{
    return QStringLiteral("DRIVER=Microsoft Access Driver (*.mdb); \t\tDBQ=%s; \t\tSYSTEMDB=%s; "
                          "\t\tUID=%s; \t\tPWD=%s; \t\tEXCLUSIVE=0; \t\tAnsiNPW=Yes \t\t");
}

// The four "%s" stand in the same order as in desktopDriverTemplate(): database, workgroup file,
// user, password.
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
    // The default serves only when the setting is missing; one that is present but empty is taken
    // as it is.
    s.connectionTemplate =
        settings->value(QStringLiteral("ConnectionString"), defaultConnectionTemplate()).toString();
    s.user = settings->value(QStringLiteral("DatabaseUser")).toString();
    s.password = settings->value(QStringLiteral("DatabasePassword")).toString();
    s.fastAnswerMs = installFastAnswerMs();
    s.doubleEntry = installSettingsDoubleEntry();
    return s;
}

int installFastAnswerMs()
{
    auto settings = tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true);
    bool number = false;
    const int fast = settings->value(QStringLiteral("FastAnswerMilliseconds")).toInt(&number);
    // A missing or non-numeric setting leaves number false. So "1500" gives 1500, while "0",
    // "600001" and "fast" all give 1000.
    return number && fast >= 1 && fast <= kMaxFastAnswerMs ? fast : kDefaultFastAnswerMs;
}

bool installSettingsDoubleEntry()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)
        ->value(QStringLiteral("DoubleEntry"), false)
        .toBool();
}

QString databaseFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("KESTRIN.mdb"));
}

QString workgroupFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("vadiv.mdw"));
}

QString installSettingsFile()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)->fileName();
}

tessutil::PrivateAccess installationAccess(const QString& folder)
{
    // The choice rests on whether the file exists at the time of the call; the connection template
    // is not consulted.
    const QString database = databaseFileIn(folder);
    return tessutil::accessLike(QFileInfo::exists(database) ? database : installSettingsFile());
}

bool installSettingsHaveConnection()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)
        ->contains(QStringLiteral("ConnectionString"));
}

// Tells only that the setting is there: with "0" this is true, though installFastAnswerMs() gives
// the default.
bool installSettingsSetFastAnswer()
{
    return tessutil::openRegistryKey(QString::fromLatin1(kKeyPath), true)
        ->contains(QStringLiteral("FastAnswerMilliseconds"));
}
