// kestrin-admin report as a clinic or a nightly job runs it: the real binary, without a
// display, in a folder with an installation database; the PDF read back with pdftotext.
#include "admintool.h"
#include "reportfixture.h"
#include "sections.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        {{"report", "1", "--sections", "1,10", "-o", "out.pdf"},
         2,
         "\"10\" er ikke et afsnitsnummer"},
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
