/*
 * Carries statements, values and transaction ends through ODBC. The column and parameter structs
 * give the driver the addresses of their own members, which it fills at a fetch or reads at an
 * execution, so they must stay in place and unchanged until then. Text goes out as UTF-8 and comes
 * back through decode(), which tells NULL from cut values by the indicator. Result codes go back
 * to the caller to judge, and firstDiagnostic() gives the reason for a failure.
 */
#include "odbc.h"
#include "revive.h"

#include "utf8text.h"
#include "waitnotice.h"

#include <cstring>

namespace db {

Diagnostic firstDiagnostic(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    // Five characters of SQLSTATE and the terminator.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {};
    SQLSMALLINT length = 0;
    Diagnostic d;
    // A message longer than 511 bytes is cut and reported with SQL_SUCCESS_WITH_INFO, so that
    // result is accepted too; without a record the Diagnostic stays empty.
    const SQLRETURN rc = SQLError(env, dbc, stmt, state, &native, message, sizeof message, &length);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        d.state = QString::fromLatin1(reinterpret_cast<const char*>(state));
        d.native = native;
        d.message = QString::fromUtf8(reinterpret_cast<const char*>(message));
    }
    return d;
}

QString resultName(SQLRETURN rc)
{
    switch (rc) {
    case SQL_SUCCESS:
        return QStringLiteral("SQL_SUCCESS");
    case SQL_SUCCESS_WITH_INFO:
        return QStringLiteral("SQL_SUCCESS_WITH_INFO");
    case SQL_NO_DATA:
        return QStringLiteral("SQL_NO_DATA");
    case SQL_ERROR:
        return QStringLiteral("SQL_ERROR");
    case SQL_INVALID_HANDLE:
        return QStringLiteral("SQL_INVALID_HANDLE");
    case SQL_STILL_EXECUTING:
        return QStringLiteral("SQL_STILL_EXECUTING");
    case SQL_NEED_DATA:
        return QStringLiteral("SQL_NEED_DATA");
    default:
        return QString::number(rc);
    }
}

Statement::Statement(SQLHDBC dbc)
{
    // A null connection never reaches the driver. After a failure the handle is null and the
    // destructor frees nothing.
    m_ok = dbc != SQL_NULL_HDBC && SQLAllocStmt(dbc, &m_handle) == SQL_SUCCESS;
    if (!m_ok)
        m_handle = SQL_NULL_HSTMT;
}

Statement::~Statement()
{
    if (m_ok)
        SQLFreeStmt(m_handle, SQL_DROP);
}

SQLRETURN commit(SQLHENV env, SQLHDBC dbc)
{
    const SQLRETURN rc =
        SQLRETURN(tessutil::runNoticingWait([&] { return SQLTransact(env, dbc, SQL_COMMIT); }));
    // A driver that has found its connection broken forgets the open transaction and then
    // reports the commit done without sending it (psqlODBC does). Over a broken connection
    // nothing has been committed.
    if (succeeded(rc) && connectionDead(env, dbc))
        return SQL_ERROR;
    return rc;
}

SQLRETURN rollback(SQLHENV env, SQLHDBC dbc)
{
    return SQLTransact(env, dbc, SQL_ROLLBACK);
}

SQLRETURN setAutoCommit(SQLHDBC dbc, bool on)
{
    // The driver takes this attribute's value in the pointer argument itself, not from an address.
    return SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(
                                 on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                             SQL_IS_UINTEGER);
}

QString limitChars(const QString& text, int chars)
{
    if (text.size() <= chars)
        return text;
    // Count characters, not UTF-16 units: a surrogate pair is one character.
    int count = 0;
    // With chars = 2, an "A", a surrogate pair and a "B" make four units: i goes 0, 1, 3 and the
    // first three units are kept. A high surrogate at the very end counts as one character.
    qsizetype i = 0;
    while (i < text.size() && count < chars) {
        i += (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        ++count;
    }
    return text.left(i);
}

static QString decode(const char* data, SQLLEN indicator, size_t capacity)
{
    // The indicator decides on NULL, since the buffer may still hold an earlier row's text.
    if (indicator == SQL_NULL_DATA)
        return QString();
    // The indicator can exceed what the buffer holds: a 300-byte value in 200 bytes gives n = 199.
    // SQL_NO_TOTAL is negative and becomes huge as size_t, so it also counts as cut below.
    const size_t n = strnlen(data, capacity);
    QString s = tessutil::textFromUtf8(QByteArrayView(data, static_cast<qsizetype>(n)));
    // A value cut by the driver inside a character leaves a replacement mark at the end.
    while (!s.isEmpty() && s.back() == QChar::ReplacementCharacter &&
           static_cast<size_t>(indicator) > n)
        s.chop(1);
    return s;
}

SQLRETURN TextColumn::bind(SQLHSTMT stmt, SQLUSMALLINT column)
{
    return SQLBindCol(stmt, column, SQL_C_CHAR, data, kTextBufferBytes, &indicator);
}

QString TextColumn::value(int chars) const
{
    return limitChars(decode(data, indicator, kTextBufferBytes), chars);
}

SQLRETURN LongTextColumn::bind(SQLHSTMT stmt, SQLUSMALLINT column)
{
    return SQLBindCol(stmt, column, SQL_C_CHAR, data, sizeof data, &indicator);
}

QString LongTextColumn::value() const
{
    return decode(data, indicator, sizeof data);
}

QByteArray LongTextColumn::bytes() const
{
    if (indicator == SQL_NULL_DATA)
        return {};
    return QByteArray(data, qsizetype(strnlen(data, sizeof data)));
}

SQLRETURN IntColumn::bind(SQLHSTMT stmt, SQLUSMALLINT column)
{
    return SQLBindCol(stmt, column, SQL_C_LONG, &value, 0, &indicator);
}

SQLRETURN DateColumn::bind(SQLHSTMT stmt, SQLUSMALLINT column)
{
    return SQLBindCol(stmt, column, SQL_C_DATE, &value, 0, &indicator);
}

SQLRETURN TextParam::bind(SQLHSTMT stmt, SQLUSMALLINT number, SQLULEN columnSize)
{
    indicator = SQL_NTS;
    // The declared size must cover the bytes, not the characters: 49 letters of two bytes each
    // with columnSize 49 give 98 + 1 = 99.
    const SQLULEN size = qMax<SQLULEN>(columnSize, static_cast<SQLULEN>(utf8.size()) + 1);
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0,
                            utf8.data(), 0, &indicator);
}

SQLRETURN IntParam::bind(SQLHSTMT stmt, SQLUSMALLINT number)
{
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, 0,
                            &indicator);
}

DateParam::DateParam(int day, int month, int year)
{
    value.year = static_cast<SQLSMALLINT>(year);
    value.month = static_cast<SQLUSMALLINT>(month);
    value.day = static_cast<SQLUSMALLINT>(day);
}

SQLRETURN DateParam::bind(SQLHSTMT stmt, SQLUSMALLINT number)
{
    // The column size 10 is the length of a date written yyyy-mm-dd.
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DATE, SQL_DATE, 10, 0, &value, 0,
                            &indicator);
}

SQLRETURN execDirect(SQLHSTMT stmt, const QString& sql)
{
    // The lambda refers to this local array, so the wait helper must not return before the driver
    // call has ended.
    QByteArray text = sql.toUtf8();
    return SQLRETURN(tessutil::runNoticingWait(
        [&] { return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS); }));
}

SQLRETURN execute(SQLHSTMT stmt)
{
    return SQLRETURN(tessutil::runNoticingWait([&] { return SQLExecute(stmt); }));
}

SQLRETURN prepare(SQLHSTMT stmt, const QString& sql)
{
    QByteArray text = sql.toUtf8();
    return SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
}

} // namespace db
