// The program's rows of the audit trail as a user causes them, on both engines: a removal,
// an export, a backup, an interrupted run continued or discarded, and the end of the
// program, each naming the leader who logged in. An action whose row cannot be written (the
// table refuses it, or another workstation holds the database's lock) is refused with the
// reason and leaves nothing half done. A database of the earlier version is upgraded at the
// start without losing a row, or the program says what to do when it cannot be.
#include "appstate.h"
#include "audit.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "modal.h"
#include "programfixture.h"
#include "pstrings.h"
#include "schemaupgrade.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>
#include <unistd.h>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::setNextFileAnswer;
using tessutil::msgtest::takeMessages;
using tessutil::msgtest::takeOpenedFiles;

namespace {

int listRows()
{
    return registerList() ? registerList()->model()->rowCount() : -1;
}

// The row of the register list that shows `name` selected with a click.
void clickPerson(const QString& name)
{
    QTreeView* view = registerList();
    ASSERT_TRUE(view);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data().toString() == name) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(index).center());
            return;
        }
    }
    FAIL() << "no row " << name.toStdString();
}

// A shared button of the screen clicked (the register's: 93 "Fjern", 92 "Eksporter data",
// 94 "Sikkerhedskopi").
void clickButton(int id)
{
    auto* button = controlAs<QPushButton>(QStringLiteral("id%1").arg(id));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The export dialog opened, the groups at `positions` chosen, "OK" with the file
// name `answer`; the dialog is closed with "&Afbryd" afterwards.
void exportGroups(const QList<int>& positions, const QString& answer)
{
    ModalDriver driver(QStringLiteral("exportDialog"), [&](QWidget* dialog) {
        auto close = qScopeGuard([dialog] {
            if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("id2")))
                QTest::mouseClick(cancel, Qt::LeftButton);
            else
                dialog->close();
        });
        auto* groups = dialog->findChild<QListWidget*>(QStringLiteral("id1017"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("id1"));
        ASSERT_TRUE(groups && ok);
        for (const int row : positions)
            groups->item(row)->setSelected(true);
        setNextFileAnswer(answer);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    clickButton(92);
    EXPECT_TRUE(driver.ran());
}

// "Sikkerhedskopi" with the file name `answer`.
void backUp(const QString& answer)
{
    setNextFileAnswer(answer);
    clickButton(94);
}

} // namespace

class ProgramAudit : public ProgramFixture, public testing::WithParamInterface<Engine> {
  protected:
    void SetUp() override
    {
        engine = GetParam();
        ProgramFixture::SetUp();
    }

    // The rows of the trail other than the logins, as "ACTION leader person detail".
    QStringList trail()
    {
        QStringList rows;
        const db::AuditResult r =
            db::readAudit(db->env(), db->dbc(), {}, [&](const db::AuditRow& row) {
                if (!row.action.startsWith("LOGIN"))
                    rows << QStringLiteral("%1 %2 %3 %4")
                                .arg(QString::fromUtf8(row.action), QString::fromUtf8(row.leader),
                                     QString::number(row.hasPerson ? row.personId : 0),
                                     QString::fromUtf8(row.detail));
            });
        EXPECT_TRUE(r.ok) << r.diagnostic.message.toStdString();
        return rows;
    }

    // From now on the table refuses every row but a login's, with the text kRefused.
    void refuseRows()
    {
        const QStringList sql =
            engine == Engine::SQLite
                ? QStringList{QStringLiteral(
                      "CREATE TRIGGER refuse BEFORE INSERT ON AUDITLOG WHEN NEW.ACTION <> 'LOGIN' "
                      "BEGIN SELECT RAISE(ABORT, 'revisionsspor spaerret'); END")}
                : QStringList{
                      QStringLiteral(
                          "CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF "
                          "NEW.ACTION <> 'LOGIN' THEN RAISE EXCEPTION 'revisionsspor "
                          "spaerret'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON AUDITLOG FOR "
                                     "EACH ROW EXECUTE FUNCTION refuse()")};
        for (const QString& s : sql) {
            QString error;
            ASSERT_TRUE(db->exec(s, &error)) << error.toStdString();
        }
    }
    void acceptRows()
    {
        ASSERT_TRUE(db->exec(engine == Engine::SQLite
                                 ? QStringLiteral("DROP TRIGGER refuse")
                                 : QStringLiteral("DROP TRIGGER refuse ON AUDITLOG")));
    }

    void openRegister()
    {
        window = startProgram();
        ASSERT_TRUE(window);
        pressKey(Qt::Key_T, Qt::AltModifier);
        ASSERT_EQ(currentScreen(), ScreenId::EarlierTests);
        takeMessages();
    }

    QString startFile(const QString& name) const
    {
        return QDir::toNativeSeparators(QDir(db->folder()).filePath(name));
    }
    // The files of the start-up folder other than the database's own.
    QStringList writtenFiles() const
    {
        QStringList files = QDir(db->folder()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString& f) {
            return f.startsWith(u"KESTRIN.mdb") || f.startsWith(u"vadiv.mdw");
        });
        return files;
    }

    static inline const QString kRefused = QStringLiteral("revisionsspor spaerret");
    MainWindow* window = nullptr;
};

// Removing a person, an export and a backup each leave their row naming the leader who
// logged in; so does the end of the program. The chain stays whole.
TEST_P(ProgramAudit, RemovalExportBackupAndTheEndAreRecorded)
{
    addPerson(3, QStringLiteral("P17"), 2, 31, QStringLiteral("2012-11-05"), 1, true);
    addPerson(1, QStringLiteral("Bo"), 1, 40, QStringLiteral("2024-03-01"), 1, true);
    openRegister();

    clickPerson(QStringLiteral("P17"));
    setNextAnswer(tessutil::IdYes);
    clickButton(93);
    EXPECT_EQ(takeMessageTexts().last(), u"Testpersonen P17s data er fjernet fra databasen.");

    exportGroups({8, 0}, QStringLiteral("ud"));
    EXPECT_TRUE(QFile::exists(startFile(QStringLiteral("ud.txt"))));
    EXPECT_EQ(takeOpenedFiles().size(), 1);
    EXPECT_TRUE(takeMessages().isEmpty());

    QStringList expected = {
        QStringLiteral("PERSON_REMOVED tester 3 "),
        QStringLiteral("EXPORT tester 0 Navn/ID; Besvarelser, item 1 til 175\t1 test\t") +
            startFile(QStringLiteral("ud.txt")),
    };
    // The backup of a server database is pg_dump's, which is tested with the tool.
    if (engine == Engine::SQLite) {
        backUp(QStringLiteral("kopi.mdb"));
        EXPECT_EQ(takeMessageTexts(), QStringList{pStr(12)});
        expected << QStringLiteral("BACKUP tester 0 ") + startFile(QStringLiteral("kopi.mdb"));
    }
    EXPECT_EQ(trail(), expected);

    endProgram();
    EXPECT_TRUE(takeMessages().isEmpty());
    expected << QStringLiteral("LOGOUT tester 0 programmet afsluttet");
    EXPECT_EQ(trail(), expected);
    const db::AuditVerdict verdict = db::verifyAudit(db->env(), db->dbc());
    EXPECT_EQ(verdict.broken, db::AuditBreak::None);
    // A start whose login is cancelled ends without a row of its end.
    ModalDriver cancelled(QStringLiteral("loginDialog"), [](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")), Qt::LeftButton);
    });
    EXPECT_EQ(createMainWindow(), nullptr);
    EXPECT_TRUE(cancelled.ran());
    EXPECT_EQ(trail(), expected);
}

// The trail refuses the rows: the removal, the export and the backup are refused with the
// reason and the database's answer, and nothing of them happens. The end of the program is
// told of, and the program ends all the same.
TEST_P(ProgramAudit, AnActionWhoseRowCannotBeWrittenIsNotDone)
{
    addPerson(3, QStringLiteral("P17"), 2, 31, QStringLiteral("2012-11-05"), 1, true);
    openRegister();
    refuseRows();

    clickPerson(QStringLiteral("P17"));
    setNextAnswer(tessutil::IdYes);
    clickButton(93);
    QStringList texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(
        u"Testpersonen med ID 3 er ikke fjernet, fordi fjernelsen ikke kunne skrives i "
        u"revisionssporet (tabellen AUDITLOG i databasen).\n\nDatabasens svar:\n"))
        << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(kRefused)) << texts[1].toStdString();
    EXPECT_EQ(texts[2], pStr(64));
    EXPECT_EQ(listRows(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"1");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA")), u"1");

    exportGroups({0}, QStringLiteral("ud"));
    texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(pStr(5170).arg(startFile(QStringLiteral("ud.txt")))))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(kRefused));
    EXPECT_TRUE(takeOpenedFiles().isEmpty());

    backUp(QStringLiteral("kopi.mdb"));
    texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(pStr(5171).arg(startFile(QStringLiteral("kopi.mdb")))))
        << texts[0].toStdString();
    EXPECT_TRUE(writtenFiles().isEmpty()) << writtenFiles().join(u' ').toStdString();
    EXPECT_TRUE(trail().isEmpty());

    // The person can be removed once the trail takes the row.
    acceptRows();
    clickPerson(QStringLiteral("P17"));
    setNextAnswer(tessutil::IdYes);
    clickButton(93);
    EXPECT_EQ(listRows(), 0);
    EXPECT_EQ(trail(), QStringList{QStringLiteral("PERSON_REMOVED tester 3 ")});

    refuseRows();
    takeMessages();
    endProgram();
    EXPECT_EQ(app().mainWindow, nullptr);
    texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(pStr(5175))) << texts[0].toStdString();
    EXPECT_EQ(trail(), QStringList{QStringLiteral("PERSON_REMOVED tester 3 ")});
}

// An interrupted run continued or discarded is recorded first; when the row cannot be
// written, the run is neither continued nor discarded but offered again, and the start-screen
// command that offered it goes no further.
TEST_P(ProgramAudit, AnInterruptedRunContinuedOrDiscardedIsRecordedFirst)
{
    const QString detail = QStringLiteral("skærm, item 170, 169 svar");
    struct Case {
        bool resume;
        int refusal;
        const char* action;
    };
    for (const Case& c : {Case{false, 5174, "RUN_DISCARDED"}, Case{true, 5173, "RUN_RESUMED"}}) {
        SCOPED_TRACE(c.action);
        writeRecovery(170, answersUpTo(169));
        refuseRows();
        {
            ModalDriver run(
                QStringLiteral("testRunWindow"), [](QWidget*) {}, ModalDriver::DriverCloses);
            setNextAnswer(c.resume ? tessutil::IdYes : tessutil::IdNo);
            ASSERT_TRUE(startProgram());
            EXPECT_FALSE(run.ran());
            QStringList texts = takeMessageTexts();
            ASSERT_EQ(texts.size(), 2);
            EXPECT_TRUE(texts[1].startsWith(pStr(c.refusal))) << texts[1].toStdString();
            EXPECT_TRUE(texts[1].contains(kRefused));
            EXPECT_TRUE(QFile::exists(recoveryPath()));
            EXPECT_EQ(currentScreen(), ScreenId::Start);
            // "Ny test" offers it again and, refused again, stays on the start screen.
            setNextAnswer(c.resume ? tessutil::IdYes : tessutil::IdNo);
            pressKey(Qt::Key_N, Qt::AltModifier);
            EXPECT_EQ(takeMessageTexts().size(), 2);
            EXPECT_EQ(currentScreen(), ScreenId::Start);
            EXPECT_TRUE(QFile::exists(recoveryPath()));
            EXPECT_FALSE(run.ran());
        }
        acceptRows();
        endProgram();
        takeMessages();

        setNextAnswer(c.resume ? tessutil::IdYes : tessutil::IdNo);
        if (c.resume)
            setNextAnswer(tessutil::IdOk); // all items answered
        ModalDriver run(
            QStringLiteral("testRunWindow"),
            [](QWidget* w) { finishRun(w, 170, answersUpTo(169)); }, ModalDriver::DriverCloses);
        ASSERT_TRUE(startProgram());
        EXPECT_EQ(run.ran(), c.resume);
        EXPECT_FALSE(QFile::exists(recoveryPath()));
        QStringList ours;
        for (const QString& row : trail())
            if (row.startsWith(u"RUN_RESUMED") || row.startsWith(u"RUN_DISCARDED"))
                ours << row;
        EXPECT_EQ(ours,
                  QStringList{QLatin1String(c.action) + QStringLiteral(" tester 0 ") + detail});
        endProgram();
        takeMessages();
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM AUDITLOG")));
    }
}

// A database made by the earlier version: the program adds the columns and the trail at its
// start, once, keeps every row, and works on it.
TEST_P(ProgramAudit, AnEarlierInstallationIsUpgradedAtTheStart)
{
    ASSERT_TRUE(makeEarlierInstallation(*db));
    const QStringList before = earlierInstallationContents(*db);
    ASSERT_FALSE(db::schemaIsCurrent(db->dbc()));

    openRegister();
    EXPECT_EQ(listRows(), 2);
    EXPECT_TRUE(db::schemaIsCurrent(db->dbc()));
    EXPECT_EQ(earlierInstallationContents(*db), before);
    const QString first = db->scalar(QStringLiteral("SELECT ACTION FROM AUDITLOG WHERE SEQ = 1"));
    EXPECT_EQ(first, u"SCHEMA_UPGRADED");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DETAIL FROM AUDITLOG WHERE SEQ = 1")),
              u"SEC.ACTIVE, SEC.LASTLOGIN, AUDITLOG, RESPONSETIMES");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ACTIVE FROM SEC WHERE USERID = 'bo'")), u"1");
    endProgram();
    openRegister();
    EXPECT_EQ(db->scalar(
                  QStringLiteral("SELECT COUNT(*) FROM AUDITLOG WHERE ACTION = 'SCHEMA_UPGRADED'")),
              u"1");
    endProgram();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(db::verifyAudit(db->env(), db->dbc()).broken, db::AuditBreak::None);
}

// An upgrade that fails (here a name that this version's index takes is in use) leaves the
// database as it was; the program says what to do and ends before the login.
TEST_P(ProgramAudit, AnUpgradeThatFailsChangesNothingAndEndsTheStart)
{
    ASSERT_TRUE(makeEarlierInstallation(*db));
    const QStringList before = earlierInstallationContents(*db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE AUDITLOG_PERSON (X INTEGER)")));
    ModalDriver login(QStringLiteral("loginDialog"),
                      loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig")));
    EXPECT_EQ(createMainWindow(), nullptr);
    EXPECT_FALSE(login.ran());
    const QStringList texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(pStr(5176) + QStringLiteral("\n\nDatabasens svar:\n")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"kestrin-admin init --upgrade"));
    EXPECT_FALSE(db::hasAccountColumns(db->dbc()));
    EXPECT_FALSE(db::schemaIsCurrent(db->dbc()));
    EXPECT_EQ(earlierInstallationContents(*db), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramAudit,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);

// The workstations' account of the README, on an installation of the earlier version: it
// may not add the columns and the table, and the program says who must.
TEST(ProgramAuditAccount, AWorkstationAccountWithoutTheRightIsToldToAskForTheUpgrade)
{
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    const QString role = QStringLiteral("kt_prog_%1").arg(::getpid());
    const QString password = QStringLiteral("prog%1x").arg(::getpid());
    db->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    ASSERT_TRUE(makeEarlierInstallation(*db));
    for (const QString& sql :
         {QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('tester', 'hemmelig')"),
          QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON PERSONALDATA, PASECDATA TO %1")
              .arg(role),
          QStringLiteral("GRANT SELECT, UPDATE ON SEC, PERSONIDCOUNTER TO %1").arg(role),
          QStringLiteral("GRANT SELECT ON NORMER TO %1").arg(role)}) {
        QString error;
        ASSERT_TRUE(db->exec(sql, &error)) << sql.toStdString() << ": " << error.toStdString();
    }
    auto dropRole = qScopeGuard([&] {
        db->exec(QStringLiteral("DROP OWNED BY %1").arg(role));
        db->exec(QStringLiteral("DROP ROLE %1").arg(role));
    });
    setInstallSettings(db->connectionTemplate(), role, password);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(db->folder());
    takeMessages();
    {
        ModalDriver login(QStringLiteral("loginDialog"),
                          loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig")));
        EXPECT_EQ(createMainWindow(), nullptr);
        EXPECT_FALSE(login.ran());
    }
    QDir::setCurrent(previous);
    const QStringList texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(pStr(5176))) << texts[0].toStdString();
    EXPECT_FALSE(db::schemaIsCurrent(db->dbc()));
}

// Another workstation holds the SQLite database's write lock longer than the driver waits:
// the export and the backup, whose rows cannot be written, are refused and write no file.
TEST(ProgramAuditLocked, ALockedDatabaseRefusesTheExportAndTheBackup)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    QString impatient = db->connectionTemplate();
    impatient.replace(QStringLiteral("Timeout=10000"), QStringLiteral("Timeout=300"));
    ASSERT_NE(impatient, db->connectionTemplate());
    setInstallSettings(impatient, {}, {});
    ASSERT_TRUE(db->exec(
        QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('tester', 'hemmelig')")));
    ASSERT_TRUE(db->exec(
        QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SEX, AGE, PDDATE, EXTRA2) VALUES "
                       "(1, 'Bo', 1, 40, '2024-03-01', 1)")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(db->folder());
    auto restore = qScopeGuard([&] {
        if (app().mainWindow)
            destroyMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(previous);
        takeMessages();
    });
    {
        ModalDriver login(QStringLiteral("loginDialog"),
                          loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig")));
        MainWindow* window = createMainWindow();
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    pressKey(Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(currentScreen(), ScreenId::EarlierTests);
    takeMessages();
    const QString rowsBefore = db->scalar(QStringLiteral("SELECT COUNT(*) FROM AUDITLOG"));
    {
        HeldWriteLock lock(*db);
        ASSERT_TRUE(lock.held());
        exportGroups({0}, QStringLiteral("ud"));
        backUp(QStringLiteral("kopi.mdb"));
    }
    const QStringList texts = takeMessageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith(pStr(5170).arg(
        QDir::toNativeSeparators(QDir(db->folder()).filePath(QStringLiteral("ud.txt"))))))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(pStr(5171).arg(
        QDir::toNativeSeparators(QDir(db->folder()).filePath(QStringLiteral("kopi.mdb"))))))
        << texts[1].toStdString();
    for (const QString& text : texts)
        EXPECT_TRUE(text.contains(u"locked")) << text.toStdString();
    QStringList files = QDir(db->folder()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& f) {
        return f.startsWith(u"KESTRIN.mdb") || f.startsWith(u"vadiv.mdw");
    });
    EXPECT_TRUE(files.isEmpty()) << files.join(u' ').toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AUDITLOG")), rowsBefore);
}
