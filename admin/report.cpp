// kestrin-admin report ID [--sections LIST|all] -o FILE.pdf: the stored result of one person
// as a printed report in a PDF file: the completed answer row scored as the result page
// scores it (the installation's norms, the person's sex and inpatient status), then the
// cover page and the chosen sections through the test library's print job. For archiving
// reports and producing them in bulk; it runs without a display. -o - writes the PDF to
// standard output; a device or a pipe is written straight through, a regular file replaced
// only by a whole report.
//
// Exit codes: 0 written; 1 the person, the completed test, the database or the output file
// failed (nothing is left under the file's name); 2 wrong arguments; 4 a norm lookup
// failed (no report is written, its numbers would be wrong).
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "kestrin_q.h"
#include "odbc.h"
#include "personrow.h"
#include "responsetimes.h"
#include "scoring.h"
#include "storedrow.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kExitNormFailed = 4;

int fail(int code, const QString& text)
{
    std::fprintf(stderr, "kestrin-admin report: %s\n", qPrintable(text));
    return code;
}

// The selection string for LIST ("all" or section numbers 1..10 separated by commas); empty
// with the reason in *error when the list is wrong. "all" is every section the report has.
QByteArray selectionOf(const QString& list, QString* error)
{
    QByteArray selection(20, '0');
    if (list.trimmed().compare(u"all", Qt::CaseInsensitive) == 0) {
        for (int k = 1; k <= kSectionCount; ++k)
            if (DoReportSectionExists(k))
                selection[k] = '1';
        return selection;
    }
    const QStringList parts = list.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        if (!ok || k < 1 || k > kSectionCount) {
            *error = adminText(7400).arg(part).arg(kSectionCount);
            return {};
        }
        if (!DoReportSectionExists(k)) {
            *error = adminText(7566).arg(k);
            return {};
        }
        selection[k] = '1';
    }
    return selection;
}

// The person row; 1 read, 9 no such person, 0 failed (reported).
int readPerson(const AdminConnection& c, int id, TestPersonRecord* person)
{
    db::Statement stmt(c.dbc);
    if (!stmt.valid() || !db::succeeded(db::execDirect(stmt, personSelect(id)))) {
        c.printError(stmt, adminText(7567));
        return 0;
    }
    PersonRowColumns columns;
    columns.bind(stmt);
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA)
        return 9;
    if (!db::fetched(rc)) {
        c.printError(stmt, adminText(7567));
        return 0;
    }
    columns.fill(*person, id, true);
    return 1;
}

// The person's completed answer row (MODE 9); 1 read, 9 none, 0 failed (reported).
int readCompletedAnswers(const AdminConnection& c, int id, QByteArray* answers)
{
    db::Statement stmt(c.dbc);
    const QString sql =
        QStringLiteral("SELECT ANSWERS, MODE FROM PASECDATA WHERE PERSONALDATA_ID =") +
        QString::number(id);
    if (!stmt.valid() || !db::succeeded(db::execDirect(stmt, sql))) {
        c.printError(stmt, adminText(7568));
        return 0;
    }
    db::LongTextColumn text;
    db::IntColumn mode;
    text.bind(stmt, 1);
    mode.bind(stmt, 2);
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA)
        return 9;
    if (!db::fetched(rc)) {
        c.printError(stmt, adminText(7568));
        return 0;
    }
    if (mode.get() != 9)
        return 9;
    *answers = text.bytes();
    return 1;
}

} // namespace

std::unique_ptr<QCoreApplication> adminApplication(int& argc, char** argv)
{
    // The report is drawn with fonts, which the graphical application provides; it draws on
    // the off-screen platform, so no display is needed or touched.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Starting the platform looks for a display server's socket in the session's runtime
        // folder; run from cron there is none, and Qt's warning about it would be the only
        // line a nightly run writes. The off-screen drawing needs no runtime folder.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR"))
                    return;
                previous(type, context, text);
            });
        auto application = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previous);
        return application;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

int reportCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("report"), adminText(7561), adminText(7562));
    const QCommandLineOption sections({QStringLiteral("s"), QStringLiteral("sections")},
                                      adminText(7401).arg(kSectionCount), adminText(7445),
                                      QStringLiteral("all"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    adminText(7563), adminText(7564));
    line.addOption(sections);
    line.addOption(output);
    line.addArgument(QStringLiteral("ID"), adminText(7565));
    if (const auto done = line.parse(args, 1, 1))
        return *done;

    bool ok = false;
    const int id = line.arguments().first().toInt(&ok);
    if (!ok || id <= 0)
        return fail(2, adminText(7569).arg(line.arguments().first()));
    const QString path = line.value(QStringLiteral("output"));
    if (path.isEmpty())
        return fail(2, adminText(7570));
    QString error;
    const QByteArray selection = selectionOf(line.value(QStringLiteral("sections")), &error);
    if (selection.isEmpty())
        return fail(2, error);

    AdminConnection connection;
    if (!openRecorded(connection, QStringLiteral("report"), args, id))
        return 1;
    TestPersonRecord person;
    const int personRead = readPerson(connection, id, &person);
    if (personRead == 9)
        return fail(1, adminText(7571).arg(id));
    if (personRead != 1)
        return 1;
    QByteArray answers;
    const int answersRead = readCompletedAnswers(connection, id, &answers);
    if (answersRead == 9)
        return fail(1, adminText(7572).arg(id));
    if (answersRead != 1)
        return 1;
    if (!isStoredAnswerForm(answers))
        return fail(1, adminText(7573).arg(id));
    if (!isSexCode(person.SEX))
        fail(0, adminText(7574).arg(id).arg(person.SEX));
    if (!isInpatientCode(person.inpatientStatus))
        fail(0, adminText(7575).arg(id).arg(person.inpatientStatus));

    bool normFailed = false;
    const ScoringContext context = connection.scoringContext([&normFailed](const QString& text) {
        fail(0, text);
        normFailed = true;
    });
    ScoreRecord scores;
    DoScoreTest(scores, answers, person.SEX, person.inpatientStatus, context);
    if (normFailed)
        return fail(kExitNormFailed, adminText(7576));

    // The response times of a test answered on screen (none for a paper form, or where the
    // database keeps none).
    ResponseTimes times;
    db::Diagnostic timesError;
    if (db::hasResponseTimesTable(connection.dbc) &&
        !db::readResponseTimes(connection.env, connection.dbc, id, kFirstTestNumber, &times,
                               &timesError))
        return fail(1, adminText(7402).arg(timesError.message.isEmpty() ? adminText(7000)
                                                                        : timesError.message));

    char reason[512] = {};
    const QByteArray file = path.toUtf8();
    if (DoReportToPdf(&person, &scores, answers.constData(), int(answers.size()),
                      selection.constData(), file.constData(), reason, int(sizeof reason),
                      &times) != 1)
        return fail(1, adminText(7443).arg(path, QString::fromUtf8(reason)));
    return 0;
}
