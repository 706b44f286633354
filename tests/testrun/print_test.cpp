// Printing a report: the print dialog driven as a user drives it, to a PDF file and to a
// real CUPS queue of the tests' own scheduler, and the printed pages read back.
#include "messagebox.h"
#include "modal.h"
#include "qstrings.h"
#include "reportprint.h"
#include "reportselection.h"
#include "runwindow_support.h"
#include "scoring.h"
#include "sections.h"
#include "settings.h"
#include "testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using tessutil::MessageRecord;
using tessutil::msgtest::takeMessages;

namespace {

// Gives the standard output of a finished program. A program that cannot start or fails without
// printing gives an empty string, which callers see as a missing match or an empty page, so the
// PDF and CUPS tools must be installed for the checks to mean anything.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The wait is needed before reading the output; it is bounded at 60 seconds so that a hanging
    // tool cannot hold up the test run.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF file.
QStringList pdfPages(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // Without a "Pages:" line the capture is empty and toInt gives 0, so a missing or unreadable
    // file yields an empty list rather than an error.
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QStringList out;
    // pdftotext counts pages from 1. The same number for -f and -l limits the output to one page,
    // so list index 0 holds page 1; the final "-" sends the text to standard output.
    for (int page = 1; page <= pages; ++page)
        out << run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")});
    return out;
}

// The paper size in points, width first, such as "595 x 842"; the unit and paper name that pdfinfo
// adds are left out. Empty when the file cannot be read.
QString pageSize(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    return QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)"))
        .match(info)
        .captured(1);
}

// Common ground for the printing tests: one person with scored answers, a named owner window and a
// temporary folder. GoogleTest builds a new fixture for each test, so files written in the folder
// do not carry over.
class Print : public ::testing::Test {
  protected:
    void SetUp() override
    {
        person.NAME = QStringLiteral("Udskrevet Person");
        person.SZID = QStringLiteral("Klinik");
        person.SEX = 1;
        person.AGE = 33;
        person.OTHER = QStringLiteral("Prøveudskrift");
        person.testDay = 28, person.testMonth = 2, person.testYear = 2010;
        // 176 characters let the loop use indices 1 to 175 directly. Odd indices become '1' and
        // even ones stay '2', index 0 included, so both answers occur 88 times.
        answers = QByteArray(176, '2');
        for (int i = 1; i <= 175; i += 2)
            answers[i] = '1';
        // A made-up score table that depends on the raw score alone: raw 10 gives 50, raw 31 gives
        // 113, and from raw 32 on the cap of 115 holds.
        scoreWithLookup(scores, answers, person.SEX, 1,
                        [](int, int raw, int) { return std::min(115, 20 + raw * 3); });
        // expectMessage compares this name with the recorded owner, which shows that a message
        // belongs to the window passed in.
        owner.setObjectName(QStringLiteral("testRunWindow"));
        // Discards messages recorded earlier, since expectMessage counts what has gathered since
        // the last take.
        takeMessages();
    }
    // Prints through the dialog, with inDialog acting as the user. The tests expect 1 for a
    // printed report and 0 for one cancelled or failed.
    int print(const QByteArray& selection, const std::function<void(QWidget*)>& inDialog)
    {
        // Set up before the call below, because a modal dialog holds that call until it is closed.
        // The check of ran() afterwards catches a report that never showed the dialog.
        ModalDriver dialog(QStringLiteral("printDialog"), inDialog);
        const int result = DoPrintReport(&owner, selection, person, scores, answers);
        EXPECT_TRUE(dialog.ran());
        return result;
    }
    // Expects exactly one message since the last take and uses it up. The size is asserted because
    // boxes[0] must exist; a failure there leaves this helper, not the calling test.
    void expectMessage(int id)
    {
        const QList<MessageRecord> boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, qStr(id));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
        EXPECT_EQ(boxes[0].owner, QStringLiteral("testRunWindow"));
    }

    TestPersonRecord person;
    ScoreRecord scores;
    QByteArray answers;
    QWidget owner;
    QTemporaryDir dir;
};

} // namespace

// The selection has one character per section, counted from 0: the '1's here stand at positions 2
// and 9.
TEST_F(Print, SectionsTwoAndNineToAPdfFileAfterTheUnnumberedCover)
{
    const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    EXPECT_EQ(print("00100000010000000000", [&](QWidget* d) { choosePrinter(d, "(PDF)", pdf); }),
              1);
    EXPECT_TRUE(takeMessages().isEmpty());
    const QStringList pages = pdfPages(pdf);
    // The cover, then each section the report engine draws on a page of its own.
    QStringList sections;
    // Headings come from text 732 for section 2 and text 910 for section 9. A section that is not
    // available is expected to be left out, so the page count below follows the same test.
    for (int k : {2, 9})
        if (sectionAvailable(k))
            sections << qStr(k == 9 ? 910 : 730 + k);
    ASSERT_EQ(pages.size(), 1 + sections.size());
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Side"))) << "the cover is unnumbered";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Udskrevet Person")));
    // The cover takes list index 0 without a number, so the first section is at pages[1] and
    // carries "Side 1".
    for (int i = 0; i < sections.size(); ++i) {
        EXPECT_TRUE(pages[i + 1].contains(QStringLiteral("Side %1").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i + 1].contains(sections[i])) << i;
        EXPECT_TRUE(pages[i + 1].contains(QStringLiteral("Udskrevet Person"))) << i;
    }
    // The PDF writer's own default paper: A4 portrait.
    EXPECT_EQ(pageSize(pdf), QStringLiteral("595 x 842"));
}

TEST_F(Print, ACancelledDialogIsReportedAndPrintsNothing)
{
    EXPECT_EQ(print("01000000000000000000",
                    [](QWidget* d) {
                        // A real click on the button takes the same path as the user's own cancel.
                        QTest::mouseClick(
                            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                            Qt::LeftButton);
                    }),
              0);
    expectMessage(5326);
    // Pins the wording itself; expectMessage looks up the same id on both sides and would not
    // notice a changed text.
    EXPECT_EQ(qStr(5326), QStringLiteral("Error in printer selection. Print aborts"));
}

TEST_F(Print, ADocumentThatCannotBeStartedIsReported)
{
    // Goes past the dialog. A target with an empty printer name and a path means a file; the
    // parent folders do not exist in the new temporary folder, so the file cannot be opened.
    const PrintTarget target{QString(), dir.filePath(QStringLiteral("ingen/mappe/rapport.pdf"))};
    EXPECT_EQ(printReportOn(target, &owner, "01000000000000000000", person, scores, answers), 0);
    expectMessage(5329);
    EXPECT_FALSE(QFile::exists(target.pdfFile));
}

// A PDF file that cannot be written to its end (past the file size limit, as on a full disk)
// is not put in place: the earlier file stays, nothing else is left, and a message names the
// file.
TEST_F(Print, APdfFileCutShortKeepsTheEarlierFile)
{
    const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    {
        // The inner scope closes the file, so its bytes are on disk before the report is printed
        // over it.
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("tidligere rapport");
    }
    struct sigaction ignore = {}, saved = {};
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error that the printing code can report.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit = {}, old = {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Lowers the soft limit and keeps the hard one, so the old value can be put back without
    // special rights.
    limit = old;
    limit.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for the whole process, so no check stands between this call and the
    // restoring. The limit is lifted before the signal's old action returns; the other way round,
    // a write in between could end the test program.
    const int printed = printReportOn(PrintTarget{QString(), pdf}, &owner, "01000000000000000000",
                                      person, scores, answers);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(fileBytes(pdf), QByteArray("tidligere rapport"));
    // A partly written temporary file left beside the report would show up as a second entry.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("rapport.pdf")});
    // Checked by hand because the text starts with the file's path and ends with a reason that is
    // not fixed here.
    const QList<MessageRecord> boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(pdf + QStringLiteral(" kan ikke skrives: ")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].owner, QStringLiteral("testRunWindow"));
}

TEST_F(Print, APrinterThatIsNotThereIsReported)
{
    // The other kind of target: a queue name and no path. An unknown queue gives message 5327,
    // where a file that cannot be started gives 5329.
    const PrintTarget target{QStringLiteral("kestrin-findes-ikke"), QString()};
    EXPECT_EQ(printReportOn(target, &owner, "01000000000000000000", person, scores, answers), 0);
    expectMessage(5327);
}

// The PDF file the dialog proposes: named by the person and the test date, in the folder of
// the last report written to a file, else the user's documents folder.
class ReportFile : public Print {
  protected:
    void SetUp() override
    {
        Print::SetUp();
        // The remembered folder is a user setting and outlasts a test; without removing it, the
        // first proposal would depend on what ran before.
        tessutil::openRegistryKey(kUserKeyPath, false)->remove(QStringLiteral("ReportFolder"));
        documents = dir.filePath(QStringLiteral("Dokumenter"));
        ASSERT_TRUE(QDir().mkpath(documents));
        setDocumentsFolder(documents);
    }
    // This file lies outside the temporary folder, so it must be removed here, or later tests
    // would be pointed to a documents folder that no longer exists.
    void TearDown() override { QFile::remove(userDirsFile()); }
    // The user's documents folder as the desktop's user-dirs file names it.
    static QString userDirsFile()
    {
        // XDG_CONFIG_HOME must be set to the tests' own folder: the file there is overwritten and
        // deleted.
        return QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
            .filePath(QStringLiteral("user-dirs.dirs"));
    }
    static void setDocumentsFolder(const QString& folder)
    {
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        QFile f(userDirsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The folder goes between the quotes unescaped, so it must be an absolute path without
        // quotes or other shell characters. The file is closed on return, before a dialog reads
        // it.
        f.write("XDG_DOCUMENTS_DIR=\"" + folder.toUtf8() + "\"\n");
    }
    // The file name the open print dialog shows for a PDF file.
    static QString proposedIn(QWidget* dialog)
    {
        // A missing field gives a readable mismatch in the comparison instead of a crash.
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        return file ? file->text() : QStringLiteral("<no file field>");
    }
    QString documents;
};

TEST_F(ReportFile, ProposedByPersonAndDateInTheFolderOfTheLastReport)
{
    const QString archive = dir.filePath(QStringLiteral("arkiv"));
    ASSERT_TRUE(QDir().mkpath(archive));
    // Keep prints to the proposed name, TypeIntoArchive to a name typed in the archive folder, and
    // Cancel closes the dialog without printing.
    enum Then { Keep, TypeIntoArchive, Cancel };
    struct Step {
        int id, day, month, year;
        QString folderGone; // removed before this step
        QString proposed;   // the file the dialog proposes
        Then then;
    };
    // The steps build on each other and must stay in this order: step 12 makes the archive the
    // remembered folder and step 15 deletes it. Day and month are padded to two digits, so 5
    // January 2024 gives 05012024, while the id is not. The last step proposes the real home
    // folder and is cancelled, so nothing is written there.
    const Step steps[] = {
        // The first report: the documents folder.
        {4711, 28, 2, 2010, {}, documents + "/KESTRIN-4711-28022010.pdf", Keep},
        // The same folder again, the next person; the user writes into another folder.
        {12, 5, 1, 2024, {}, documents + "/KESTRIN-12-05012024.pdf", TypeIntoArchive},
        // That folder is proposed from now on, also when the user cancels.
        {13, 31, 12, 2023, {}, archive + "/KESTRIN-13-31122023.pdf", Cancel},
        {14, 1, 10, 1999, {}, archive + "/KESTRIN-14-01101999.pdf", Keep},
        // A remembered folder that is gone: the documents folder; without it, the home.
        {15, 9, 9, 2009, archive, documents + "/KESTRIN-15-09092009.pdf", Cancel},
        {16, 9, 9, 2009, documents, QDir::homePath() + "/KESTRIN-16-09092009.pdf", Cancel},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        if (!step.folderGone.isEmpty()) {
            ASSERT_TRUE(QDir(step.folderGone).removeRecursively());
        }
        person.ID = step.id;
        person.testDay = step.day, person.testMonth = step.month, person.testYear = step.year;
        const QString typed = archive + QStringLiteral("/rapport-%1.pdf").arg(step.id);
        const int result = print("01000000000000000000", [&](QWidget* d) {
            auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_TRUE(printers);
            // Without the tests' scheduler there may be no printer, and the PDF entry, which is
            // last in the list, could be the one selected.
            if (!qEnvironmentVariableIsEmpty("KESTRIN_CUPS_DIR")) {
                EXPECT_NE(printers->currentIndex(), printers->count() - 1)
                    << "the dialog opens on the system's printer, not on the file";
            }
            // Checked before the file entry is chosen, so the proposal must be in the field as
            // soon as the dialog opens.
            EXPECT_EQ(proposedIn(d), step.proposed);
            if (step.then == Cancel) {
                QTest::mouseClick(
                    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                    Qt::LeftButton);
                return;
            }
            printers->setCurrentIndex(printers->count() - 1); // the PDF file
            EXPECT_EQ(proposedIn(d), step.proposed) << "kept on choosing the file";
            // A picture of the dialog is saved on request, for the first step alone.
            const QString shots = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
            if (!shots.isEmpty() && step.id == 4711)
                d->grab().save(QDir(shots).filePath(QStringLiteral("print-dialog.png")));
            choosePrinter(d, "(PDF)", step.then == TypeIntoArchive ? typed : QString());
        });
        // A cancelled step leaves its message behind; it is dropped here because other tests check
        // it.
        takeMessages();
        EXPECT_EQ(result, step.then == Cancel ? 0 : 1);
        if (step.then != Cancel) {
            const QString written = step.then == Keep ? step.proposed : typed;
            // At least one page shows that a readable PDF stands at the expected path: the
            // proposed one, or arkiv/rapport-12.pdf for the typed name.
            EXPECT_FALSE(pdfPages(written).isEmpty()) << written.toStdString();
        }
    }
}

// An existing report is replaced only after the dialog's own question, in Danish; "Nej"
// keeps the file and the dialog.
TEST_F(ReportFile, AnExistingReportIsReplacedOnlyAfterTheQuestion)
{
    person.ID = 77;
    const QString path = documents + QStringLiteral("/KESTRIN-77-28022010.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("gammel");
    }
    // A marker for a missing file keeps a deleted report apart from an empty one.
    const auto readBack = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // Builds the callback for one answer. The answer is captured by value because the callback
    // outlives this call; the path lives as long as the test.
    const auto answerQuestion = [&](QMessageBox::StandardButton answer) {
        // Qt's own question carries no object name of ours.
        return [&path, answer](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(),
                      QStringLiteral("%1 findes allerede.\nVil du overskrive den?").arg(path));
            // With "No" as the default button, a hasty Enter keeps the earlier report.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            ASSERT_TRUE(box->button(answer));
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        };
    };
    const int result = print("01000000000000000000", [&](QWidget* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_TRUE(printers);
        printers->setCurrentIndex(printers->count() - 1);
        ASSERT_EQ(proposedIn(d), path);
        auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        {
            // Must exist before the click, which does not return until the question is answered.
            // The empty name stands for a box without an object name, and the scope ends this
            // driver before the second one is set up.
            ModalDriver question(QString(), answerQuestion(QMessageBox::No));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_TRUE(question.ran());
        }
        EXPECT_TRUE(d->isVisible()) << "the dialog stays for another name";
        EXPECT_EQ(readBack(), "gammel");
        // The same dialog and name again, now answered with "Yes"; this closes the dialog and lets
        // the print go on.
        ModalDriver question(QString(), answerQuestion(QMessageBox::Yes));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(question.ran());
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(takeMessages().isEmpty());
    // PDF files begin with these bytes, so the old text is gone.
    EXPECT_TRUE(readBack().startsWith("%PDF")) << "replaced by the report";
}

// Through the tests' CUPS scheduler (CUPS_SERVER names its socket).
class CupsPrint : public Print {
  protected:
    void SetUp() override
    {
        Print::SetUp();
        cupsDir = qEnvironmentVariable("KESTRIN_CUPS_DIR");
        // A skip during set-up also keeps the test body from running, so machines without the
        // scheduler report a skip, not a failure.
        if (cupsDir.isEmpty())
            GTEST_SKIP() << "no CUPS scheduler for the tests";
        // The tests share this output path, and waitForQueue takes the file's existence as a sign
        // that the job has printed.
        QFile::remove(outFile());
    }
    QString outFile() const { return cupsDir + QStringLiteral("/out/job.pdf"); }
    // Waits (a bounded number of looks) until the queue has no job left.
    void waitForQueue(const QString& queue)
    {
        // 600 looks with 100 ms between them give a job about a minute, plus the time lpstat
        // itself takes.
        for (int i = 0; i < 600; ++i) {
            // Both conditions are needed: an empty listing also comes from a failed lpstat, and
            // the file may exist while the job is still being written.
            if (run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).trimmed().isEmpty() &&
                QFile::exists(outFile()))
                return;
            QThread::msleep(100);
        }
        ADD_FAILURE() << "the job did not leave the queue";
    }
    QString cupsDir;
};

TEST_F(CupsPrint, TheQueueChosenInTheDialogPrintsOnItsDefaultPaper)
{
    EXPECT_EQ(print("01000000000000000000", [&](QWidget* d) { choosePrinter(d, "kestrin-pdf"); }),
              1);
    EXPECT_TRUE(takeMessages().isEmpty());
    waitForQueue(QStringLiteral("kestrin-pdf"));
    const QStringList pages = pdfPages(outFile());
    // The cover and the one chosen section.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Side")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Side 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Udskrevet Person")));
    // The queue's default paper is US Letter; the PDF writer's would be A4.
    EXPECT_EQ(pageSize(outFile()), QStringLiteral("612 x 792"));
}

TEST_F(CupsPrint, AQueueRemovedBetweenTheDialogAndTheJobIsReported)
{
    const QString queue = QStringLiteral("kestrin-kortvarig");
    // Makes a queue that throws its output away; -E after -p enables it and lets it accept jobs.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                    QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    EXPECT_EQ(print("01000000000000000000",
                    [&](QWidget* d) {
                        // Removed while the dialog is open and still lists it, so the queue can be
                        // chosen but is gone when the job starts. The message is the one for a
                        // printer that never existed.
                        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
                        choosePrinter(d, queue);
                    }),
              0);
    expectMessage(5327);
}
