// The export dialog and the backup driven from the register as a user drives them: the
// group list and its selection, the save-file dialog's answers, the replace confirmation,
// cancelling, the written file, the progress of a long export, and the messages.
#include "appstate.h"
#include "exportdata.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "modal.h"
#include "odbc.h"
#include "programfixture.h"
#include "pstrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::setNextFileAnswer;
using tessutil::msgtest::takeFileRequests;
using tessutil::msgtest::takeMessages;
using tessutil::msgtest::takeOpenedFiles;

namespace {

// Works the register, the export dialog and the backup through key presses and mouse clicks, then
// compares the bytes on disk and the recorded messages, file requests and opened files with what
// is expected. A test fills the database first, calls open() to reach the register, and for an
// export runs its steps in inExportDialog(), which closes the dialog again. Answers for file
// dialogs and message boxes are queued before the click or key press that uses them, because that
// call runs the modal code to its end before it returns. The take functions hand over what was
// recorded and empty the record, so a later count covers what came after the last take.
QTreeView* list()
{
    return controlAs<QTreeView>(QStringLiteral("id1000"));
}

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison with
// "" holds for a file that exists and is empty, as for tom.txt further down. The file is opened
// without QIODevice::Text, which leaves the \r\n line ends as they are on disk.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Selects list rows as a user does: a click on the first, Ctrl+clicks on the others.
void selectRows(QListWidget* groups, const QList<int>& rows)
{
    // A plain click replaces the earlier selection and a Ctrl+click toggles one more row: {7, 0}
    // leaves rows 7 and 0 selected whatever was selected before. Because Ctrl+click toggles, a row
    // given twice in a sequence would end up unselected.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // visualItemRect() answers in viewport coordinates, which is why the click goes to
        // viewport() and not to the list widget, whose frame shifts the origin.
        const QRect r = groups->visualItemRect(groups->item(rows[i]));
        QTest::mouseClick(groups->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier, r.center());
    }
}

// The program is started by open() and not by the set-up of the fixture, so a test can add, change
// or damage rows before the program sees the database.
class ExportWindow : public ProgramFixture {
  protected:
    void open()
    {
        window = startProgram();
        ASSERT_TRUE(window);
        // Alt+T leads to the earlier tests, the register on which Alt+E and Alt+S are pressed
        // later. The assertion after it ends open() if the screen did not change.
        pressKey(Qt::Key_T, Qt::AltModifier);
        ASSERT_EQ(currentScreen(), ScreenId::EarlierTests);
        // Whatever start-up and the change of screen recorded is thrown away, so a test that
        // expects one message or one file request counts what its own steps caused.
        takeMessages();
        takeFileRequests();
        takeOpenedFiles();
    }

    // Opens the export dialog with Alt+E and runs `steps` inside it; the dialog is closed
    // with "&Afbryd" afterwards whatever the steps asserted.
    void inExportDialog(const std::function<void(QDialog*, QListWidget*, QPushButton*)>& steps)
    {
        // The driver has to exist before the key press further down: the dialog is modal, so
        // pressKey() returns after the dialog has closed, and the steps run from within that call.
        ModalDriver driver(QStringLiteral("exportDialog"), [&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            // Set up before the first assertion, because a failed ASSERT returns from this lambda
            // at once; without the guard the dialog would stay open and the key press would not
            // return. It captures w and not the result of the cast, which can be null.
            auto close = qScopeGuard([w] {
                if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("id2")))
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    w->close();
            });
            ASSERT_TRUE(dialog);
            auto* groups = dialog->findChild<QListWidget*>(QStringLiteral("id1017"));
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("id1"));
            ASSERT_TRUE(groups && ok);
            steps(dialog, groups, ok);
        });
        pressKey(Qt::Key_E, Qt::AltModifier);
        // If the dialog did not open, the steps and their assertions were skipped, and the test
        // could pass without having checked them. This turns that case into a failure.
        EXPECT_TRUE(driver.ran());
        // Back on the register: the list has the focus, the start-up folder is current.
        EXPECT_EQ(window->focusWidget(), list());
        EXPECT_EQ(QDir::currentPath(), app().startDirectory);
    }

    // Gives the path of a name in the database's folder. The tests look there for files that the
    // dialog was given by bare name, which works because that folder is also the start directory.
    QString startFile(const QString& name) const { return QDir(db->folder()).filePath(name); }

    // Null until open() has run.
    MainWindow* window = nullptr;
};

TEST_F(ExportWindow, TheDialogListsTheElevenGroupsWithNothingSelected)
{
    open();
    // The steps change nothing in the dialog, so what they see is the state a user meets on
    // opening it.
    inExportDialog([&](QDialog* dialog, QListWidget* groups, QPushButton* ok) {
        EXPECT_EQ(dialog->windowTitle(), u"KESTRIN  Eksporter data");
        // Sizes and positions are compared to the pixel; a change to the dialog's layout has to be
        // repeated here.
        EXPECT_EQ(dialog->size(), QSize(480, 390));
        EXPECT_EQ(groups->geometry(), QRect(20, 100, 300, 180));
        EXPECT_EQ(ok->geometry(), QRect(20, 310, 100, 40));
        EXPECT_EQ(ok->text(), u"&OK");
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("id2"));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->geometry(), QRect(140, 310, 100, 40));
        EXPECT_EQ(cancel->text(), u"&Afbryd");
        auto* text = dialog->findChild<QLabel*>(QStringLiteral("id1009"));
        ASSERT_TRUE(text);
        // The opening words alone are compared, so the rest of the instruction may change without
        // failing the test.
        EXPECT_TRUE(text->text().startsWith(u"Vælg den information, som skal eksporteres. Hold "
                                            u"Ctrl-tasten nede"));
        QStringList texts;
        for (int i = 0; i < groups->count(); ++i)
            texts << groups->item(i)->text();
        // The other tests pick groups by row number, and this order gives the numbers their
        // meaning: 0 is name and ID, 2 sex, 7 the test date, 8 the answers, 9 the raw scores and
        // 10 the T-scores.
        EXPECT_EQ(texts, (QStringList{u"Navn/ID"_qs, u"Alder"_qs, u"Køn"_qs, u"Teststed"_qs,
                                      u"Indlæggelse"_qs, u"Testleder"_qs, u"I øvrigt"_qs,
                                      u"Testdato"_qs, u"Besvarelser, item 1 til 175"_qs,
                                      u"Skalaernes råscore"_qs, u"Skalaernes T-score"_qs}));
        EXPECT_TRUE(groups->selectedItems().isEmpty());
        // selectRows() depends on this mode: it makes a plain click replace the selection and a
        // Ctrl+click extend it.
        EXPECT_EQ(groups->selectionMode(), QAbstractItemView::ExtendedSelection);
        saveScreenshot(dialog, QStringLiteral("export-dialog.png"));
    });
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Persons are added in the order 3, 1, 2 and groups are clicked in the order 7, 0, so the expected
// file shows that neither order is carried over: the lines come by ID and the columns by group.
TEST_F(ExportWindow, SelectedGroupsAreWrittenInGroupOrderAndOpened)
{
    addPerson(3, QStringLiteral("Åse"), 2, 31, QStringLiteral("2012-11-05"), 1, true);
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    // Added without the last two arguments, unlike the other two; this person gets no line in the
    // expected file.
    addPerson(2, QStringLiteral("Ingen svar"), 1, 40, QStringLiteral("2024-03-01"));
    open();
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {7, 0});              // Testdato, then Navn/ID
        setNextFileAnswer(QStringLiteral("ud")); // typed without a suffix
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    const auto requests = takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, u"KESTRIN  Eksporter tekstfil");
    EXPECT_EQ(requests[0].proposedName, u"_Export_KESTRIN");
    EXPECT_EQ(requests[0].filter, u"Alle filer (*.*)");
    // This suffix turns the typed "ud" into ud.txt, the name under which the file is read back
    // below.
    EXPECT_EQ(requests[0].defaultSuffix, u"txt");
    EXPECT_EQ(requests[0].directory, app().startDirectory);
    // Compared byte for byte: a tab follows the last field too, 2012-11-05 has become 05-11-2012,
    // and Å is the single Windows-1252 byte C5, where UTF-8 would need two. The escape \xC5 ends
    // before the s, which is not a hexadecimal digit.
    EXPECT_EQ(readFile(startFile(QStringLiteral("ud.txt"))),
              QByteArray("NID\tNAVN\tTESTDATO\t\r\n"
                         "1\tBo\t01-03-2024\t\r\n"
                         "3\t\xC5se\t05-11-2012\t\r\n"));
    // The viewer is handed the full path with the added suffix, not the name as it was typed.
    EXPECT_EQ(takeOpenedFiles(), QStringList{startFile(QStringLiteral("ud.txt"))});
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The check box writes the codebook beside the export, "<name>.codebook.tsv", describing the
// exported columns of the tab-separated Windows-1252 file; unchecked, none is written.
TEST_F(ExportWindow, TheCodebookIsWrittenBesideTheExportWhenAsked)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    open();
    inExportDialog([&](QDialog* dialog, QListWidget* groups, QPushButton* ok) {
        auto* codebook = dialog->findChild<QCheckBox*>(QStringLiteral("exportCodebook"));
        ASSERT_TRUE(codebook);
        EXPECT_EQ(codebook->text(), u"Skriv også en kodebog over kolonnerne (<navn>.codebook.tsv)");
        EXPECT_FALSE(codebook->isChecked());
        // The position of the check box is left open, unlike that of the other controls; it has to
        // lie inside the dialog and cover neither the list nor the OK button.
        EXPECT_TRUE(dialog->rect().contains(codebook->geometry()));
        EXPECT_FALSE(codebook->geometry().intersects(groups->geometry()));
        EXPECT_FALSE(codebook->geometry().intersects(ok->geometry()));

        selectRows(groups, {2, 8});
        QTest::mouseClick(codebook, Qt::LeftButton);
        ASSERT_TRUE(codebook->isChecked());
        setNextFileAnswer(QStringLiteral("med.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);

        // The dialog is still open after the first export, so a second click on the box clears it
        // and the next export shows that no codebook follows.
        QTest::mouseClick(codebook, Qt::LeftButton);
        setNextFileAnswer(QStringLiteral("uden.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(takeMessages().isEmpty());
    // NID opens the header although row 0, the name and ID group, was not selected; the selected
    // columns come after it.
    EXPECT_TRUE(readFile(startFile(QStringLiteral("med.txt"))).startsWith("NID\tKON_1M2K\tI01\t"));
    const QList<QByteArray> lines =
        readFile(startFile(QStringLiteral("med.codebook.tsv"))).split('\n');
    // The header, NID, KON_1M2K, 175 answer items and the empty piece that split() gives after the
    // last newline make 179.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 175 + 1);
    EXPECT_TRUE(lines[0].startsWith("KOLONNE\tGRUPPE\tETIKET\tTYPE\t"));
    // The codebook is compared as UTF-8, while the export it describes is Windows-1252, as the
    // next check reads from the same line. The 2 after the column name is the group's row in the
    // dialog counted from 0, just as I01 carries 8.
    EXPECT_TRUE(lines[2].startsWith(
        QStringLiteral("KON_1M2K\t2\tKøn\tkode\t1 = mand; 2 = kvinde\t").toUtf8()));
    EXPECT_TRUE(lines[2].contains("\tWindows-1252 "));
    EXPECT_TRUE(lines[3].startsWith("I01\t8\t"));
    EXPECT_TRUE(QFile::exists(startFile(QStringLiteral("uden.txt"))));
    EXPECT_FALSE(QFile::exists(startFile(QStringLiteral("uden.codebook.tsv"))));
}

// A codebook that cannot be written keeps the export from being saved: the message names the
// codebook, and neither file is left.
TEST_F(ExportWindow, ACodebookThatCannotBeWrittenLeavesNeitherFile)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    // A folder in the place of the codebook makes the write fail for whatever account runs the
    // test; taking away write permission would not stop root.
    ASSERT_TRUE(QDir(db->folder()).mkdir(QStringLiteral("ud.codebook.tsv")));
    open();
    inExportDialog([&](QDialog* dialog, QListWidget* groups, QPushButton* ok) {
        auto* codebook = dialog->findChild<QCheckBox*>(QStringLiteral("exportCodebook"));
        ASSERT_TRUE(codebook);
        selectRows(groups, {0});
        // Ticked with the space bar here and with the mouse in the previous test, so both ways of
        // setting the box are exercised.
        codebook->setFocus();
        QTest::keyClick(codebook, Qt::Key_Space);
        ASSERT_TRUE(codebook->isChecked());
        setNextFileAnswer(QStringLiteral("ud.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    // The path in front of the file name depends on the folder of the test, so the end of the
    // message is compared.
    EXPECT_TRUE(messages[0].text.endsWith(
        QStringLiteral("ud.codebook.tsv kan ikke skrives: det er en mappe\n"
                       "Hverken eksporten eller kodebogen er gemt.")))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(startFile(QStringLiteral("ud.txt"))));
    EXPECT_TRUE(takeOpenedFiles().isEmpty());
}

TEST_F(ExportWindow, ReplacingAFileIsConfirmedAndNoAsksAgain)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    {
        // The inner block closes the file before the program starts: the destructor of QFile
        // flushes and closes it, so "old" is on disk when the export meets it.
        QFile old(startFile(QStringLiteral("gammel.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    open();
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {2});
        // "No" to replacing: the file dialog comes back, and is cancelled there.
        setNextFileAnswer(QStringLiteral("gammel.txt"));
        // One click uses both file answers and this message answer. They are queued beforehand
        // because the click returns after the second file dialog is done.
        setNextAnswer(tessutil::IdNo);
        setNextFileAnswer(QString());
        QTest::mouseClick(ok, Qt::LeftButton);
        // The old contents survive, so the file is not truncated before the question is answered.
        EXPECT_EQ(readFile(startFile(QStringLiteral("gammel.txt"))), "old");
        EXPECT_EQ(takeFileRequests().size(), 2);
        // Taking the messages here also clears them; the count of 1 after the "Yes" further down
        // therefore covers the second click alone.
        auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text,
                  QDir::toNativeSeparators(startFile(QStringLiteral("gammel.txt"))) +
                      QStringLiteral(" findes allerede.\nVil du erstatte den?"));
        // The second button, "No", is the default, so a hasty Return keeps the existing file.
        EXPECT_EQ(messages[0].style,
                  tessutil::MsgYesNo | tessutil::MsgIconWarning | tessutil::MsgDefButton2);

        // "Yes": replaced; the dialog stays open for another export.
        setNextFileAnswer(QStringLiteral("gammel.txt"));
        setNextAnswer(tessutil::IdYes);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Nothing of "old" is left, so the file is replaced and not appended to. Row 2 alone gives
        // two columns, since NID comes first here as well.
        EXPECT_EQ(readFile(startFile(QStringLiteral("gammel.txt"))),
                  "NID\tKON_1M2K\t\r\n1\t1\t\r\n");
        // That message is the question about replacing; a successful export adds none of its own
        // here.
        EXPECT_EQ(takeMessages().size(), 1);
    });
}

// Three clicks on OK in one dialog, each ending without a finished export; the dialog stays open
// after each of them, ready for the next.
TEST_F(ExportWindow, NothingSelectedCancelledOrUnwritable)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    open();
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        // Cancelling the file dialog: nothing written, nothing said.
        QTest::mouseClick(ok, Qt::LeftButton);
        // No file answer was queued, which counts as cancelling. The request was made although no
        // group is selected, so the selection is not checked before the file dialog.
        EXPECT_EQ(takeFileRequests().size(), 1);
        EXPECT_TRUE(takeMessages().isEmpty());

        // Nothing selected: message 190 from the dialog; the file stays empty and unopened.
        setNextFileAnswer(QStringLiteral("tom.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
        auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, u"Vælg den information, som skal eksporteres");
        EXPECT_EQ(messages[0].caption, u"KESTRIN");
        EXPECT_EQ(messages[0].owner, u"exportDialog");
        // The file exists and is empty: it is created before the selection is checked. Had it not
        // been created, readFile() would give its marker instead of "".
        EXPECT_EQ(readFile(startFile(QStringLiteral("tom.txt"))), "");

        // A folder that does not exist: the write error, without an owner.
        selectRows(groups, {0});
        setNextFileAnswer(QStringLiteral("mangler/ud.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
        messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, u"Fel vid skrivning av fil (code 1829)");
        EXPECT_EQ(messages[0].caption, u"KESTRIN");
        EXPECT_TRUE(messages[0].owner.isEmpty());
    });
    EXPECT_TRUE(takeOpenedFiles().isEmpty());
}

// On a desktop without a handler for text files (the offscreen platform has none) the real
// viewer call fails: the user is told where the file is and how many tests it holds.
TEST_F(ExportWindow, WithoutATextViewerThePathAndTheNumberOfTestsAreTold)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(2, QStringLiteral("Åse"), 2, 31, QStringLiteral("2012-11-05"), 1, true);
    addPerson(3, QStringLiteral("Ingen svar"), 1, 40, QStringLiteral("2024-03-01"));
    open();
    // A full path, because it is typed into the real file dialog and read back after the export
    // dialog has closed.
    const QString path = startFile(QStringLiteral("uden-viser.txt"));
    QString told, caption;
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {0, 8});
        // The real save-file dialog, desktop services and message box.
        tessutil::msgtest::setCapture(false);
        // The capture setting would otherwise stay off for the tests that follow, which count on
        // it. The guard switches it back when the steps end, however they end.
        auto recapture = qScopeGuard([] { tessutil::msgtest::setCapture(true); });
        // This driver and the one for the message box are both set up before OK is clicked, since
        // that click blocks first in the file dialog and then in the box, nested inside the export
        // dialog.
        ModalDriver file(QStringLiteral("saveFileDialog"), [&](QWidget* w) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        ModalDriver box(QStringLiteral("messageBox"), [&](QWidget* w) {
            auto* message = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(message);
            // Copied while the box still exists; the comparison is made after the dialogs have
            // closed.
            told = message->text();
            caption = message->windowTitle();
            QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(file.ran());
        EXPECT_TRUE(box.ran()) << "the export ended in silence";
    });
    // Of the three persons, 1 and 2 are counted. Person 3 was added without the last two arguments
    // and is not in the file, hence 2.
    EXPECT_EQ(told, QStringLiteral("Eksporten er gemt i filen:\n%1\nAntal test i filen: 2\n"
                                   "Filen kunne ikke åbnes i en teksteditor. Åbn den selv fra "
                                   "mappen.")
                        .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(caption, u"KESTRIN");
    EXPECT_TRUE(readFile(path).startsWith("NID\tNAVN\tI01\t")) << readFile(path).left(40).data();
}

// The export carries on in both cases: the file is written, and the user is told how much of it is
// affected.
TEST_F(ExportWindow, CharactersOutsideTheCodePageAreCountedAndMissingNormsSummed)
{
    addPerson(1, QStringLiteral("Ω-test"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(2, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(3, QStringLiteral("Cy"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    // The three persons are men (sex 1), so removing this norm row for men makes the lookup fail
    // for three tests, the number in the summary below.
    ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM NORMER WHERE DELSKALA='2A' AND GRUPP='Men'")));
    open();
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {0, 10});
        setNextFileAnswer(QStringLiteral("ud.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Two parallel lists: the same index names the same message in both, and a wrong count can
    // print the collected texts.
    QStringList texts;
    QStringList owners;
    for (const auto& m : takeMessages()) {
        texts << m.text;
        owners << m.owner;
    }
    // The first test's lookup reports as a single test's does; then one summary for all.
    ASSERT_EQ(texts.size(), 4) << texts.join(u" | ").toStdString();
    EXPECT_EQ(texts[0], u"SQL_NO_DATA");
    // This report belongs to the main window, not to the export dialog from which the export was
    // started.
    EXPECT_EQ(owners[0], window->objectName());
    // Ω is the one character in the three names that Windows-1252 lacks, which gives the count of
    // 1.
    EXPECT_EQ(texts[2], u"1 felter indeholdt tegn, som ikke findes i tegnsættet Windows-1252. "
                        u"De er skrevet som \"?\" i filen.");
    EXPECT_EQ(texts[3], u"Normopslaget mislykkedes for 3 tests. Deres base rates er beregnet "
                        u"uden de manglende normværdier.");
    // The leading newline ties the 1 to the start of a line, so the match cannot begin inside a
    // longer ID or another column.
    EXPECT_TRUE(readFile(startFile(QStringLiteral("ud.txt"))).contains("\n1\t?-test\t"));
}

TEST_F(ExportWindow, RowsWithDamagedAnswersAreLeftOutAndCounted)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(2, QStringLiteral("Kort"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(3, QStringLiteral("Cy"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    addPerson(4, QStringLiteral("Tom"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    // Four characters are far fewer than the 176 that the test of the long export stores. Person 4
    // gets NULL instead, so both a short and an absent answer string are tried.
    ASSERT_TRUE(db->exec(
        QStringLiteral("UPDATE PASECDATA SET ANSWERS = '9121' WHERE PERSONALDATA_ID = 2")));
    ASSERT_TRUE(
        db->exec(QStringLiteral("UPDATE PASECDATA SET ANSWERS = NULL WHERE PERSONALDATA_ID = 4")));
    open();
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {0, 9});
        setNextFileAnswer(QStringLiteral("ud.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    // The brackets name the persons left out, 2 and 4; their intact neighbours 1 and 3 are still
    // written.
    EXPECT_EQ(messages[0].text, u"2 tests er ikke eksporteret, fordi deres gemte svar er "
                                u"beskadigede (testperson-ID 2, 4). De øvrige tests er skrevet "
                                u"i filen.");
    EXPECT_EQ(messages[0].owner, u"exportDialog");
    const QList<QByteArray> lines = readFile(startFile(QStringLiteral("ud.txt"))).split('\n');
    // The header, the lines of persons 1 and 3, and the empty piece after the last newline.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("1\tBo\t"));
    EXPECT_TRUE(lines[2].startsWith("3\tCy\t"));
    // A file with tests left out is still opened in the viewer, like a complete one.
    EXPECT_EQ(takeOpenedFiles(), QStringList{startFile(QStringLiteral("ud.txt"))});
}

// Clicks the progress dialog's cancel button as soon as it is shown.
class CancelWhenShown : public QObject {
  public:
    // Keeps a second Show event from cancelling again, and tells the test whether the dialog
    // appeared.
    bool shown = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of other objects as well, so the
        // name picks out the dialog. The cast below relies on that name belonging to a
        // QProgressDialog.
        if (event->type() == QEvent::Show && watched->objectName() == u"exportProgress" && !shown) {
            shown = true;
            auto* progress = static_cast<QProgressDialog*>(watched);
            // Queued because the Show event has not reached the dialog yet: the cancel runs once
            // control is back in event processing, not in the middle of showing.
            QMetaObject::invokeMethod(progress, &QProgressDialog::cancel, Qt::QueuedConnection);
        }
        // Lets the event travel on; true would swallow it and the dialog would miss its own Show
        // event.
        return false;
    }
};

TEST_F(ExportWindow, ALongExportShowsProgressAndCancellingRemovesTheFile)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"));
    // Makes the threshold number of tests for person 1 in one statement. The step runs while i is
    // below the limit, so a limit of 3 would give rows 1, 2 and 3, exactly as many as asked for.
    ASSERT_TRUE(db->exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, TESTDATE, "
                       "QUESTIONNUMBER, MODE) SELECT 1, '%2', '2024-03-01', 175, 9 FROM n")
            .arg(kExportProgressFrom)
            .arg(QString(176, u'1'))));
    open();
    CancelWhenShown canceller;
    qApp->installEventFilter(&canceller);
    // Declared after the filter object, so it runs first on the way out and the application drops
    // the filter before the object is destroyed.
    auto removeFilter = qScopeGuard([&] { qApp->removeEventFilter(&canceller); });
    inExportDialog([&](QDialog*, QListWidget* groups, QPushButton* ok) {
        selectRows(groups, {0});
        setNextFileAnswer(QStringLiteral("lang.txt"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Tells a progress dialog that did not appear from a cancel that had no effect.
    EXPECT_TRUE(canceller.shown);
    EXPECT_FALSE(QFile::exists(startFile(QStringLiteral("lang.txt"))));
    auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, u"Eksporten er afbrudt. Den ufuldstændige fil er slettet.");
    EXPECT_TRUE(takeOpenedFiles().isEmpty());
}

TEST_F(ExportWindow, BackupWritesTheProposedNameBesideTheDatabase)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    open();
    setNextFileAnswer(QStringLiteral("KESTRIN_backup.mdb"));
    pressKey(Qt::Key_S, Qt::AltModifier);
    auto requests = takeFileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, u"KESTRIN  Vælg mappe til sikkerhedskopi");
    EXPECT_EQ(requests[0].proposedName, u"KESTRIN_backup.mdb");
    EXPECT_EQ(requests[0].filter, u"Alla filer (*.*)");
    EXPECT_EQ(requests[0].defaultSuffix, u"mdb");
    EXPECT_EQ(requests[0].directory, app().startDirectory);
    auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, u"Sikkerhedskopi klar. ");
    EXPECT_EQ(messages[0].owner, window->objectName());
    // The name ends in .mdb, but the contents are an SQLite database, recognised by the text at
    // the start of its header.
    EXPECT_TRUE(
        readFile(startFile(QStringLiteral("KESTRIN_backup.mdb"))).startsWith("SQLite format 3"));
    EXPECT_EQ(window->focusWidget(), list());

    // A name without a suffix gets ".mdb"; an existing file is replaced after "Yes".
    setNextFileAnswer(QStringLiteral("backup"));
    pressKey(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QFile::exists(startFile(QStringLiteral("backup.mdb"))));
    setNextFileAnswer(QStringLiteral("backup"));
    setNextAnswer(tessutil::IdYes);
    // The button starts the same backup as Alt+S; this time backup.mdb exists, so the question
    // comes first.
    QTest::mouseClick(controlAs<QPushButton>(QStringLiteral("id94")), Qt::LeftButton);
    messages = takeMessages();
    // Two backups are counted together, since nothing was taken after the first: its "klar", then
    // the question, then the "klar" of the replacement.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].text.endsWith(u"Vil du erstatte den?"));
    EXPECT_EQ(messages[2].text, u"Sikkerhedskopi klar. ");

    // A folder that does not exist: the system's words under "Error", without an owner.
    setNextFileAnswer(QStringLiteral("mangler/kopi.mdb"));
    pressKey(Qt::Key_S, Qt::AltModifier);
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, u"Error");
    EXPECT_EQ(messages[0].style, tessutil::MsgIconInformation);
    EXPECT_TRUE(messages[0].owner.isEmpty());
    // The words come from the system and can differ between systems, so it is enough that there
    // are some.
    EXPECT_FALSE(messages[0].text.isEmpty());

    // Cancelled: nothing said.
    pressKey(Qt::Key_S, Qt::AltModifier);
    // No file answer was queued for this key press, which cancels the dialog.
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(QDir::currentPath(), app().startDirectory);
}

// Tries four names for two files: the database by its own name, by a relative path without suffix
// and through a link, and the workgroup file. The link has a name of its own, so comparing names
// would not be enough to refuse it.
TEST_F(ExportWindow, BackupOntoTheOpenDatabaseOrItsWorkgroupFileIsRefused)
{
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    const QString database = startFile(QStringLiteral("KESTRIN.mdb"));
    const QString workgroup = startFile(QStringLiteral("vadiv.mdw"));
    {
        QFile file(workgroup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("workgroup");
    }
    ASSERT_TRUE(QFile::link(database, startFile(QStringLiteral("link.mdb"))));
    // Taken before the attempts and compared after them, so that a new file put in the place of
    // either would show.
    const auto databaseId = fileIdentity(database);
    const auto workgroupId = fileIdentity(workgroup);
    open();
    // The user confirms the replacement the dialog asks about; the backup then refuses.
    for (const QString& answer : {QStringLiteral("KESTRIN.mdb"), QStringLiteral("./KESTRIN"),
                                  QStringLiteral("link.mdb"), QStringLiteral("vadiv.mdw")}) {
        SCOPED_TRACE(answer.toStdString());
        setNextFileAnswer(answer);
        setNextAnswer(tessutil::IdYes);
        pressKey(Qt::Key_S, Qt::AltModifier);
        const auto messages = takeMessages();
        // The question about replacing and then the refusal: answering "Yes" does not override it.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].text.endsWith(u"Vil du erstatte den?"));
        // Rebuilds the path as the message shows it. "./KESTRIN" has .mdb added like other names
        // without a suffix, and absoluteFilePath() does not tidy the path, so the "./" stays in
        // the expected text.
        const QString chosen = QDir::toNativeSeparators(
            QDir(app().startDirectory).absoluteFilePath(answer) +
            (answer.endsWith(u"KESTRIN") ? QStringLiteral(".mdb") : QString()));
        EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("Sikkerhedskopien kan ikke gemmes "
                                                               "som %1: det er den samme fil som ")
                                                    .arg(chosen)))
            << messages[1].text.toStdString();
        EXPECT_EQ(messages[1].caption, u"KESTRIN");
        EXPECT_EQ(messages[1].owner, window->objectName());
        EXPECT_EQ(window->focusWidget(), list());
    }
    EXPECT_EQ(fileIdentity(database), databaseId);
    EXPECT_EQ(fileIdentity(workgroup), workgroupId);
    // The program's connection still writes to its database.
    db::Statement stmt(app().connection.dbc);
    ASSERT_TRUE(stmt.valid());
    // Written through the program's connection and read back through the fixture's, so both have
    // to reach the same database file.
    EXPECT_TRUE(db::succeeded(db::execDirect(
        stmt, QStringLiteral("UPDATE PERSONALDATA SET NAME = 'Bo Berg' WHERE ID = 1"))));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA")), u"Bo Berg");
}

} // namespace
