// kestrin-admin audit: the audit trail read, filtered, and its chain verified.
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "secretinput.h"
#include "tableoutput.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

// A day as DD-MM-YYYY (the system's date form), DDMMYYYY or YYYY-MM-DD; invalid otherwise.
QDate parseDay(const QString& text)
{
    // The pattern picks the format, so a day needs all its digits: "05-03-2024", "05032024" and
    // "2024-03-05" give the same date, while "5-3-2024" fits none. Eight digits are read day
    // first, so "20240305" asks for month 24 and comes back invalid, as "31-02-2024" does; the
    // caller must test isValid().
    static const QRegularExpression shown(QStringLiteral("^\\d{2}-\\d{2}-\\d{4}$"));
    static const QRegularExpression typed(QStringLiteral("^\\d{8}$"));
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (shown.match(text).hasMatch())
        return QDate::fromString(text, QStringLiteral("dd-MM-yyyy"));
    if (typed.match(text).hasMatch())
        return QDate::fromString(text, QStringLiteral("ddMMyyyy"));
    if (iso.match(text).hasMatch())
        return QDate::fromString(text, Qt::ISODate);
    return {};
}

// Whether the row noted earlier as "SEQ:HASH" still stands with that hash; a chain that lost
// its newest rows is whole, but no longer holds the row noted. False after a message.
bool anchorStands(AdminConnection& c, const QString& anchor)
{
    // auditCommand() has already matched the text against its SEQ:HASH pattern, so splitting at
    // the first colon is enough: the digits before it are the row's number, the 64 after it the
    // hash.
    const int seq = anchor.section(u':', 0, 0).toInt();
    const QByteArray hash = anchor.section(u':', 1).toLatin1();
    bool found = false;
    // The default filter sets no condition, because the noted row can stand anywhere in the trail.
    // The callback goes on being called after a match, so `found` must keep its value once true.
    // Number and hash must both agree: a row rewritten under the same number does not count.
    const db::AuditResult r = db::readAudit(c.env, c.dbc, {}, [&](const db::AuditRow& row) {
        found = found || (row.seq == seq && row.hash == hash);
    });
    if (!r.ok) {
        printDbFailure(adminText(7088), r.diagnostic);
        return false;
    }
    if (!found)
        std::fprintf(stderr, "kestrin-admin: %s\n",
                     qPrintable(adminText(7094).arg(seq).arg(QString::fromLatin1(hash))));
    return found;
}

// Exit code 0 when the chain, and the anchor if given, holds; 1 when the trail cannot be opened or
// checked; 5 when the chain is broken or the anchor is not confirmed. Unlike list(), it does not
// call recordAdminAction().
int verify(const QString& anchor)
{
    AdminConnection c;
    if (!openCurrentDatabase(c))
        return 1;
    const db::AuditVerdict v = db::verifyAudit(c.env, c.dbc);
    if (!v.read.ok) {
        printDbFailure(adminText(7088), v.read.diagnostic);
        return 1;
    }
    switch (v.broken) {
    case db::AuditBreak::None:
        // An empty anchor means --anchor was not given, since auditCommand() refuses an empty
        // value. The anchor is looked up only in an unbroken chain; a broken one is reported by
        // its own case below. An empty trail therefore passes without an anchor but not with one.
        if (!anchor.isEmpty() && !anchorStands(c, anchor))
            return 5;
        std::printf("%s\n", qPrintable(v.rows == 0 ? adminText(7083)
                                                   : adminText(7082).arg(v.rows).arg(v.lastSeq).arg(
                                                         QString::fromLatin1(v.lastHash))));
        return 0;
    case db::AuditBreak::Edited:
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7084).arg(v.brokenSeq)));
        break;
    case db::AuditBreak::Deleted:
        // A single missing row and a run of them have separate texts: with missingFrom and
        // missingTo both 8 only row 8 is named, with 8 and 10 both ends are.
        std::fprintf(
            stderr, "kestrin-admin: %s\n",
            qPrintable(v.missingFrom == v.missingTo
                           ? adminText(7085).arg(v.brokenSeq).arg(v.missingFrom)
                           : adminText(7086).arg(v.brokenSeq).arg(v.missingFrom).arg(v.missingTo)));
        break;
    case db::AuditBreak::Inserted:
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7087).arg(v.brokenSeq)));
        break;
    }
    return 5;
}

QVariant textCell(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

int list(const db::AuditFilter& filter, OutputFormat format, const QStringList& words)
{
    AdminConnection c;
    // The order matters: the command is recorded before any row is read, and a failure to record
    // it ends here with nothing listed. The detail is the command as typed, such as "audit
    // --person 12". As its row is written first, the listing can include it.
    if (!openCurrentDatabase(c) ||
        !recordAdminAction(c, db::AuditAction::AdminAuditRead, filter.personId,
                           (QStringList{QStringLiteral("audit")} + words).join(u' ')))
        return 1;
    QList<QVariantList> rows;
    const db::AuditResult r = db::readAudit(c.env, c.dbc, filter, [&](const db::AuditRow& row) {
        // The values stand in the order of the columns below, and the hash must stay last in both,
        // because the text format drops the last entry of each. A row without a person gets an
        // invalid QVariant, so that its personId is not listed as if it were real.
        rows << QVariantList{row.seq,
                             textCell(row.time),
                             textCell(row.workstation),
                             textCell(row.osAccount),
                             textCell(row.leader),
                             textCell(row.action),
                             row.hasPerson ? QVariant(row.personId) : QVariant(),
                             textCell(row.detail),
                             textCell(row.hash)};
    });
    if (!r.ok) {
        printDbFailure(adminText(7088), r.diagnostic);
        return 1;
    }
    QList<OutputColumn> columns = {
        {QStringLiteral("SEQ"), adminText(7074)},
        {QStringLiteral("TIME"), adminText(7075)},
        {QStringLiteral("WORKSTATION"), adminText(7076)},
        {QStringLiteral("OS_USER"), adminText(7077)},
        {QStringLiteral("USER"), adminText(7078)},
        {QStringLiteral("ACTION"), adminText(7079)},
        {QStringLiteral("PERSON_ID"), adminText(7080)},
        {QStringLiteral("DETAIL"), adminText(7081)},
        {QStringLiteral("HASH"), QStringLiteral("SHA-256")},
    };
    if (format == OutputFormat::Text) {
        // The hash is for programs; a person reads the rest.
        columns.removeLast();
        for (QVariantList& row : rows)
            row.removeLast();
    }
    printRows(format, columns, rows);
    return 0;
}

} // namespace

int auditCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("audit"), adminText(7061), adminText(7062));
    const QCommandLineOption person(QStringLiteral("person"), adminText(7063),
                                    QStringLiteral("ID"));
    const QCommandLineOption since(QStringLiteral("since"), adminText(7064), adminText(7090));
    const QCommandLineOption until(QStringLiteral("until"), adminText(7065), adminText(7090));
    const QCommandLineOption user(QStringLiteral("user"), adminText(7066), adminText(7089));
    const QCommandLineOption format(QStringLiteral("format"), adminText(7067), adminText(7091),
                                    QStringLiteral("text"));
    const QCommandLineOption verifyOption(QStringLiteral("verify"), adminText(7068));
    const QCommandLineOption anchor(QStringLiteral("anchor"), adminText(7093), adminText(7581));
    for (const QCommandLineOption& o : {person, since, until, user, format, verifyOption, anchor})
        line.addOption(o);
    if (const auto done = line.parse(args, 0, 0))
        return *done;
    // Used for wrong arguments found after parsing. These are all found before the database is
    // opened, so a mistyped command leaves no row in the trail.
    auto usageError = [&](const QString& reason) {
        std::fprintf(stderr, "kestrin-admin audit: %s\n\n%s", qPrintable(reason),
                     qPrintable(line.usage()));
        return 2;
    };
    const QStringList filters{QStringLiteral("person"), QStringLiteral("since"),
                              QStringLiteral("until"), QStringLiteral("user"),
                              QStringLiteral("format")};
    if (line.isSet(QStringLiteral("verify"))) {
        // verify() takes no filter, so one given with --verify is refused rather than silently
        // ignored. The default value of --format does not count as set; only an explicit --format
        // is refused.
        for (const QString& f : filters)
            if (line.isSet(f))
                return usageError(adminText(7073));
        const QString noted = line.value(QStringLiteral("anchor"));
        // The hash is later compared byte for byte, so capitals are refused here instead of ending
        // as a row not found.
        static const QRegularExpression form(QStringLiteral("^[1-9][0-9]{0,9}:[0-9a-f]{64}$"));
        if (line.isSet(QStringLiteral("anchor")) && !form.match(noted).hasMatch())
            return usageError(adminText(7095).arg(noted));
        return verify(noted);
    }

    if (line.isSet(QStringLiteral("anchor")))
        return usageError(adminText(7096));
    db::AuditFilter filter;
    if (line.isSet(QStringLiteral("person"))) {
        bool ok = false;
        // The conversion fails beyond 32 bits, so 2147483648 is refused like "12a"; 0 and negative
        // numbers convert but are refused too.
        filter.personId = line.value(QStringLiteral("person")).toInt(&ok);
        if (!ok || filter.personId <= 0)
            return usageError(adminText(7070).arg(line.value(QStringLiteral("person"))));
    }
    // Each name is paired with a pointer to its field, so assigning through `day` fills the
    // filter. An option not given leaves its field untouched, which is why the comparison below
    // first asks whether both days are valid. The same day for both passes.
    for (const auto& [name, day] : {std::pair{QStringLiteral("since"), &filter.since},
                                    std::pair{QStringLiteral("until"), &filter.until}}) {
        if (!line.isSet(name))
            continue;
        *day = parseDay(line.value(name));
        if (!day->isValid())
            return usageError(adminText(7069).arg(QStringLiteral("--") + name, line.value(name)));
    }
    if (filter.since.isValid() && filter.until.isValid() && filter.since > filter.until)
        return usageError(adminText(7072).arg(line.value(QStringLiteral("since")),
                                              line.value(QStringLiteral("until"))));
    filter.leader = line.value(QStringLiteral("user"));
    // value() is empty when --user is not given. A name that is not valid UTF-8 is refused with a
    // reason that does not repeat it.
    if (!argumentIsUtf8(filter.leader)) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(notUtf8Reason(adminText(7030))));
        return 2;
    }
    OutputFormat f = OutputFormat::Text;
    if (!parseOutputFormat(line.value(QStringLiteral("format")), &f))
        return usageError(adminText(7071).arg(line.value(QStringLiteral("format"))));
    // The words are passed on unparsed because list() records them as the detail of its audit row.
    return list(filter, f, args);
}
