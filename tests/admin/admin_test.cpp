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

QString isql(const QString& connection, const QByteArray& commands)
{
    QProcess p;
    p.start(QStringLiteral("isql"), {QStringLiteral("-k"), connection, QStringLiteral("-b"),
                                     QStringLiteral("-d|"), QStringLiteral("-c")});
    p.write(commands);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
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
    EXPECT_NE(second.code, 0);
    EXPECT_TRUE(second.err.contains(QStringLiteral("findes allerede"))) << second.err.toStdString();
    QFile f(dir.filePath(QStringLiteral("KESTRIN.mdb")));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);

    const QString connection = QStringLiteral("DRIVER=SQLite3;Database=%1;")
                                   .arg(dir.filePath(QStringLiteral("KESTRIN.mdb")));
    const QString tables = isql(connection, "help\n");
    for (const char* table : {"PERSONALDATA", "PASECDATA", "NORMER", "SEC", "PERSONIDCOUNTER"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table << "\n" << tables.toStdString();
    EXPECT_TRUE(
        isql(connection, "SELECT LASTID FROM PERSONIDCOUNTER\n").contains(QStringLiteral("0")));
    EXPECT_TRUE(isql(connection, "SELECT COUNT(*) FROM NORMER\n").contains(QStringLiteral("52")));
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
    const QString connection = QStringLiteral("DRIVER=SQLite3;Database=%1;")
                                   .arg(dir.filePath(QStringLiteral("KESTRIN.mdb")));
    const QString stored = isql(connection, "SELECT PASSWORD FROM SEC WHERE USERID = 'lone'\n");
    EXPECT_TRUE(stored.contains(QStringLiteral("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Sø'd;9x")));

    struct Case {
        QStringList args;
        QByteArray input;
    } refused[] = {
        {{QStringLiteral("add-user"), QStringLiteral("lone")}, "andet12\n"},     // exists
        {{QStringLiteral("add-user"), QStringLiteral("ab")}, "hemmelig\n"},      // short name
        {{QStringLiteral("add-user"), QStringLiteral("anden")}, "ab\n"},         // short password
        {{QStringLiteral("add-user"), QStringLiteral("anden")}, "0123456789\n"}, // never matches
        {{QStringLiteral("add-user")}, {}},
        {{QStringLiteral("frobnicate")}, {}},
    };
    for (const Case& c : refused) {
        ToolRun r = run(dir.path(), c.args, c.input);
        EXPECT_NE(r.code, 0) << c.args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_TRUE(isql(connection, "SELECT COUNT(*) FROM SEC\n").contains(QStringLiteral("1")));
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
    EXPECT_NE(again.code, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("allerede"))) << again.err.toStdString();
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("KESTRIN.mdb"))));
}
