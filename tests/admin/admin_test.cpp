// The installation tool as an installer runs it: the real binary in a folder of its own.
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun run(const QString& folder, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(KESTRIN_ADMIN), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The rows of one query's single column, as isql prints them below the column's name.
QStringList isql(const QString& connection, const QByteArray& query)
{
    QProcess p;
    p.start(QStringLiteral("isql"), {QStringLiteral("-k"), connection, QStringLiteral("-b"),
                                     QStringLiteral("-d|"), QStringLiteral("-c")});
    p.write(query + '\n');
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(1);
}

QString sqliteConnection(const QString& folder)
{
    return QStringLiteral("DRIVER=SQLite3;Database=%1/KESTRIN.mdb;").arg(folder);
}

// No installation settings: the embedded default.
void clearInstallSettings()
{
    QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_DIRS"))
                      .filePath(QStringLiteral("Tarnvale Rizurez/KESTRIN.conf")));
}

} // namespace

TEST(Admin, InitMakesTheDatabaseOnceAndIsqlSeesIt)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ToolRun first = run(dir.path(), {QStringLiteral("init")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KESTRIN.mdb"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vadiv.mdw"))));

    const QByteArray before = [&] {
        QFile f(dir.filePath(QStringLiteral("KESTRIN.mdb")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ToolRun second = run(dir.path(), {QStringLiteral("init")});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err,
              QStringLiteral("kestrin-admin: databasen %1 findes allerede. Intet er ændret.\n")
                  .arg(dir.filePath(QStringLiteral("KESTRIN.mdb"))));
    QFile f(dir.filePath(QStringLiteral("KESTRIN.mdb")));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);

    const QString connection = sqliteConnection(dir.path());
    EXPECT_EQ(isql(connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              QStringList({"NORMER", "PASECDATA", "PERSONALDATA", "PERSONIDCOUNTER", "SEC"}));
    EXPECT_EQ(isql(connection, "SELECT LASTID FROM PERSONIDCOUNTER"), QStringList{"0"});
    EXPECT_EQ(isql(connection, "SELECT COUNT(*) FROM NORMER"), QStringList{"52"});
    EXPECT_EQ(isql(connection, "SELECT COUNT(*) FROM PERSONALDATA"), QStringList{"0"});
}

TEST(Admin, AddUserStoresTheHashedFormOnly)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ASSERT_EQ(run(dir.path(), {QStringLiteral("init")}).code, 0);

    ToolRun added =
        run(dir.path(), {QStringLiteral("add-user"), QStringLiteral("lone")}, "Sø'd;9x\n");
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_FALSE(added.out.contains(QStringLiteral("Sø'd;9x")));
    const QString connection = sqliteConnection(dir.path());
    const QStringList stored = isql(connection, "SELECT PASSWORD FROM SEC WHERE USERID = 'lone'");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("$argon2id$"))) << stored[0].toStdString();
    EXPECT_FALSE(stored[0].contains(QStringLiteral("Sø'd;9x")));

    struct Case {
        QStringList args;
        QByteArray input;
        int code;
        const char* reason;
    } refused[] = {
        {{"add-user", "lone"}, "andet12\n", 1, "brugeren lone findes allerede. Intet er ændret."},
        {{"add-user", "ab"}, "hemmelig\n", 2, "brugernavnet skal have 3 til 9 tegn."},
        {{"add-user", "anden"}, "ab\n", 2, "passwordet skal have 3 til 9 tegn."},
        // Ten characters could never be typed at the login.
        {{"add-user", "anden"}, "0123456789\n", 2, "passwordet skal have 3 til 9 tegn."},
        {{"add-user"}, {}, 2, "kestrin-admin add-user: der mangler et argument."},
        {{"add-user", "anden", "mere"}, {}, 2, "kestrin-admin add-user: for mange argumenter."},
        {{"add-user", "--admin", "anden"}, {}, 2, "Ukendt valgmulighed 'admin'."},
        {{"frobnicate"}, {}, 2, "kestrin-admin: ukendt kommando \"frobnicate\"."},
    };
    for (const Case& c : refused) {
        ToolRun r = run(dir.path(), c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason)))
            << c.args.join(u' ').toStdString() << "\n"
            << r.err.toStdString();
    }
    EXPECT_EQ(isql(connection, "SELECT USERID FROM SEC"), QStringList{"lone"});
}

TEST(Admin, EveryCommandAnswersHelpAndTheToolItsVersion)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ToolRun version = run(dir.path(), {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("kestrin-admin 1.0\n"));

    ToolRun help = run(dir.path(), {"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"init", "add-user", "score"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))))
            << command << "\n"
            << help.out.toStdString();
    ToolRun bare = run(dir.path(), {});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err, help.out);

    for (const char* command : {"init", "add-user", "score"}) {
        ToolRun r = run(dir.path(), {QLatin1String(command), "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(
            r.out.startsWith(QStringLiteral("Brug: kestrin-admin %1").arg(QLatin1String(command))))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("--help"))) << r.out.toStdString();
    }
    // Help does not run the command.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(Admin, InitOnASharedServerCreatesTheSameTablesOnce)
{
    // TestDatabase runs the same init code against a fresh PostgreSQL database.
    auto db = TestDatabase::create(Engine::PostgreSQL);
    if (!db && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    ASSERT_TRUE(db);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NORMER"), "52");
    EXPECT_EQ(db->scalar("SELECT LASTID FROM PERSONIDCOUNTER"), "0");
    // The tool reads the same settings: a second init changes nothing.
    db->install();
    QTemporaryDir other;
    ToolRun again = run(other.path(), {QStringLiteral("init")});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(
        again.err,
        QStringLiteral("kestrin-admin: databasen har allerede tabellerne. Intet er ændret.\n"));
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("KESTRIN.mdb"))));
}
