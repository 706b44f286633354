// kestrin-admin report as a clinic or a nightly job runs it: the real binary, without a
// display, in a folder with an installation database; the PDF read back with pdftotext. With
// it the other files the tool writes at a path the user names (export and backup): what
// stands at the path, a file size limit, and what a killed run left beside it.
#include "admintool.h"
#include "reportfixture.h"
#include "sections.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// kestrin-admin in `folder` with no display of any kind.
ToolRun run(const QString& folder, const QStringList& args)
{
    ToolOptions options;
    options.noDisplay = true;
    return runAdmin(folder, args, {}, options);
}

bool sql(const QString& folder, const QByteArray& statements)
{
    QProcess p;
    p.start(QStringLiteral("isql"),
            {QStringLiteral("-k"),
             QStringLiteral("DRIVER=SQLite3;Database=%1/KESTRIN.mdb;").arg(folder),
             QStringLiteral("-b")});
    p.write(statements);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_FALSE(out.contains(QStringLiteral("[ISQL]ERROR"))) << qPrintable(out);
    return p.exitCode() == 0;
}

// kestrin-admin run by a bash script in `folder`: the script gets the tool as $0, then the
// arguments.
ToolRun script(const QString& folder, const QString& text, const QStringList& args)
{
    ToolOptions options;
    options.noDisplay = true;
    return runProgram(QStringLiteral("bash"), folder,
                      QStringList{QStringLiteral("-c"), text, QStringLiteral(KESTRIN_ADMIN)} + args,
                      {}, options);
}

mode_t typeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

// The files kestrin-admin writes at a path: the arguments with T for the path, and whether a
// file holds a whole one.
struct OutputCommand {
    const char* name;
    QStringList args;
    bool dash; // "-o -" is standard output
    // The reason a file cut short by the file size limit is told with ("" any reason).
    QString cutShort;
    std::function<std::string(const QString&)> whole; // "" when the file is whole
};

QStringList withTarget(const QStringList& args, const QString& target)
{
    QStringList filled = args;
    filled.replaceInStrings(QStringLiteral("T"), target);
    return filled;
}

std::vector<OutputCommand> outputCommands()
{
    return {
        {"report",
         {"report", "1", "--sections", "1", "-o", "T"},
         true,
         QString::fromLocal8Bit(std::strerror(EFBIG)),
         [](const QString& file) -> std::string {
             const int pages = readPdf(file).pages;
             return pages == 2 ? "" : "a PDF of " + std::to_string(pages) + " pages";
         }},
        {"export",
         {"export", "--encoding", "utf-8", "-o", "T"},
         true,
         QString::fromLocal8Bit(std::strerror(EFBIG)),
         [](const QString& file) -> std::string {
             const QByteArray bytes = fileBytes(file);
             return bytes.endsWith("\r\n") && bytes.contains("Karen Holm") ? ""
                                                                           : bytes.toStdString();
         }},
        {"backup",
         {"backup", "T"},
         false,
         {}, // the database's own words
         [](const QString& file) -> std::string {
             QProcess p;
             p.start(QStringLiteral("sqlite3"),
                     {file, QStringLiteral("PRAGMA integrity_check; SELECT COUNT(*) FROM "
                                           "PERSONALDATA;")});
             p.waitForFinished(30000);
             const QByteArray out = p.readAllStandardOutput();
             return out == "ok\n3\n" ? ""
                                     : out.toStdString() + p.readAllStandardError().toStdString();
         }},
    };
}

// An installation with person 1 (completed test), 2 (an interrupted one) and 3 (none).
class AdminReport : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The embedded database of this folder, whatever the process's settings say.
        QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_DIRS"))
                          .filePath(QStringLiteral("Tarnvale Rizurez/KESTRIN.conf")));
        ASSERT_EQ(run(dir.path(), {QStringLiteral("init")}).code, 0);
        const QByteArray answers = QByteArray(1, '0') + QByteArray(175, '2');
        ASSERT_TRUE(sql(
            dir.path(),
            "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, PDDATE, "
            "PASECDATA_COUNT, EXTRA2) VALUES (1, 'Karen Holm', 'Klinik Vest', 2, 44, 'Ole', "
            "'Kontrol', '2024-06-03', 1, 1);\n"
            "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, PDDATE, "
            "PASECDATA_COUNT, EXTRA2) VALUES (2, 'Afbrudt', '', 1, 30, '', '', '2024-06-03', 1, "
            "1);\n"
            "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, PDDATE, "
            "PASECDATA_COUNT, EXTRA2) VALUES (3, 'Uden svar', '', 1, 30, '', '', '2024-06-03', 1, "
            "1);\n"
            "INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, TESTDATE, QUESTIONNUMBER, MODE) "
            "VALUES (1, '" +
                answers +
                "', '2024-06-03', 175, 9);\n"
                "INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, TESTDATE, QUESTIONNUMBER, MODE) "
                "VALUES (2, '" +
                answers + "', '2024-06-03', 40, 0);\n"));
    }

    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

TEST_F(AdminReport, CoverThenOverviewNumberedOneWithoutADisplay)
{
    const ToolRun r = run(dir.path(), {"report", "1", "--sections", "1", "-o", "karen.pdf"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    const PdfPages pdf = readPdf(file("karen.pdf"));
    ASSERT_EQ(pdf.pages, 2);
    const QString cover = pdf.text(1);
    EXPECT_TRUE(cover.contains(QStringLiteral("Navn Karen Holm Alder 44 Køn Kvinde Teststed "
                                              "Klinik Vest")))
        << qPrintable(cover);
    EXPECT_TRUE(cover.contains(QStringLiteral("Testdato 03-06-2024")));
    EXPECT_FALSE(cover.contains(QStringLiteral("Side")));
    const QString overview = pdf.text(2);
    EXPECT_TRUE(overview.contains(QStringLiteral("Testresultat for Karen Holm")));
    EXPECT_TRUE(overview.contains(QStringLiteral("KESTRIN ™ Danske normer, kvinder Validitet = ")));
    EXPECT_TRUE(overview.contains(QStringLiteral("Personlighedskode: ")));
    EXPECT_TRUE(overview.contains(QStringLiteral("Syndromkode: ")));
    EXPECT_TRUE(overview.endsWith(QStringLiteral("Side 1"))) << qPrintable(overview);

    // The default is every section the report has.
    const ToolRun all = run(dir.path(), {"report", "1", "-o", "all.pdf"});
    ASSERT_EQ(all.code, 0) << qPrintable(all.err);
    int sections = 0;
    for (int k = 1; k <= kSectionCount; ++k)
        sections += sectionAvailable(k);
    // Sections that break pages themselves take more than one.
    EXPECT_GE(readPdf(file("all.pdf")).pages, 1 + sections);
}

TEST_F(AdminReport, RefusalsLeaveNoFile)
{
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"report", "99", "-o", "out.pdf"}, 1, "testperson 99 findes ikke."},
        {{"report", "2", "-o", "out.pdf"}, 1, "testperson 2 har ingen afsluttet test."},
        {{"report", "3", "-o", "out.pdf"}, 1, "testperson 3 har ingen afsluttet test."},
        {{"report", "1", "-o", "mangler/out.pdf"}, 1, "mangler/out.pdf kan ikke skrives"},
        {{"report", "1", "-o", "."}, 1, "kan ikke skrives"},
        {{"report", "x1", "-o", "out.pdf"}, 2, "\"x1\" er ikke et testperson-ID."},
        {{"report", "1"}, 2, "-o FIL.pdf"},
        {{"report", "1", "--sections", "1,11", "-o", "out.pdf"},
         2,
         "\"11\" er ikke et afsnitsnummer fra 1 til 10."},
        {{"report", "1", "--sections", "", "-o", "out.pdf"}, 2, "er ikke et afsnitsnummer"},
        {{"report", "-o", "out.pdf"}, 2, "der mangler et argument."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun r = run(dir.path(), c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(file("out.pdf")));
        EXPECT_FALSE(QFile::exists(file("mangler")));
    }
    // A section the report does not have yet is refused by name.
    for (int k = 2; k <= kSectionCount; ++k) {
        if (sectionAvailable(k))
            continue;
        const ToolRun r = run(dir.path(), {"report", "1", "--sections",
                                           QStringLiteral("1,%1").arg(k), "-o", "out.pdf"});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("afsnit %1 findes endnu ikke").arg(k)))
            << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(file("out.pdf")));
    }
    // A report that cannot be written keeps the file that was there.
    QFile old(file("old.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("tidligere rapport");
    old.close();
    const ToolRun missing = run(dir.path(), {"report", "99", "-o", "old.pdf"});
    EXPECT_EQ(missing.code, 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("tidligere rapport"));
}

// Section 10 from the stored response times, counted against the installation's threshold;
// a test without times (keyed from a paper form) is said to have none.
TEST_F(AdminReport, SectionTenFromTheStoredTimes)
{
    // Item i took 100 x i ms; item 4 was changed.
    ASSERT_TRUE(sql(dir.path(),
                    "INSERT INTO RESPONSETIMES (PERSONALDATA_ID, TESTNUMBER, ITEM, MILLISECONDS, "
                    "CHANGES) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                    "WHERE i < 175) SELECT 1, 1, i, 100 * i, i = 4 FROM n;\n"));
    const auto section = [&](const char* name) {
        const ToolRun r = run(dir.path(), {"report", "1", "--sections", "10", "-o", name});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        const PdfPages pdf = readPdf(file(name));
        EXPECT_EQ(pdf.pages, 2);
        return pdf.text(2);
    };
    const QString text = section("times.pdf");
    for (const char* line : {"Svartider", "Median svartid: 8800 ms (175 spørgsmål med tid)",
                             "Svar givet på under 1000 ms: 9", "Ændrede svar: 1 spørgsmål (nr. 4)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(text);

    // The threshold as an installation setting; a value out of range changes nothing.
    for (const char* wrong : {"0", "600001", "1,5", "x"}) {
        const ToolRun r = run(dir.path(), {"config", "--fast-answer-ms", wrong});
        EXPECT_EQ(r.code, 2) << wrong;
        EXPECT_TRUE(r.err.contains(QStringLiteral("--fast-answer-ms skal være et helt tal fra 1 "
                                                  "til 600000.")))
            << qPrintable(r.err);
    }
    ASSERT_EQ(run(dir.path(), {"config", "--fast-answer-ms", "2050"}).code, 0);
    const ToolRun shown = run(dir.path(), {"config", "--show"});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\nFastAnswerMilliseconds=2050\n")))
        << qPrintable(shown.out);
    // Another setting written later keeps the threshold.
    ASSERT_EQ(run(dir.path(), {"config", "--user", "ole"}).code, 0);
    EXPECT_TRUE(section("slower.pdf").contains(QStringLiteral("Svar givet på under 2050 ms: 20")));

    ASSERT_TRUE(sql(dir.path(), "DELETE FROM RESPONSETIMES;\n"));
    const QString none = section("paper.pdf");
    EXPECT_TRUE(none.contains(QStringLiteral("Testen har ingen svartider: den er indtastet fra et "
                                             "papirskema")))
        << qPrintable(none);
}

// A regular file or a new name is replaced whole; a device or a pipe is written straight
// through and stays what it is; "-o -" is standard output; a folder or a link to nothing is
// refused by name. Nothing else is left beside the target or in the installation's folder.
TEST_F(AdminReport, WhatStandsAtTheOutputPathDecidesHowItIsWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    const struct {
        const char* name;
        const char* setup; // bash; $1 is the target, $2 a file that takes what a reader got
        const char* target;
        int code;
        mode_t type;         // what stands at the target afterwards
        bool got;            // $2 holds a whole file
        const char* refusal; // the reason after "T kan ikke skrives: "
    } cases[] = {
        {"device", "mknod \"$1\" c 1 3", "t", 0, S_IFCHR, false, nullptr},
        {"named pipe", "mkfifo \"$1\" && { timeout 20 cat \"$1\" > \"$2\" & }", "t", 0, S_IFIFO,
         true, nullptr},
        {"standard output", "exec > \"$2\"", "-", 0, 0, true, nullptr},
        {"folder", "mkdir \"$1\"", "t", 1, S_IFDIR, false, "det er en mappe"},
        {"link to nothing", "ln -s nowhere \"$1\"", "t", 1, S_IFLNK, false,
         "det er en symbolsk henvisning til "},
        {"missing folder", ":", "none/t", 1, 0, false, "mappen "},
    };
    const QStringList installation = folderEntries(dir.path());
    for (const OutputCommand& command : outputCommands()) {
        for (const auto& c : cases) {
            const bool dash = QLatin1String(c.target) == u"-";
            if (dash && !command.dash)
                continue;
            SCOPED_TRACE(std::string(command.name) + ", " + c.name);
            QTemporaryDir out;
            const QString target =
                dash ? QStringLiteral("-") : out.filePath(QLatin1String(c.target));
            const QString got = out.filePath(QStringLiteral("got"));
            const ToolRun r = script(
                dir.path(),
                QStringLiteral("%1 || exit 99; shift 2; \"$0\" \"$@\"; rc=$?; wait; exit $rc")
                    .arg(QLatin1String(c.setup)),
                QStringList{target, got} + withTarget(command.args, target));
            ASSERT_NE(r.code, 99) << qPrintable(r.err);
            EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
            if (!dash) {
                EXPECT_EQ(typeOf(target), c.type);
            }
            if (c.got) {
                EXPECT_EQ(command.whole(got), "");
            }
            if (c.refusal) {
                EXPECT_TRUE(r.err.contains(target + QStringLiteral(" kan ikke skrives: ") +
                                           QString::fromUtf8(c.refusal)))
                    << qPrintable(r.err);
            }
            QStringList expected;
            if (!dash && c.type != 0)
                expected << QStringLiteral("t");
            if (c.got)
                expected << QStringLiteral("got");
            expected.sort();
            EXPECT_EQ(folderEntries(out.path()), expected);
            EXPECT_EQ(folderEntries(dir.path()), installation);
        }
    }
}

// A file that cannot be written to its end (past the file size limit, as on a full disk) is
// not put in place: the tool fails naming the file and the system's reason, and the earlier
// file stays. The limits cut the file at its start and within its last bytes. The limit holds
// for the database too: where it stops the audit row that the tool writes before the command,
// the tool fails there, naming the database's reason, and writes nothing.
TEST_F(AdminReport, AFileCutShortLeavesTheEarlierFile)
{
    for (const OutputCommand& command : outputCommands()) {
        SCOPED_TRACE(command.name);
        const ToolRun probe = run(dir.path(), withTarget(command.args, file("whole")));
        ASSERT_EQ(probe.code, 0) << qPrintable(probe.err);
        const qint64 size = QFileInfo(file("whole")).size();
        ASSERT_TRUE(QFile::remove(file("whole")));
        for (const qint64 blocks : {qint64(0), (size - 1) / 1024}) {
            SCOPED_TRACE(blocks);
            QTemporaryDir out;
            const QString target = out.filePath(QStringLiteral("earlier"));
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("tidligere fil");
            earlier.close();
            const ToolRun r = script(
                dir.path(), QStringLiteral("trap '' XFSZ; ulimit -f %1; \"$0\" \"$@\"").arg(blocks),
                withTarget(command.args, target));
            EXPECT_EQ(r.code, 1) << qPrintable(r.err);
            const bool stoppedAtAuditRow = r.err.startsWith(QStringLiteral(
                "kestrin-admin: revisionssporet kan ikke skrives; intet er udført: [SQLite]"));
            EXPECT_TRUE(
                stoppedAtAuditRow ||
                r.err.contains(target + QStringLiteral(" kan ikke skrives: ") + command.cutShort))
                << qPrintable(r.err);
            EXPECT_EQ(fileBytes(target), QByteArray("tidligere fil"));
            EXPECT_EQ(folderEntries(out.path()), QStringList{QStringLiteral("earlier")});
        }
    }
}

// What a killed run left beside its target (its temporary file and that file's journal, made
// as the tool names them) goes with the next run; the temporary file of a run that is still
// alive, which holds it, stays.
TEST_F(AdminReport, WhatAKilledRunLeftBesideTheTargetGoes)
{
    for (const OutputCommand& command : outputCommands()) {
        SCOPED_TRACE(command.name);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("t.out"));
        const QStringList left{QStringLiteral(".t.out.Ab12cd"),
                               QStringLiteral(".t.out.Ab12cd-journal"),
                               QStringLiteral(".t.out.Zz98yx-journal")};
        const QString live = out.filePath(QStringLiteral(".t.out.live01"));
        for (const QString& name : left + QStringList{QStringLiteral(".t.out.live01")}) {
            QFile f(out.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("SQLite format 3");
        }
        const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const ToolRun r = run(dir.path(), withTarget(command.args, target));
        ::close(held);
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(command.whole(target), "");
        EXPECT_EQ(folderEntries(out.path()),
                  (QStringList{QStringLiteral(".t.out.live01"), QStringLiteral("t.out")}));
    }
}

// Run from cron (an environment of HOME, LOGNAME, PATH and SHELL only, no runtime folder),
// report and export say nothing on standard error but the tool's own lines.
TEST_F(AdminReport, ANightlyRunFromCronSaysNothingButItsOwnLines)
{
    for (const OutputCommand& command : outputCommands()) {
        SCOPED_TRACE(command.name);
        const ToolRun r =
            script(dir.path(),
                   QStringLiteral("exec env -i HOME=\"$HOME\" LOGNAME=root SHELL=/bin/sh "
                                  "PATH=/usr/bin:/bin XDG_CONFIG_HOME=\"$XDG_CONFIG_HOME\" "
                                  "XDG_CONFIG_DIRS=\"$XDG_CONFIG_DIRS\" \"$0\" \"$@\""),
                   withTarget(command.args, file("nightly")));
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QStringLiteral("kestrin-admin"))) << qPrintable(line);
        EXPECT_EQ(command.whole(file("nightly")), "");
    }
}

// Stored answer strings that are not 176 characters of a leading character and the answers
// 1, 2 or 9: each as an SQL value.
struct DamagedAnswers {
    const char* name;
    QByteArray value;
};
const DamagedAnswers kDamagedAnswers[] = {
    {"four characters", "'9121'"},
    {"empty", "''"},
    {"NULL", "NULL"},
    {"175 characters", "'" + QByteArray(175, '2') + "'"},
    {"177 characters", "'9" + QByteArray(176, '2') + "'"},
    {"an answer 0", "'9" + QByteArray(87, '1') + "0" + QByteArray(87, '2') + "'"},
    {"a blank as the last answer", "'9" + QByteArray(174, '1') + " '"},
};

TEST_F(AdminReport, ADamagedAnswerStringIsRefusedNamingThePerson)
{
    for (const DamagedAnswers& damaged : kDamagedAnswers) {
        SCOPED_TRACE(damaged.name);
        ASSERT_TRUE(sql(dir.path(), "UPDATE PASECDATA SET ANSWERS = " + damaged.value +
                                        " WHERE PERSONALDATA_ID = 1;\n"));
        const ToolRun r = run(dir.path(), {"report", "1", "-o", "out.pdf"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("testperson 1: de gemte svar er beskadigede (de skal være 176 tegn")))
            << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(file("out.pdf")));
    }
}

TEST_F(AdminReport, CodesOutsideTheirRangesAreWarnedOfAndScoredAsBefore)
{
    // The overview of a person with valid codes that score alike.
    const auto overviewWith = [&](int sex, int status, QString* err) {
        EXPECT_TRUE(sql(dir.path(), QStringLiteral("UPDATE PERSONALDATA SET SEX = %1, "
                                                   "PASECDATA_COUNT = %2 WHERE ID = 1;\n")
                                        .arg(sex)
                                        .arg(status)
                                        .toUtf8()));
        QFile::remove(file("out.pdf"));
        const ToolRun r = run(dir.path(), {"report", "1", "--sections", "1", "-o", "out.pdf"});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        *err = r.err;
        return readPdf(file("out.pdf")).text(2);
    };
    const struct {
        int sex, status;
        QStringList warnings;
        int sameSex, sameStatus; // valid codes that score the same
    } cases[] = {
        {2, 1, {}, 2, 1},
        {0, 0, {}, 2, 0},
        {7,
         1,
         {"advarsel: testperson 1 har køn 7 gemt, som ikke er en gyldig kode; scoret som "
          "kvinde."},
         2,
         1},
        {1,
         99,
         {"advarsel: testperson 1 har indlæggelse 99 gemt, som ikke er en gyldig kode; "
          "scoret som ambulant."},
         1,
         1},
        {-1, 4, {"har køn -1 gemt", "har indlæggelse 4 gemt"}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sex << " " << c.status);
        QString err, validErr;
        const QString overview = overviewWith(c.sex, c.status, &err);
        for (const QString& warning : c.warnings)
            EXPECT_TRUE(err.contains(warning)) << qPrintable(err);
        EXPECT_EQ(err.contains(QStringLiteral("advarsel")), !c.warnings.isEmpty())
            << qPrintable(err);
        // The page names no status for a code that has no text; every number is the same.
        const QRegularExpression statusText(QStringLiteral("Indlæggelse:.*Personlighedskode:"));
        EXPECT_EQ(QString(overview).replace(statusText, QString()).toStdString(),
                  overviewWith(c.sameSex, c.sameStatus, &validErr)
                      .replace(statusText, QString())
                      .toStdString());
    }
}

TEST_F(AdminReport, AnswersHelp)
{
    const ToolRun help = run(dir.path(), {"report", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Brug: kestrin-admin report ID")))
        << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--sections")));
    EXPECT_TRUE(run(dir.path(), {"--help"}).out.contains(QStringLiteral("\n  report ")));
}

} // namespace
