/*
 * Builds the SQL text that sets up a new database; nothing here runs it. One function returns the
 * table, index and counter statements, the other turns the embedded tab-separated norm table into
 * INSERT statements. The inserts fit only the NORMER table created here, so the tables must exist
 * before the norm rows go in.
 */
#include "schema.h"

#include "adminstrings.h"
#include "schemaupgrade.h"

#include <QFile>
#include <QRegularExpression>

// Shared by the CREATE TABLE, the field check and the INSERT column list. The norm file must
// follow a change: each row has two key fields plus these, 36 in all.
static constexpr int kNormColumns = 34; // R0..R33

QStringList schemaStatements(bool postgres)
{
    QString normColumns;
    for (int r = 0; r < kNormColumns; ++r)
        normColumns += QStringLiteral(", R%1 INTEGER").arg(r);
    // Order matters: the index and the counter's first row need their tables to exist already.
    return QStringList{
               QStringLiteral("CREATE TABLE PERSONALDATA (ID INTEGER NOT NULL PRIMARY KEY, "
                              "NAME VARCHAR(255), SZID VARCHAR(255), SEX INTEGER, AGE INTEGER, "
                              "TESTLEADER VARCHAR(255), PDDATE DATE, OTHER VARCHAR(255), "
                              "PASECDATA_COUNT INTEGER, EXTRA2 INTEGER)"),
               QStringLiteral("CREATE TABLE PASECDATA (PERSONALDATA_ID INTEGER NOT NULL, "
                              "ANSWERS VARCHAR(255), TESTDATE DATE, QUESTIONNUMBER INTEGER, "
                              "MODE INTEGER, OTHERINT INTEGER, OTHERTEXT VARCHAR(255))"),
               QStringLiteral("CREATE INDEX PASECDATA_PERSON ON PASECDATA (PERSONALDATA_ID)"),
               QStringLiteral("CREATE TABLE NORMER (DELSKALA VARCHAR(4) NOT NULL, "
                              "GRUPP VARCHAR(8) NOT NULL") +
                   normColumns + QStringLiteral(")"),
               QStringLiteral("CREATE TABLE SEC (USERID VARCHAR(64) NOT NULL PRIMARY KEY, "
                              "PASSWORD VARCHAR(255))"),
               QStringLiteral("CREATE TABLE PERSONIDCOUNTER (LASTID INTEGER NOT NULL)"),
               QStringLiteral("INSERT INTO PERSONIDCOUNTER (LASTID) VALUES (0)"),
           } +
           db::schemaAdditions(postgres);
}

// Rows are appended to out as they pass, so after a false return it may hold part of the table.
bool normInsertStatements(QStringList& out, QString& error)
{
    QFile file(QStringLiteral(":/content/norms.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = adminText(7470);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    int count = 0;
    // Index 0 is the header. Empty lines are dropped before counting, so i + 1 in a message
    // numbers the non-empty lines.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        if (f.size() != 2 + kNormColumns) {
            error = adminText(7471).arg(i + 1).arg(f.size()).arg(2 + kNormColumns);
            return false;
        }
        QString values;
        for (int r = 0; r < kNormColumns; ++r) {
            bool ok = false;
            const int v = f[2 + r].toInt(&ok);
            if (!ok) {
                error = adminText(7472).arg(i + 1).arg(r);
                return false;
            }
            values += QStringLiteral(", %1").arg(v);
        }
        // Scale codes and groups are letters and digits only; anything else is refused.
        static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{1,2}$"));
        if (!code.match(f[0]).hasMatch() || (f[1] != u"Men" && f[1] != u"Women")) {
            error = adminText(7473).arg(i + 1);
            return false;
        }
        QString columns;
        for (int r = 0; r < kNormColumns; ++r)
            columns += QStringLiteral(", R%1").arg(r);
        out << QStringLiteral("INSERT INTO NORMER (DELSKALA, GRUPP%1) VALUES ('%2', '%3'%4)")
                   .arg(columns, f[0], f[1], values);
        ++count;
    }
    // A file cut off at a line end passes every row check; only the total reveals it.
    if (count != 52) {
        error = adminText(7474).arg(count);
        return false;
    }
    return true;
}
