// Export speed on a register of 100,000 completed tests (SQLite installation database made by
// the installation tool). Prints tests per second for
//  1. the floor: the bare export statement fetched through ODBC into its bound columns and
//     the fetched bytes written to a file, nothing formatted or scored;
//  2. the export of all eleven groups (scoring included) in the export file's format;
// and their ratio (goal: the export within 3 times the floor).
// Usage: export_bench [tests, default 100000]
#include "benchdatabase.h"
#include "dbconnect.h"
#include "exportfile.h"
#include "odbc.h"
#include "timings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {

// ODBC answers SQL_NO_DATA for a statement that ran but touched no row, so that counts as success
// too.
bool exec(SQLHDBC dbc, const QString& sql)
{
    db::Statement stmt(dbc);
    const SQLRETURN rc = db::execDirect(stmt, sql);
    return db::fetched(rc) || rc == SQL_NO_DATA;
}

// The floor: fetch every row of the export statement and write what was fetched.
long bareFetch(SQLHDBC dbc, const QString& path)
{
    QFile file(path);
    // The -1 here and below can never equal the number of tests, so measureExport ends with exit
    // code 1.
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    db::Statement stmt(dbc);
    db::IntColumn id, sex, age, status;
    db::TextColumn name, szid, leader, other;
    db::DateColumn date;
    db::LongTextColumn answers;
    if (!db::succeeded(db::execDirect(stmt, QString::fromLatin1(exportfile::kExportStatement))))
        return -1;
    // The numbers follow the column order of kExportStatement and must change along with it.
    // SQLFetch writes straight into these objects, so they have to stay alive and in place until
    // the loop is done.
    id.bind(stmt, 1);
    name.bind(stmt, 2);
    szid.bind(stmt, 3);
    sex.bind(stmt, 4);
    age.bind(stmt, 5);
    leader.bind(stmt, 6);
    other.bind(stmt, 7);
    date.bind(stmt, 8);
    answers.bind(stmt, 9);
    status.bind(stmt, 10);
    long rows = 0;
    QByteArray line;
    // An error ends the loop just as the end of the data does. It shows up as a row count that is
    // too low, which measureExport compares with the number of tests.
    while (db::fetched(SQLFetch(stmt))) {
        line.clear();
        // The integer's bytes are copied as they lie in memory; turning them into digits would add
        // formatting work to the floor.
        line.append(reinterpret_cast<const char*>(&id.value), sizeof id.value);
        for (const char* text : {name.data, szid.data, leader.data, other.data, answers.data})
            line.append(text, qsizetype(std::strlen(text)));
        line.append(reinterpret_cast<const char*>(&date.value), sizeof date.value);
        file.write(line);
        ++rows;
    }
    return rows;
}

// Fills the register with `tests` completed tests and prints the export's figures.
int measureExport(BenchInstallation& installation, int tests)
{
    const SQLHENV env = installation.env;
    const SQLHDBC dbc = installation.dbc;

    // The register: one person per completed test, three kinds of answer strings.
    const QString a1 = QStringLiteral("0") + QString(175, u'1');
    QString a2 = QStringLiteral("0");
    // Index i % 4 starts at 1, so the answers run 2, 2, 9, 1 and then repeat.
    for (int i = 1; i <= 175; ++i)
        a2 += QChar(u"1229"[i % 4]);
    const QString a3 = QStringLiteral("0") + QString(175, u'2');
    const BenchClock::time_point filling = BenchClock::now();
    // Counts from 1 up to and including tests: the last step starts from tests - 1. Both inserts
    // below begin with it.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) ")
            .arg(tests);
    // Both inserts use the same i, so each answer row belongs to the person with that ID. The
    // remainder of i by 3 picks the answers: person 1 gets a2, person 2 a3 and person 3 a1. In the
    // second insert, replace and arg act on that literal alone, not on numbers, which already has
    // its count filled in.
    if (!exec(dbc, numbers + QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, "
                                            "TESTLEADER, PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) "
                                            "SELECT i, 'Person æ' || i, 'Klinik Øst', 1 + i % 2, "
                                            "18 + i % 60, 'Lis', '2024-03-01', 'bemærkning', "
                                            "1 + i % 3, 1 FROM n")) ||
        !exec(dbc, numbers + QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "TESTDATE, QUESTIONNUMBER, MODE) SELECT i, CASE i %% 3 "
                                            "WHEN 0 THEN '%1' WHEN 1 THEN '%2' ELSE '%3' END, "
                                            "'2024-03-01', 175, 9 FROM n")
                                 .replace(QStringLiteral("%%"), QStringLiteral("%"))
                                 .arg(a1, a2, a3))) {
        std::fprintf(stderr, "export_bench: the register could not be filled\n");
        return 1;
    }
    const double fillSeconds = secondsSince(filling);

    // Larger than any real time, so the first round replaces both.
    double floorSeconds = 1e30, exportSeconds = 1e30;
    long floorRows = 0;
    exportfile::ExportResult result;
    const QString floorPath = installation.filePath(QStringLiteral("floor.bin"));
    const QString exportPath = installation.filePath(QStringLiteral("export.txt"));
    long failures = 0;
    exportfile::ExportHooks hooks;
    // The hooks count failures instead of showing them, which keeps the run unattended. They hold
    // failures by reference, so it must outlive the exports; the count decides the exit code at
    // the end.
    hooks.showDbError = [&failures](SQLHSTMT) { ++failures; };
    hooks.scoring = {env, dbc, [&failures](const char*, const QString&) { ++failures; },
                     [&failures](const char*, SQLHSTMT) { ++failures; }};
    // Floor and export take turns, so a slow spell of the machine is less likely to hit just one
    // of them. The shortest time is kept because disturbances only add to it. The row counts are
    // those of the last round.
    for (int round = 0; round < 3; ++round) {
        BenchClock::time_point start = BenchClock::now();
        floorRows = bareFetch(dbc, floorPath);
        floorSeconds = std::min(floorSeconds, secondsSince(start));

        start = BenchClock::now();
        QFile file(exportPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        result = exportfile::exportTests(env, dbc, exportfile::Groups().set(),
                                         exportfile::Encoding::Windows1252, file, hooks);
        // Closing writes out what is still buffered, so it belongs inside the measured time. The
        // floor includes it as well: its QFile closes when bareFetch returns.
        file.close();
        exportSeconds = std::min(exportSeconds, secondsSince(start));
    }

    std::printf("KESTRIN export, %d completed tests (SQLite file, register filled in %.1f s), "
                "best of 3\n",
                tests, fillSeconds);
    std::printf("  floor: bare export statement fetched and written: %10.0f tests/s  (%.2f s, "
                "%ld rows)\n",
                floorRows / floorSeconds, floorSeconds, floorRows);
    std::printf("  export of all groups, scoring included:           %10.0f tests/s  (%.2f s, "
                "%ld rows, %lld bytes)\n",
                result.rows / exportSeconds, exportSeconds, result.rows,
                static_cast<long long>(QFileInfo(exportPath).size()));
    // A ratio of times, not of rates: 1.2 s against a floor of 0.5 s prints 2.40.
    std::printf("  the export takes %.2f times the floor (goal: at most 3)\n",
                exportSeconds / floorSeconds);
    std::printf("  failures reported: %ld\n", failures);

    // Success means no reported failure and every test present in both outputs. The goal of 3 is
    // printed but does not affect the exit code.
    return failures == 0 && result.rows == tests && floorRows == tests ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return runWithInstallation(argc, argv, [&](BenchInstallation& installation) {
        return measureExport(installation, intArgument(argc, argv, 100000, 100));
    });
}
