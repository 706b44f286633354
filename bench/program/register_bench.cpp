// Times the earlier-tests screen on registers of 10,000, 100,000 and 1,000,000 persons, on
// SQLite and on PostgreSQL (a server of the run's own): from the command that sets up the
// screen to its first rows painted, and one page-down step in the list (the step that reaches
// the last row read includes reading the next page), each as median and 95th percentile,
// beside the bare full list query (execute, bind, fetch every row) in the same run. Prints
// figures; judges nothing. The last line compares the first rows at the largest and the
// smallest register (the three orders together), and gives the page step's 95th percentile at
// the largest (the slowest order), on SQLite.
//
// Usage: program_register_bench [--sqlite | --postgresql] [persons...]
//        (default: both engines, 10000 100000 1000000)
#include "appstate.h"
#include "benchenv.h"
#include "database.h"
#include "earliertestsscreen.h"
#include "messagebox.h"
#include "odbc.h"
#include "personlist.h"
#include "registerfill.h"
#include "sharedbuttons.h"
#include "testenv.h"
#include "timings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The list statement alone: execute, bind the eight columns, fetch every row.
long long bareQuery(int sortColumn, bool descending)
{
    db::Statement stmt(app().connection.dbc);
    if (!db::succeeded(db::execDirect(stmt, listQuery(sortColumn, descending))))
        return -1;
    PersonListColumns columns;
    columns.bind(stmt);
    long long rows = 0;
    while (db::fetched(SQLFetch(stmt)))
        ++rows;
    SQLCloseCursor(stmt);
    return rows;
}

// A register of `persons` persons and no others (registerfill.h).
bool fillRegister(TestDatabase& database, int persons)
{
    QString error;
    if (!database.exec(QStringLiteral("DELETE FROM PERSONALDATA"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    if (!database.exec(registerFillStatement(database.engine() == Engine::PostgreSQL, 1, persons),
                       &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return database.engine() == Engine::SQLite || database.exec(QStringLiteral("ANALYZE"));
}

struct Order {
    const char* name;
    int column;
    bool descending;
};
const Order kOrders[] = {
    {"ID desc", SortId, true}, {"Navn/ID asc", SortName, false}, {"Alder asc", SortAge, false}};

struct Figures {
    Timings bare, first, step;
};

// The screen as the main window holds it, in a window of 800 x 600.
struct ScreenBench {
    QWidget window;
    SharedButtons buttons{&window, QFont()};
    ScreenContext context;
    std::unique_ptr<EarlierTestsScreen> screen;
    ScreenBench()
    {
        context.connection = &app().connection;
        context.person = &app().currentPerson;
        context.screenSize = QSize(1024, 768);
        context.startDirectory = QDir::currentPath();
        screen = std::make_unique<EarlierTestsScreen>(buttons, context, &window);
        window.resize(800, 600);
        screen->resize(800, 600);
        window.show();
        QApplication::processEvents();
    }
    // A screen as at start-up (by ID, descending), then brought to the order by header
    // clicks, as a user does; the sort state stays for the next set-ups.
    void useOrder(const Order& order)
    {
        screen.reset();
        screen = std::make_unique<EarlierTestsScreen>(buttons, context, &window);
        screen->resize(800, 600);
        screen->show();
        screen->enter();
        if (order.column != SortId) {
            screen->columnClicked(order.column); // ascending
            if (order.descending)
                screen->columnClicked(order.column);
        }
        leave();
    }
    void paint()
    {
        screen->list()->viewport()->repaint();
        QApplication::processEvents();
    }
    void leave()
    {
        screen->leave();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

Figures measure(ScreenBench& bench, const Order& order, int persons)
{
    Figures f;
    std::vector<double> bare, first, step;
    const int bareRuns = persons >= 1000000 ? 3 : 5;
    for (int run = 0; run < bareRuns; ++run) {
        long long rows = 0;
        bare.push_back(millisecondsOf([&] { rows = bareQuery(order.column, order.descending); }));
        if (rows != persons)
            std::fprintf(stderr, "bare query read %lld rows\n", rows);
    }
    bench.useOrder(order);
    for (int run = 0; run < 41; ++run) {
        first.push_back(millisecondsOf([&] {
            bench.screen->enter();
            bench.paint();
        }));
        QTreeView* list = bench.screen->list();
        if (run == 0) {
            // Page-down steps through several pages of the list.
            for (int s = 0; s < 300; ++s) {
                step.push_back(millisecondsOf([&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
                    QApplication::sendEvent(list, &press);
                    bench.paint();
                }));
            }
            if (list->currentIndex().row() < 2 * PersonListModel::kPageRows)
                std::fprintf(stderr, "page steps reached row %d only\n",
                             list->currentIndex().row());
        }
        if (list->model()->rowCount() == 0)
            std::fprintf(stderr, "the list is empty\n");
        bench.leave();
    }
    f.bare = timingsOf(bare);
    f.first = timingsOf(first);
    f.step = timingsOf(step);
    return f;
}

struct Result {
    int persons;
    Figures figures;
};

bool runEngine(Engine engine, const std::vector<int>& sizes, std::vector<Result>* results)
{
    const std::unique_ptr<TestDatabase> database = TestDatabase::create(engine);
    if (!database) {
        std::fprintf(stderr, "no %s database\n", engineName(engine));
        return false;
    }
    const bool pg = engine == Engine::PostgreSQL;
    const QString dir = database->folder();
    if (!DoConnect(app().connection, dir + QStringLiteral("/KESTRIN.mdb"),
                   pg ? QStringLiteral("kestrin") : QString(),
                   pg ? qEnvironmentVariable("KESTRIN_PG_PASSWORD") : QString(),
                   dir + QStringLiteral("/vadiv.mdw"))
             .ok()) {
        std::fprintf(stderr, "no connection\n");
        return false;
    }
    std::printf("\nEarlier-tests screen on %s through ODBC; ms, median / p95\n",
                engineName(engine));
    std::printf("%9s  %-12s  %19s  %19s  %19s\n", "persons", "order", "bare full query",
                "first rows painted", "page-down step");
    ScreenBench bench;
    for (const int persons : sizes) {
        const BenchClock::time_point start = BenchClock::now();
        if (!fillRegister(*database, persons)) {
            std::fprintf(stderr, "the register could not be filled\n");
            disconnectDatabase(app().connection);
            return false;
        }
        std::fprintf(stderr, "%d persons stored in %.1f s\n", persons, secondsSince(start));
        for (const Order& o : kOrders) {
            const Figures f = measure(bench, o, persons);
            std::printf("%9d  %-12s  %8.1f / %8.1f  %8.2f / %8.2f  %8.2f / %8.2f\n", persons,
                        o.name, f.bare.median, f.bare.p95, f.first.median, f.first.p95,
                        f.step.median, f.step.p95);
            std::fflush(stdout);
            results->push_back({persons, f});
        }
    }
    disconnectDatabase(app().connection);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QDir(settings.path()).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(settings.path()).filePath(QStringLiteral("machine")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(settings.path()).filePath(QStringLiteral("data")).toUtf8());
    useOffscreenPlatform();
    QApplication application(argc, argv);
    // A box would wait for a click no one gives: each is written instead.
    tessutil::msgtest::setCapture(true);

    bool sqlite = true, postgres = true;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--sqlite")
            postgres = false;
        else if (a == u"--postgresql")
            sqlite = false;
        else
            sizes.push_back(a.toInt());
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    std::sort(sizes.begin(), sizes.end());

    std::vector<Result> sqliteResults, pgResults;
    int rc = 0;
    if (sqlite && !runEngine(Engine::SQLite, sizes, &sqliteResults))
        rc = 1;
    if (postgres) {
        const OwnPostgresServer server;
        if (!server.running() || !runEngine(Engine::PostgreSQL, sizes, &pgResults))
            rc = 1;
    }
    for (const auto& m : tessutil::msgtest::takeMessages())
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));

    // The register line: the first rows at the largest register against the smallest (the
    // medians of the three orders added up), and the slowest order's page step at the
    // largest.
    if (!sqliteResults.empty()) {
        double ratio = 0, stepP95 = 0;
        const int small = sizes.front(), large = sizes.back();
        for (const Result& big : sqliteResults) {
            if (big.persons != large)
                continue;
            stepP95 = std::max(stepP95, big.figures.step.p95);
        }
        const size_t orders = std::size(kOrders);
        double smallSum = 0, largeSum = 0;
        for (size_t o = 0; o < orders; ++o) {
            smallSum += sqliteResults[o].figures.first.median;
            largeSum += sqliteResults[sqliteResults.size() - orders + o].figures.first.median;
        }
        ratio = largeSum / smallSum;
        std::printf("register: first rows %d/%d = %.2f; page step p95 = %.1f ms\n", large, small,
                    ratio, stepP95);
    }
    return rc;
}
