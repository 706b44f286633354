// kestrin-admin list: the persons of the register with their IDs, to find the ID that
// "kestrin-admin report ID" and "kestrin-admin audit --person ID" take.
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "odbc.h"
#include "secretinput.h"
#include "tableoutput.h"

#include <QDate>
#include <cstdio>

namespace {

// NULL is tested first, because the driver leaves the value unset for it; the cell is then an
// empty QVariant. 5 March 2021 becomes 05-03-2021 as text and 2021-03-05 in the other formats.
QVariant dateCell(const db::DateColumn& date, OutputFormat format)
{
    if (date.indicator == SQL_NULL_DATA)
        return {};
    const QDate d(date.value.year, date.value.month, date.value.day);
    // A person reads the system's form; a program the ISO form.
    return format == OutputFormat::Text ? d.toString(QStringLiteral("dd-MM-yyyy"))
                                        : d.toString(Qt::ISODate);
}

// Only the text format puts words to the codes 1 and 2. Another code, say 3, is shown there as its
// number, so an unexpected value stays visible; the other formats always get the number itself.
QVariant sexCell(const db::IntColumn& sex, OutputFormat format)
{
    if (sex.indicator == SQL_NULL_DATA)
        return {};
    if (format != OutputFormat::Text)
        return sex.get();
    return sex.get() == 1   ? adminText(7110)
           : sex.get() == 2 ? adminText(7111)
                            : QString::number(sex.get());
}

// Keeps a missing value apart from a real 0.
QVariant intCell(const db::IntColumn& value)
{
    return value.indicator == SQL_NULL_DATA ? QVariant() : QVariant(value.get());
}

// The action is recorded before the register is read, and no list is made when that fails. `words`
// are the arguments as given, so the record reads for example "list --name Hansen". An empty
// `name` lists everyone.
int listPersons(const QString& name, OutputFormat format, const QStringList& words)
{
    AdminConnection c;
    if (!openCurrentDatabase(c) ||
        !recordAdminAction(c, db::AuditAction::AdminPersonsListed, 0,
                           (QStringList{QStringLiteral("list")} + words).join(u' ')))
        return 1;
    db::Statement stmt(c.dbc);
    db::IntColumn id, sex, age, tests;
    db::TextColumn personName;
    db::DateColumn date;
    // The chain stops at its first failure, so the diagnostic read further down belongs to that
    // step. The bind numbers follow the order of the SELECT's columns and must change with it. The
    // count is a subquery, so a person without tests still gets a row, with 0.
    const bool ok =
        stmt.valid() &&
        db::fetched(db::execDirect(
            stmt, QStringLiteral("SELECT P.ID, P.NAME, P.PDDATE, P.SEX, P.AGE, (SELECT COUNT(*) "
                                 "FROM PASECDATA A WHERE A.PERSONALDATA_ID = P.ID) FROM "
                                 "PERSONALDATA P ORDER BY P.ID"))) &&
        db::succeeded(id.bind(stmt, 1)) && db::succeeded(personName.bind(stmt, 2)) &&
        db::succeeded(date.bind(stmt, 3)) && db::succeeded(sex.bind(stmt, 4)) &&
        db::succeeded(age.bind(stmt, 5)) && db::succeeded(tests.bind(stmt, 6));
    QList<QVariantList> rows;
    // Starts as an error so that a failed step above, which skips the loop, still ends in the
    // failure branch below.
    SQLRETURN rc = SQL_ERROR;
    while (ok && db::fetched(rc = SQLFetch(stmt))) {
        // Matched here rather than by the database, so that Danish letters of either case
        // match alike on every engine.
        const QString n = personName.value();
        // With "ør" as the name, both "Sørensen" and "SØRENSEN" stay in the list.
        if (!name.isEmpty() && !n.contains(name, Qt::CaseInsensitive))
            continue;
        rows << QVariantList{id.get(),     n,          dateCell(date, format), sexCell(sex, format),
                             intCell(age), tests.get()};
    }
    // SQL_NO_DATA is the one normal end. A fetch that breaks off midway drops the rows gathered so
    // far, so a partial list is never printed as if it were whole.
    if (rc != SQL_NO_DATA) {
        printDbFailure(
            adminText(7112),
            db::firstDiagnostic(c.env, c.dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT));
        return 1;
    }
    // The headings stand in the same order as the cells put into each row above.
    printRows(format,
              {{QStringLiteral("ID"), adminText(7104)},
               {QStringLiteral("NAME"), adminText(7105)},
               {QStringLiteral("TEST_DATE"), adminText(7106)},
               {QStringLiteral("SEX"), adminText(7107)},
               {QStringLiteral("AGE"), adminText(7108)},
               {QStringLiteral("TESTS"), adminText(7109)}},
              rows);
    return 0;
}

} // namespace

// Both the format and the name are checked before listPersons() opens the database, so a call
// refused with exit code 2 leaves no audit record.
int listCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("list"), adminText(7101), adminText(7102));
    const QCommandLineOption name(QStringLiteral("name"), adminText(7103), adminText(7092));
    const QCommandLineOption format(QStringLiteral("format"), adminText(7067), adminText(7091),
                                    QStringLiteral("text"));
    line.addOption(name);
    line.addOption(format);
    if (const auto done = line.parse(args, 0, 0))
        return *done;
    OutputFormat f = OutputFormat::Text;
    if (!parseOutputFormat(line.value(QStringLiteral("format")), &f)) {
        std::fprintf(stderr, "kestrin-admin list: %s\n\n%s",
                     qPrintable(adminText(7071).arg(line.value(QStringLiteral("format")))),
                     qPrintable(line.usage()));
        return 2;
    }
    const QString text = line.value(QStringLiteral("name"));
    if (!argumentIsUtf8(text)) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(notUtf8Reason(adminText(7442))));
        return 2;
    }
    return listPersons(text, f, args);
}
