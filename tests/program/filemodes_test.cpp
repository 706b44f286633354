// The access of every file and folder KESTRIN writes, under a umask that gives everyone
// everything (000) and under the usual one (022): files with a person's data or the settings
// are the owner's alone, or also readable by the installation's group where it was made with
// one; folders likewise. The installation tool, the print dialog's PDF file, the export
// dialog, the user's own settings and the recovery file of a run in progress.
#include "admintool.h"
#include "appstate.h"
#include "exportdata.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programfixture.h"
#include "recovery.h"
#include "registration.h"
#include "reportprint.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using tessutil::msgtest::setNextFileAnswer;
using tessutil::msgtest::takeMessages;

namespace {

// Runs a table of writers, among them the admin tool, the print code, the export and the settings
// code, and compares the permission bits and the group of what they leave on disk with a private
// or a shared expectation. The table is gone through four times: under umask 0 and 022, each
// without and with a group. Some rows make nothing and return the path of something an earlier row
// made, so the order of the table is part of the test. The tool takes the umask from a shell line,
// while code in the test's own process takes it from ::umask().
struct Access {
    unsigned mode = 0;
    gid_t group = 0;
};

Access accessOf(const QString& path)
{
    struct stat st {};
    // lstat() describes a link itself and not its target. A missing path gives mode 0, which no
    // row expects, so a file that was not made fails as a wrong mode.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, gid_t(-1)};
    // The mask drops the file type but keeps the set-ID and sticky bits beside the permissions, so
    // a folder with 02750 would not pass for 0750.
    return {unsigned(st.st_mode & 07777), st.st_gid};
}

// A group other than this account's own where the system has one, so that the group a file
// is handed shows.
gid_t installationGroup(QString* name)
{
    // The first of these groups that exists and is not the account's own is taken.
    for (const char* candidate : {"users", "staff", "nogroup"})
        if (const struct group* g = ::getgrnam(candidate); g && g->gr_gid != ::getegid()) {
            *name = QString::fromLatin1(candidate);
            return g->gr_gid;
        }
    // With none of them, the account's own group serves. An ID without an entry in the group
    // database leaves the name empty, which the test refuses before it starts.
    const struct group* own = ::getgrgid(::getegid());
    *name = own ? QString::fromLocal8Bit(own->gr_name) : QString();
    return ::getegid();
}

QString octal(unsigned mode)
{
    // Three octal digits at least, after a leading 0: mode 0600 becomes "0600" and umask 022
    // becomes "0022". The text is used in failure messages and in the tool's shell line.
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

class FileModes : public ProgramFixture {};

} // namespace

TEST_F(FileModes, EveryFileAndFolderUnderBothUmasksWithAndWithoutAGroup)
{
    QString groupName;
    const gid_t group = installationGroup(&groupName);
    ASSERT_FALSE(groupName.isEmpty());
    const QString folder = db->folder();
    addPerson(7, QStringLiteral("Åse Ørbæk"), 2, 41, QStringLiteral("2025-04-03"), 1, true);
    MainWindow* window = startProgram();
    ASSERT_TRUE(window);
    // Derived from the settings code's own file name, so the test follows it wherever the settings
    // are kept. A row below removes this folder.
    const QString userFolder =
        QFileInfo(
            tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), false)
                ->fileName())
            .absolutePath();

    // What makes each file or folder; `paths` are relative to `place` of the round.
    struct Round {
        QString installation; // a new installation folder (init)
        QString settings;     // the tool's settings folder (config)
        QString output;       // reports, exports and backups
        // Decides both whether init and config are given --group and which of the two modes a row
        // expects.
        bool shared = false;
        QString shell; // the umask line for the tool
    };
    struct Row {
        const char* what;
        std::function<QString(const Round&)> make; // returns the path it made
        unsigned privateMode, sharedMode;
        bool followsGroup; // shared with the installation's group where it has one
    };
    const auto tool = [](const QString& in, const QStringList& args, const Round& r) {
        const ToolRun run = runAdmin(in, args, "hemmelig\n", afterShell(r.shell));
        EXPECT_EQ(run.code, 0) << args.join(u' ').toStdString() << ": " << run.err.toStdString();
    };
    const QStringList groupArgs = {QStringLiteral("--group"), groupName};
    const QString settingsFolder = QStringLiteral("machine/Tarnvale Rizurez");
    // The order has to stay: the workgroup file comes from the init in the row before it, the two
    // settings folders from config, and the user's folder and the recovery folder from the rows
    // that write the files in them.
    const Row rows[] = {
        {"the database (init)",
         [&](const Round& r) {
             tool(r.installation, QStringList{"init"} + (r.shared ? groupArgs : QStringList()), r);
             return QDir(r.installation).filePath(QStringLiteral("KESTRIN.mdb"));
         },
         0600, 0660, true},
        {"the workgroup file (init)",
         [&](const Round& r) { return QDir(r.installation).filePath(QStringLiteral("vadiv.mdw")); },
         0600, 0660, true},
        {"the settings file (config)",
         [&](const Round& r) {
             // Builds its own options because config also needs the round's settings folder, which
             // the helper above does not pass on.
             ToolOptions options = afterShell(r.shell);
             options.settings = r.settings;
             const QStringList args =
                 QStringList{"config", "--user", "ole"} + (r.shared ? groupArgs : QStringList());
             const ToolRun run = runAdmin(r.installation, args, {}, options);
             EXPECT_EQ(run.code, 0) << run.err.toStdString();
             return QDir(r.settings).filePath(settingsFolder + QStringLiteral("/KESTRIN.conf"));
         },
         0600, 0640, true},
        {"the settings folder (config)",
         [&](const Round& r) { return QDir(r.settings).filePath(settingsFolder); }, 0700, 0750,
         true},
        {"the folder above it (config)",
         [&](const Round& r) { return QDir(r.settings).filePath(QStringLiteral("machine")); }, 0700,
         0750, true},
        {"a report (kestrin-admin report)",
         [&](const Round& r) {
             // Works on the database that person 7 was added to, not on the one init has just
             // made. The same folder serves the tool's export and backup.
             QString path = QDir(r.output).filePath(QStringLiteral("rapport.pdf"));
             tool(folder, {"report", "7", "-o", path}, r);
             return path;
         },
         0600, 0640, true},
        {"an export (kestrin-admin export)",
         [&](const Round& r) {
             QString path = QDir(r.output).filePath(QStringLiteral("eksport.txt"));
             tool(folder, {"export", "-o", path}, r);
             return path;
         },
         0600, 0640, true},
        {"a backup (kestrin-admin backup)",
         [&](const Round& r) {
             QString path = QDir(r.output).filePath(QStringLiteral("kopi.mdb"));
             tool(folder, {"backup", path}, r);
             return path;
         },
         0600, 0640, true},
        {"a report printed to a PDF file (print dialog)",
         [&](const Round& r) {
             TestPersonRecord person;
             person.NAME = QStringLiteral("Åse Ørbæk");
             const PrintTarget target{QString(),
                                      QDir(r.output).filePath(QStringLiteral("udskrift.pdf"))};
             EXPECT_EQ(printReportOn(target, window, QByteArray(20, '0'), person, ScoreRecord(),
                                     QByteArray(176, '9')),
                       1);
             return target.pdfFile;
         },
         0600, 0640, true},
        {"an export (export dialog)",
         [&](const Round& r) {
             QString path = QDir(r.output).filePath(QStringLiteral("dialog.txt"));
             setNextFileAnswer(path);
             exportToChosenFile(window, {window, app().connection, app().interfaceFont}, {0, 1, 2});
             return path;
         },
         0600, 0640, true},
        {"the user's settings file",
         [&](const Round&) {
             // The folder goes first, so that it and the file are made anew under the umask of
             // this round; one left from an earlier round would keep its old mode.
             QDir(userFolder).removeRecursively();
             rememberEntry(QStringLiteral("Name"), QStringLiteral("Åse Ørbæk"));
             return QDir(userFolder).filePath(QStringLiteral("KESTRIN.conf"));
         },
         0600, 0600, false},
        {"the user's settings folder",
         [&](const Round&) -> QString { return QDir(userFolder).path(); }, 0700, 0700, false},
        {"the recovery file",
         [&](const Round&) {
             // Removed for the same reason as the user's settings folder; the next row then looks
             // at the folder this write made.
             QDir(recoveryFolder()).removeRecursively();
             EXPECT_TRUE(writeRecoveryFile(encodeRecovery(RecoveryRecord())));
             return recoveryFilePath();
         },
         0600, 0600, false},
        {"the recovery folder", [&](const Round&) { return recoveryFolder(); }, 0700, 0700, false},
    };

    for (const mode_t umask : {mode_t(0), mode_t(022)}) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(QStringLiteral("umask %1, %2")
                             .arg(octal(umask), shared ? QStringLiteral("group ") + groupName
                                                       : QStringLiteral("no group"))
                             .toStdString());
            QTemporaryDir installation, settings, output;
            const Round round{installation.path(), settings.path(), output.path(), shared,
                              QStringLiteral("umask %1").arg(octal(umask))};
            // The installation the program and the tools run in, as init makes it.
            const QByteArray database = QFile::encodeName(QDir(folder).filePath("KESTRIN.mdb"));
            // Reports, exports and backups are not told about the group, so the installation's own
            // files have to show it. Both group and mode are set in each round, because the round
            // before may have left the other state.
            ASSERT_EQ(::chown(database.constData(), ::geteuid(), shared ? group : ::getegid()), 0);
            ASSERT_EQ(::chmod(database.constData(), shared ? 0660 : 0600), 0);
            // ::umask() returns the old value, which is put back after the rows. The loop between
            // uses EXPECT, which does not leave the function, so a wrong mode does not skip the
            // restoring call.
            const mode_t before = ::umask(umask);
            for (const Row& row : rows) {
                SCOPED_TRACE(row.what);
                const QString path = row.make(round);
                const Access got = accessOf(path);
                // The expectation does not depend on the umask. Under 0 the writer has to narrow
                // the access itself; under 022 a file created with 0660 would end as 0640, so the
                // shared database needs its mode set explicitly.
                const unsigned expected = shared ? row.sharedMode : row.privateMode;
                EXPECT_EQ(octal(got.mode), octal(expected)) << path.toStdString();
                // The user's settings and the recovery file have the same private mode in both
                // kinds of round, and their group is not compared.
                if (shared && row.followsGroup) {
                    EXPECT_EQ(got.group, group) << path.toStdString();
                }
            }
            ::umask(before);
            EXPECT_TRUE(takeMessages().isEmpty());
        }
    }
}
