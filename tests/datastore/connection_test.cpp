// Connection strings read back into their values, and the installation's connection opened
// and opened again from its settings, against a real SQLite installation database.
#include "connectionstring.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Renders each pair as key|value, joined by single spaces, so that one string comparison checks
// keys, values and order together. Spaces inside a value stay visible: the value " a;b}c{ " is
// followed by the joining space, which gives the two spaces before uid in the third case below.
QString pairsText(const QString& connection)
{
    QStringList out;
    for (const ConnectionPair& pair : connectionPairs(connection))
        out << pair.key + u'|' + pair.value;
    return out.join(u' ');
}

// Proves the connection by running a statement on it. The count itself is not read, so an empty
// table passes too; only a refused statement or an unusable handle gives false.
bool countsPersons(SQLHDBC dbc)
{
    db::Statement stmt(dbc);
    return stmt.valid() && db::succeeded(db::execDirect(stmt, "SELECT COUNT(*) FROM PERSONALDATA"));
}

} // namespace

TEST(ConnectionString, PairsAreReadBackWithBracesUnwrapped)
{
    // Inside braces a doubled closing brace stands for one, so {}}} is the opening brace, one } as
    // the value, and the closing brace. An unclosed brace takes the rest of the string, semicolons
    // included. Unbraced values are trimmed, braced ones keep their spaces. An entry without an
    // equals sign yields no pair.
    const struct {
        const char* connection;
        const char* pairs;
    } cases[] = {
        {"DRIVER=X;DBQ=/k/a.db;", "driver|X dbq|/k/a.db"},
        {" Uid = ole ;PWD= x y ", "uid|ole pwd|x y"},
        {"PWD={ a;b}}c{ };UID=u", "pwd| a;b}c{  uid|u"},
        {"PWD=  {x}  ;UID=u", "pwd|x uid|u"},
        {"PWD={}}}", "pwd|}"},
        {"PWD={unclosed;UID=u", "pwd|unclosed;UID=u"},
        {"A=1;;B=2", "a|1 ;b|2"},
        {"A=1;novalue", "a|1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairsText(QString::fromUtf8(c.connection)), QString::fromUtf8(c.pairs))
            << c.connection;
}

TEST(ConnectionString, TheServerValuesAreFoundUnderEverySpelling)
{
    const ConnectionValues a = parseConnectionString(
        QStringLiteral("DRIVER={PostgreSQL "
                       "ANSI};Server=h1;Port=5433;Database=k;UID=ole;PWD={p;w};SSLMode=require"));
    EXPECT_EQ(a.host, u"h1");
    EXPECT_EQ(a.port, u"5433");
    EXPECT_EQ(a.database, u"k");
    EXPECT_EQ(a.user, u"ole");
    EXPECT_EQ(a.password, u"p;w");
    EXPECT_EQ(a.sslmode, u"require");
    const ConnectionValues b = parseConnectionString(
        QStringLiteral("servername=h2;dbname=d;username=u;password=x;other=y"));
    EXPECT_EQ(b.host, u"h2");
    EXPECT_EQ(b.database, u"d");
    EXPECT_EQ(b.user, u"u");
    EXPECT_EQ(b.password, u"x");
    // A key that is absent leaves its value empty; no default port is filled in.
    EXPECT_TRUE(b.port.isEmpty());
    EXPECT_EQ(parseConnectionString(QStringLiteral("host=h3")).host, u"h3");
    EXPECT_EQ(parseConnectionString(QStringLiteral("user=v")).user, u"v");
}

TEST(InstallConnection, OpensFromTheSettingsAndRefusesWhatTheDriverCannotCarry)
{
    auto database = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(database);
    const QString file = database->folder() + QStringLiteral("/KESTRIN.mdb");
    const QString workgroup = database->folder() + QStringLiteral("/vadiv.mdw");
    // User and password are left empty here. The refusing settings further down differ from these
    // only in the password.
    const InstallSettings settings{database->connectionTemplate(), {}, {}};

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    db::InstallConnectResult opened =
        db::openInstallConnection(settings, file, workgroup, &env, &dbc);
    EXPECT_TRUE(opened.connected());
    EXPECT_EQ(opened.refused, ConnectionValue::None);
    EXPECT_TRUE(countsPersons(dbc));

    // Refused before the handle is touched: the working connection stays as it was.
    const InstallSettings refusing{database->connectionTemplate(), {}, QStringLiteral("x;y")};
    const db::InstallConnectResult again =
        db::reconnectInstallConnection(refusing, file, workgroup, dbc);
    EXPECT_FALSE(again.connected());
    EXPECT_EQ(again.refused, ConnectionValue::Password);
    EXPECT_TRUE(countsPersons(dbc));

    // The handle goes in by value and is used again, so the test still owns the same pair of
    // handles and closes it once.
    EXPECT_TRUE(db::reconnectInstallConnection(settings, file, workgroup, dbc).connected());
    EXPECT_TRUE(countsPersons(dbc));
    db::closeConnection(&env, &dbc);

    // Nothing is allocated for a folder whose name the driver cannot be given.
    const QString bad = database->folder() + QStringLiteral("/k;x/KESTRIN.mdb");
    // The semicolon sits in the folder name, not the file name; the whole path is the value that
    // is refused.
    opened = db::openInstallConnection(settings, bad, workgroup, &env, &dbc);
    EXPECT_EQ(opened.refused, ConnectionValue::Database);
    EXPECT_FALSE(opened.connected());
    EXPECT_TRUE(env == SQL_NULL_HENV);
    EXPECT_TRUE(dbc == SQL_NULL_HDBC);
}
