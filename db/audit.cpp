#include "audit.h"

#include "schemaupgrade.h"
#include "transaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSysInfo>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace db {

namespace {

struct ActionName {
    AuditAction action;
    const char* code;
};
// An action without an entry here would be stored with an empty code, so a new AuditAction needs
// one. Stored rows are verified by the code text they hold, not through this table.
constexpr ActionName kActionNames[] = {
    {AuditAction::Login, "LOGIN"},
    {AuditAction::LoginRefused, "LOGIN_REFUSED"},
    {AuditAction::Logout, "LOGOUT"},
    {AuditAction::RunStored, "RUN_STORED"},
    {AuditAction::ResultOpened, "RESULT_OPENED"},
    {AuditAction::PersonEdited, "PERSON_EDITED"},
    {AuditAction::ReportPrinted, "REPORT_PRINTED"},
    {AuditAction::Export, "EXPORT"},
    {AuditAction::Backup, "BACKUP"},
    {AuditAction::PersonRemoved, "PERSON_REMOVED"},
    {AuditAction::RunResumed, "RUN_RESUMED"},
    {AuditAction::RunDiscarded, "RUN_DISCARDED"},
    {AuditAction::AdminUserAdded, "ADMIN_USER_ADDED"},
    {AuditAction::AdminPasswordReset, "ADMIN_PASSWORD_RESET"},
    {AuditAction::AdminUserDisabled, "ADMIN_USER_DISABLED"},
    {AuditAction::AdminUserEnabled, "ADMIN_USER_ENABLED"},
    {AuditAction::AdminUsersListed, "ADMIN_USERS_LISTED"},
    {AuditAction::AdminPersonsListed, "ADMIN_PERSONS_LISTED"},
    {AuditAction::AdminAuditRead, "ADMIN_AUDIT_READ"},
    {AuditAction::AdminCommand, "ADMIN_COMMAND"},
    {AuditAction::SchemaUpgraded, "SCHEMA_UPGRADED"},
};

// The key of the advisory lock that serialises appends on PostgreSQL ("KESTRIN" in ASCII).
constexpr long long kChainLockKey = 0x4B45535452494E;

// Names the effective user. A user ID without an entry in the system's user database gives its
// number as text, so the field is not left empty.
QString osAccount()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

// A text as it is stored: without NUL characters, which the driver would cut the value at,
// and at most `chars` characters.
QByteArray storedForm(QString text, int chars)
{
    text.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return limitChars(text, chars).toUtf8();
}

// A text column read as the bytes stored.
template <int Bytes> struct RawColumn {
    char data[Bytes] = {};
    SQLLEN indicator = 0;
    SQLRETURN bind(SQLHSTMT stmt, SQLUSMALLINT column)
    {
        return SQLBindCol(stmt, column, SQL_C_CHAR, data, Bytes, &indicator);
    }
    QByteArray bytes() const
    {
        if (indicator == SQL_NULL_DATA || indicator < 0)
            return {};
        // When a value was cut to fit, the indicator holds its full length, not the bytes
        // delivered. With Bytes = 80 and an indicator of 200, 79 bytes are taken, the last place
        // being the terminating NUL.
        return QByteArray(data, qsizetype(std::min<SQLLEN>(indicator, Bytes - 1)));
    }
};
// A UTF-8 character takes at most 4 bytes, so 100 characters need up to 400; 404 leaves room for
// the terminating NUL.
constexpr int kNameBytes = 4 * kAuditNameChars + 4;

AuditResult failed(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    AuditResult r;
    r.diagnostic = firstDiagnostic(env, dbc, stmt);
    return r;
}

// Takes the lock that makes this transaction the only one appending until it ends.
bool lockChain(SQLHDBC dbc, SQLHSTMT stmt)
{
    const QString sql =
        isPostgres(dbc)
            ? QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kChainLockKey)
            // SQLite: a write, though of no row, takes the database's write lock now, before
            // the last row is read; a writer that only read first could not take it later.
            : QStringLiteral("UPDATE AUDITLOG SET SEQ = SEQ WHERE SEQ < 0");
    const SQLRETURN rc = execDirect(stmt, sql);
    // An ODBC driver may answer SQL_NO_DATA to an update that matches no row, which is the
    // expected case here, as row numbers start at 1.
    return fetched(rc) || rc == SQL_NO_DATA;
}

// The row as appendAudit writes it, its time, hash and number still to come.
AuditRow rowOf(const AuditEntry& entry)
{
    const AuditOrigin origin = currentOrigin(entry.origin);
    AuditRow row;
    row.workstation = storedForm(origin.workstation, kAuditNameChars);
    row.osAccount = storedForm(origin.osAccount, kAuditNameChars);
    row.leader = storedForm(entry.leader, kAuditNameChars);
    row.action = auditActionCode(entry.action).toLatin1();
    row.hasPerson = entry.personId != 0;
    row.personId = entry.personId;
    row.detail = storedForm(entry.detail, kAuditDetailChars);
    return row;
}

// Reads the number and hash of the last row, inside the locked transaction.
bool readChainEnd(SQLHSTMT stmt, int* seq, QByteArray* hash)
{
    IntColumn last;
    RawColumn<80> lastHash;
    const SQLRETURN rc = executeAndFetch(
        stmt,
        QStringLiteral("SELECT SEQ, HASH FROM AUDITLOG WHERE SEQ = (SELECT MAX(SEQ) FROM "
                       "AUDITLOG)"),
        [&] {
            last.bind(stmt, 1);
            lastHash.bind(stmt, 2);
        });
    // MAX(SEQ) of an empty table is NULL, which no row equals, so nothing is fetched. The first
    // append then gets number 1 and links to the genesis hash.
    if (rc == SQL_NO_DATA) {
        *seq = 0;
        *hash = auditGenesisHash();
        return true;
    }
    if (!fetched(rc))
        return false;
    *seq = last.get();
    *hash = lastHash.bytes();
    return true;
}

bool insertRow(SQLHSTMT stmt, const AuditRow& row)
{
    IntParam seq(row.seq), person(row.personId);
    if (!row.hasPerson)
        person.indicator = SQL_NULL_DATA;
    // The row's bytes go into the parameters directly, so the values sent are the very ones
    // auditRowHash() was given.
    TextParam time, workstation, account, leader, action, detail, prev, hash;
    time.utf8 = row.time;
    workstation.utf8 = row.workstation;
    account.utf8 = row.osAccount;
    leader.utf8 = row.leader;
    action.utf8 = row.action;
    detail.utf8 = row.detail;
    prev.utf8 = row.prevHash;
    hash.utf8 = row.hash;
    return succeeded(
               prepare(stmt, QStringLiteral("INSERT INTO AUDITLOG (SEQ, TIME, WORKSTATION, OSUSER, "
                                            "USERID, ACTION, PERSON_ID, DETAIL, PREVHASH, HASH) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) &&
           succeeded(seq.bind(stmt, 1)) && succeeded(time.bind(stmt, 2, 32)) &&
           succeeded(workstation.bind(stmt, 3, kAuditNameChars)) &&
           succeeded(account.bind(stmt, 4, kAuditNameChars)) &&
           succeeded(leader.bind(stmt, 5, kAuditNameChars)) &&
           succeeded(action.bind(stmt, 6, 64)) && succeeded(person.bind(stmt, 7)) &&
           succeeded(detail.bind(stmt, 8, kAuditDetailChars)) &&
           succeeded(prev.bind(stmt, 9, 64)) && succeeded(hash.bind(stmt, 10, 64)) &&
           fetched(execute(stmt));
}

} // namespace

QString auditActionCode(AuditAction action)
{
    for (const ActionName& n : kActionNames)
        if (n.action == action)
            return QLatin1String(n.code);
    return {};
}

AuditOrigin currentOrigin(const AuditOrigin& given)
{
    AuditOrigin origin = given;
    if (origin.workstation.isEmpty())
        origin.workstation = QSysInfo::machineHostName();
    if (origin.osAccount.isEmpty())
        origin.osAccount = osAccount();
    return origin;
}

QByteArray auditGenesisHash()
{
    return QByteArray(64, '0');
}

// The order of the fields and the way each is written are bound up with the stored data: after a
// change here, rows already in the table would no longer match their HASH.
QByteArray auditRowHash(const AuditRow& row)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(row.prevHash);
    // A row without a person contributes an empty field, "0:", while a person ID of 0 would give
    // "1:0", so the two hash differently.
    const QByteArray fields[] = {
        QByteArray::number(row.seq),
        row.time,
        row.workstation,
        row.osAccount,
        row.leader,
        row.action,
        row.hasPerson ? QByteArray::number(row.personId) : QByteArray(),
        row.detail,
    };
    for (const QByteArray& f : fields) {
        // The length keeps neighbouring fields apart: "ab" and "c" go in as 2:ab1:c, but "a" and
        // "bc" as 1:a2:bc.
        h.addData(QByteArray::number(f.size()) + ':');
        h.addData(f);
    }
    return h.result().toHex();
}

AuditResult appendAudit(SQLHENV env, SQLHDBC dbc, const AuditEntry& entry)
{
    Transaction transaction(env, dbc);
    if (!transaction.valid())
        return failed(env, dbc, SQL_NULL_HSTMT);
    AuditRow row = rowOf(entry);
    AuditResult result;
    {
        Statement stmt(dbc);
        int last = 0;
        if (!stmt.valid() || !lockChain(dbc, stmt)) {
            result = failed(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
        } else {
            // The time is read once this append holds the chain, so a writer that waited
            // for another records no earlier time than the row before it.
            row.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
            Statement read(dbc);
            if (!read.valid() || !readChainEnd(read, &last, &row.prevHash)) {
                result = failed(env, dbc, read.valid() ? read.handle() : SQL_NULL_HSTMT);
            } else {
                row.seq = last + 1;
                row.hash = auditRowHash(row);
                Statement insert(dbc);
                if (!insert.valid() || !insertRow(insert, row))
                    result = failed(env, dbc, insert.valid() ? insert.handle() : SQL_NULL_HSTMT);
                else
                    result.ok = true;
            }
        }
    }
    result.ok = transaction.finish(result.ok, &result.diagnostic);
    result.seq = result.ok ? row.seq : 0;
    return result;
}

AuditResult readAudit(SQLHENV env, SQLHDBC dbc, const AuditFilter& filter,
                      const std::function<void(const AuditRow&)>& each)
{
    QString sql = QStringLiteral("SELECT SEQ, TIME, WORKSTATION, OSUSER, USERID, ACTION, "
                                 "PERSON_ID, DETAIL, PREVHASH, HASH FROM AUDITLOG WHERE 1 = 1");
    // Times are ISO 8601 texts in UTC, so a day's rows are those between its first instant
    // and the next day's, compared as text.
    TextParam since(filter.since.toString(Qt::ISODate)),
        until(filter.until.addDays(1).toString(Qt::ISODate)), leader(filter.leader);
    IntParam person(filter.personId);
    if (filter.personId != 0)
        sql += QStringLiteral(" AND PERSON_ID = ?");
    if (filter.since.isValid())
        sql += QStringLiteral(" AND TIME >= ?");
    // With `until` set to 28 February 2025 the bound is 2025-03-01. The text
    // 2025-02-28T23:59:59.999Z sorts before it, so the last day is included whole.
    if (filter.until.isValid())
        sql += QStringLiteral(" AND TIME < ?");
    if (!filter.leader.isEmpty())
        sql += QStringLiteral(" AND USERID = ?");
    sql += QStringLiteral(" ORDER BY SEQ");

    Statement stmt(dbc);
    if (!stmt.valid())
        return failed(env, dbc, SQL_NULL_HSTMT);
    // Numbers the placeholders actually present, so the binds must follow the order in which the
    // conditions were appended. With only a person and a leader set, these are parameters 1 and 2.
    SQLUSMALLINT n = 0;
    bool ok = succeeded(prepare(stmt, sql));
    if (ok && filter.personId != 0)
        ok = succeeded(person.bind(stmt, ++n));
    if (ok && filter.since.isValid())
        ok = succeeded(since.bind(stmt, ++n, 32));
    if (ok && filter.until.isValid())
        ok = succeeded(until.bind(stmt, ++n, 32));
    if (ok && !filter.leader.isEmpty())
        ok = succeeded(leader.bind(stmt, ++n, kAuditNameChars));
    IntColumn seq, personId;
    RawColumn<40> time;
    RawColumn<kNameBytes> workstation, account, user;
    RawColumn<72> action, prev, hash;
    RawColumn<4 * kAuditDetailChars + 4> detail;
    ok = ok && fetched(execute(stmt)) && succeeded(seq.bind(stmt, 1)) &&
         succeeded(time.bind(stmt, 2)) && succeeded(workstation.bind(stmt, 3)) &&
         succeeded(account.bind(stmt, 4)) && succeeded(user.bind(stmt, 5)) &&
         succeeded(action.bind(stmt, 6)) && succeeded(personId.bind(stmt, 7)) &&
         succeeded(detail.bind(stmt, 8)) && succeeded(prev.bind(stmt, 9)) &&
         succeeded(hash.bind(stmt, 10));
    if (!ok)
        return failed(env, dbc, stmt);
    SQLRETURN rc;
    // Each row is copied out of the column buffers before the next fetch overwrites them, and
    // handed over while the query is still open.
    while (fetched(rc = SQLFetch(stmt))) {
        AuditRow row;
        row.seq = seq.get();
        row.time = time.bytes();
        row.workstation = workstation.bytes();
        row.osAccount = account.bytes();
        row.leader = user.bytes();
        row.action = action.bytes();
        row.hasPerson = personId.indicator != SQL_NULL_DATA;
        row.personId = personId.get();
        row.detail = detail.bytes();
        row.prevHash = prev.bytes();
        row.hash = hash.bytes();
        each(row);
    }
    // The callback has by now seen the rows before the failure, so a caller must check ok before
    // it uses what it gathered.
    if (rc != SQL_NO_DATA)
        return failed(env, dbc, stmt);
    AuditResult result;
    result.ok = true;
    return result;
}

namespace {

// Walks the chain one row at a time. A row that breaks it is judged once the row after it
// is known (or the table has ended), since whether the chain goes on past it tells an added
// row from a changed one.
class ChainWalk {
  public:
    void feed(const AuditRow& row)
    {
        // Only the first break is reported; rows after it are still read but no longer judged.
        if (decided())
            return;
        ++m_verdict.rows;
        const Judged j{row.seq, row.prevHash, row.hash, auditRowHash(row) == row.hash};
        if (m_held) {
            decide(*m_held, &j);
            m_held.reset();
            if (decided())
                return;
        }
        // Only a row that continues the chain moves the expected values on. While a row is held
        // they still describe the last good row, which decide() compares against.
        if (continues(j)) {
            m_expectedPrev = j.hash;
            m_expectedSeq = j.seq + 1;
            m_verdict.lastSeq = j.seq;
            m_verdict.lastHash = j.hash;
        } else {
            m_held = j;
        }
    }
    AuditVerdict finish()
    {
        // A break at the last row has no successor to consult and is judged by its own fields
        // alone.
        if (m_held)
            decide(*m_held, nullptr);
        return m_verdict;
    }

  private:
    struct Judged {
        int seq;
        QByteArray prev, hash;
        bool selfOk; // its fields give its hash
    };
    bool decided() const { return m_verdict.broken != AuditBreak::None; }
    bool continues(const Judged& j) const
    {
        return j.selfOk && j.prev == m_expectedPrev && j.seq == m_expectedSeq;
    }
    void decide(const Judged& r, const Judged* next)
    {
        const bool linked = r.prev == m_expectedPrev;
        m_verdict.brokenSeq = r.seq;
        // Take rows 1 and 2, an added row, then the genuine 3: the PREVHASH of 3 is the hash of 2,
        // which is still the expected one.
        if (next && next->prev == m_expectedPrev) {
            // The chain goes on past this row as if it were not there.
            m_verdict.broken = AuditBreak::Inserted;
        } else if (!r.selfOk && linked) {
            // A row 3 whose detail was changed still links to row 2, but its fields no longer give
            // its hash.
            m_verdict.broken = AuditBreak::Edited;
        } else if (r.selfOk && !linked && r.seq > m_expectedSeq) {
            // With rows 1, 2 and 5 the expected number is 3, so 3 to 4 are reported missing. The
            // row's own hash must hold, because the range is derived from its number.
            m_verdict.broken = AuditBreak::Deleted;
            m_verdict.missingFrom = m_expectedSeq;
            m_verdict.missingTo = r.seq - 1;
        } else {
            // A row that neither continues the chain nor matches its own hash was not written
            // by the system: added by hand (a row whose PREVHASH was changed reads the same).
            m_verdict.broken = AuditBreak::Inserted;
        }
    }

    AuditVerdict m_verdict;
    QByteArray m_expectedPrev = auditGenesisHash();
    int m_expectedSeq = 1;
    std::optional<Judged> m_held;
};

} // namespace

AuditVerdict verifyAudit(SQLHENV env, SQLHDBC dbc)
{
    ChainWalk walk;
    // The empty filter is essential: rows left out by a condition would look like deleted ones.
    const AuditResult read = readAudit(env, dbc, {}, [&](const AuditRow& row) { walk.feed(row); });
    AuditVerdict verdict = walk.finish();
    // A read that failed part-way leaves a verdict on the rows before the failure only, so `read`
    // has to be looked at first.
    verdict.read = read;
    return verdict;
}

} // namespace db
