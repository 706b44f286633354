/*
 * Connects to the database through ODBC and turns a refusal into words for the user. The two
 * install functions share withInstallConnectionString(), which checks the values, formats the
 * string and hands it to a lambda; both lambdas end in connectHandle(), the one place here that
 * calls the driver to connect. closeConnection() releases what openConnection() allocated, whether
 * or not the connection was made.
 */
#include "dbconnect.h"

#include "installsettings.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

namespace db {

// Sets both handles to null first, and again after a failed allocation, so closeConnection() can
// follow every return and frees just what was allocated. Handles still held in *env and *dbc would
// be overwritten without being freed.
SQLRETURN openConnection(const QString& connectionString, SQLHENV* env, SQLHDBC* dbc,
                         SQLUSMALLINT completion)
{
    *env = SQL_NULL_HENV;
    *dbc = SQL_NULL_HDBC;
    if (SQLAllocEnv(env) != SQL_SUCCESS) {
        *env = SQL_NULL_HENV;
        return SQL_ERROR;
    }
    if (SQLAllocConnect(*env, dbc) != SQL_SUCCESS) {
        *dbc = SQL_NULL_HDBC;
        return SQL_ERROR;
    }
    return connectHandle(*dbc, connectionString, completion);
}

SQLRETURN connectHandle(SQLHDBC dbc, const QString& connectionString, SQLUSMALLINT completion)
{
    QByteArray text = connectionString.toUtf8();
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    // The length goes in bytes, not characters. The 2047 characters the install functions allow
    // make at most 6141 bytes of UTF-8, which fits SQLSMALLINT.
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                          &outLength, completion);
    text.fill('\0');
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
    return rc;
}

namespace {

// The installation's connection string for the two files, handed to `connect` and wiped
// afterwards; nothing is handed on when the driver cannot carry one of the values.
template <typename Connect>
InstallConnectResult withInstallConnectionString(const InstallSettings& settings,
                                                 const QString& database, const QString& workgroup,
                                                 Connect connect)
{
    InstallConnectResult result;
    result.refused = uncarriedConnectionValue(settings.connectionTemplate, database, workgroup,
                                              settings.user, settings.password);
    // The lambda has not run yet, so after a refusal openInstallConnection() leaves *env and *dbc
    // as the caller set them.
    if (result.refused != ConnectionValue::None)
        return result;
    QString text = formatConnectionString(settings.connectionTemplate, database, workgroup,
                                          settings.user, settings.password)
                       .left(2047);
    result.rc = connect(text);
    text.fill(u'\0');
    return result;
}

} // namespace

InstallConnectResult openInstallConnection(const InstallSettings& settings, const QString& database,
                                           const QString& workgroup, SQLHENV* env, SQLHDBC* dbc,
                                           SQLUSMALLINT completion)
{
    return withInstallConnectionString(settings, database, workgroup, [&](const QString& text) {
        return openConnection(text, env, dbc, completion);
    });
}

InstallConnectResult reconnectInstallConnection(const InstallSettings& settings,
                                                const QString& database, const QString& workgroup,
                                                SQLHDBC dbc)
{
    return withInstallConnectionString(settings, database, workgroup, [dbc](const QString& text) {
        // Reached only once the values were accepted, so a refused value keeps the old connection.
        // The result is ignored: a handle that was not connected gives an error here, and the
        // connect below decides.
        SQLDisconnect(dbc);
        return connectHandle(dbc, text);
    });
}

void closeConnection(SQLHENV* env, SQLHDBC* dbc)
{
    // ODBC frees a connection only when it is disconnected, and an environment only when its
    // connections are freed.
    if (*dbc != SQL_NULL_HDBC) {
        SQLDisconnect(*dbc);
        SQLFreeConnect(*dbc);
        *dbc = SQL_NULL_HDBC;
    }
    if (*env != SQL_NULL_HENV) {
        SQLFreeEnv(*env);
        *env = SQL_NULL_HENV;
    }
}

bool serverFull(const QString& driverText)
{
    // The server's own words (its messages in English, as a server installed with the C or an
    // English locale gives them).
    static const char* const full[] = {
        "too many clients already",
        "remaining connection slots are reserved",
        "too many connections for role",
        "too many connections for database",
    };
    // The words may stand anywhere in the text: "FATAL: sorry, too many clients already" matches
    // the first entry.
    return std::any_of(std::begin(full), std::end(full), [&](const char* words) {
        return driverText.contains(QLatin1String(words), Qt::CaseInsensitive);
    });
}

QString refusedConnectionText(const QString& driverText, const QString& fullText,
                              const QString& brokenText)
{
    // An empty driver text matches none of the server's phrases, so the user then gets brokenText
    // alone.
    const QString words = serverFull(driverText) ? fullText : brokenText;
    return driverText.isEmpty() ? words : words + QStringLiteral("\n\n") + driverText;
}

} // namespace db
