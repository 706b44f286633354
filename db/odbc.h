#pragma once
// Thin helpers over the ODBC call interface shared by every statement of the system:
// the success rules, the first diagnostic record, statement handles that are always
// dropped, and buffers for text, integer and date columns and parameters.
//
// Texts are UTF-8 in the database. A field of "at most 49 characters" counts characters,
// so text buffers hold 49 characters of up to four bytes each and values are cut to 49
// characters after reading.

#include <QByteArray>
#include <QString>
#include <sql.h>
#include <sqlext.h>

namespace db {

constexpr int kFieldChars = 49; // every person text field
constexpr int kTextBufferBytes = 4 * kFieldChars + 4;

// A driver call counts as successful only with SQL_SUCCESS; a fetch (and the connect)
// also accepts SQL_SUCCESS_WITH_INFO.
inline bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS;
}
inline bool fetched(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
    QString message;
};

// The first diagnostic record for the statement (or, without one, the connection or the
// environment), as SQLError gives it.
Diagnostic firstDiagnostic(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt);

// The name of a driver result code ("SQL_NO_DATA", "SQL_ERROR", ...).
QString resultName(SQLRETURN rc);

// A statement handle allocated on the connection and dropped when it goes out of scope.
class Statement {
  public:
    explicit Statement(SQLHDBC dbc);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool valid() const { return m_ok; }
    SQLHSTMT handle() const { return m_handle; }
    operator SQLHSTMT() const { return m_handle; }

  private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    bool m_ok = false;
};

// The calls that may wait for another workstation's lock (executions and the commit) show
// the process's wait notice while they wait (waitnotice.h).

// Requests a commit of the connection, as every routine does after its statement.
SQLRETURN commit(SQLHENV env, SQLHDBC dbc);

// Text limited to the characters a field holds, as the entry screens enforce.
QString limitChars(const QString& text, int chars = kFieldChars);

// A text result column.
struct TextColumn {
    char data[kTextBufferBytes + 4] = {};
    SQLLEN indicator = 0;
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT column);
    // The value cut to `chars` characters; NULL reads as empty text.
    QString value(int chars = kFieldChars) const;
};

// A long text result column (answer strings, password forms).
struct LongTextColumn {
    char data[1024] = {};
    SQLLEN indicator = 0;
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT column);
    QString value() const;
    // The bytes as the driver gave them, for codes such as the answer string; NULL gives a
    // null array, an empty value an empty one.
    QByteArray bytes() const;
};

struct IntColumn {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT column);
    // The value, or 0 when the column has none.
    int get() const { return indicator == SQL_NULL_DATA ? 0 : value; }
};

struct DateColumn {
    DATE_STRUCT value = {};
    SQLLEN indicator = 0;
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT column);
};

// Input parameters. Each keeps its buffer alive until the statement has run.
struct TextParam {
    QByteArray utf8;
    SQLLEN indicator = SQL_NTS;
    TextParam() = default;
    explicit TextParam(const QString& text) : utf8(text.toUtf8()) {}
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT number, SQLULEN columnSize);
};

struct IntParam {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    IntParam() = default;
    explicit IntParam(int v) : value(v) {}
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT number);
};

struct DateParam {
    DATE_STRUCT value = {};
    SQLLEN indicator = 0;
    DateParam() = default;
    DateParam(int day, int month, int year);
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT number);
};

// Runs a statement text directly (SQLExecDirect) and returns the driver's result: a
// statement that touched no rows may give SQL_NO_DATA, which only the caller can judge.
// While the driver takes long, the wait notice is shown (tessutil::runNoticingWait).
SQLRETURN execDirect(SQLHSTMT stmt, const QString& sql);
// SQLPrepare of a statement text; the driver's result.
SQLRETURN prepare(SQLHSTMT stmt, const QString& sql);
// SQLExecute of a prepared statement, with the wait notice as execDirect; the driver's result.
SQLRETURN execute(SQLHSTMT stmt);

// Runs a statement text directly and fetches its first row. The columns are bound (by
// `bindColumns`) only when the execution succeeded, and a failed execution is not fetched
// from: its result is then SQL_ERROR, with the execution's diagnostics on the statement.
// Otherwise the fetch's result.
template <class BindColumns>
SQLRETURN executeAndFetch(SQLHSTMT stmt, const QString& sql, BindColumns&& bindColumns)
{
    if (!succeeded(execDirect(stmt, sql)))
        return SQL_ERROR;
    bindColumns();
    return SQLFetch(stmt);
}

// Switches automatic commit on or off for a short stretch that must commit together.
SQLRETURN setAutoCommit(SQLHDBC dbc, bool on);
SQLRETURN rollback(SQLHENV env, SQLHDBC dbc);

} // namespace db
