// Times the listing of the register of test persons: the earlier-tests screen's list
// (statement, rows into the list, the list view laid out) against the bare list query
// through ODBC (execute, bind, fetch every row), measured in the same run on the same
// SQLite database, for 10,000 and 100,000 persons. Prints figures; judges nothing.
//
// Usage: program_register_bench [persons...]   (default: 10000 100000)
#include "appstate.h"
#include "benchdatabase.h"
#include "database.h"
#include "installsettings.h"
#include "odbc.h"
#include "personlist.h"
#include "settings.h"
#include "timings.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <cstdio>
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

bool fillRegister(int persons)
{
    db::Statement clear(app().connection.dbc);
    db::execDirect(clear, QStringLiteral("DELETE FROM PERSONALDATA"));
    db::Statement stmt(app().connection.dbc);
    const QString sql =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, AGE, "
                       "TESTLEADER, OTHER, PASECDATA_COUNT, EXTRA2) SELECT i, 'Testperson ' || "
                       "(i * 7919 % %1), 'Klinik ' || (i % 37), date('2010-01-01', '+' || (i % "
                       "5000) || ' days'), 1 + i % 2, 2 + i % 98, 'Testleder ' || (i % 11), "
                       "'Bemærkning ' || i, 1, 1 FROM n")
            .arg(persons);
    return db::succeeded(db::execDirect(stmt, sql));
}

// Lists registers of the sizes given (10,000 and 100,000 by default) and prints the figures.
int measureRegister(BenchInstallation& installation, int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 100000};

    // A fresh installation database in its own folder.
    auto machine =
        tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), true);
    machine->setValue(QStringLiteral("ConnectionString"), defaultConnectionTemplate());
    machine->sync();
    if (!installation.create())
        return 1;
    if (!DoConnect(app().connection, installation.filePath(QStringLiteral("KESTRIN.mdb")), {}, {},
                   installation.filePath(QStringLiteral("vadiv.mdw")))
             .ok()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    std::printf(
        "Register list of the earlier-tests screen (SQLite through ODBC), median of 5 runs\n");
    std::printf("%9s  %-14s  %12s  %14s  %14s  %7s\n", "persons", "order", "bare query ms",
                "statement ms", "screen list ms", "ratio");
    struct Order {
        const char* name;
        int column;
        bool descending;
    };
    const Order orders[] = {
        {"ID desc", SortId, true}, {"Navn/ID asc", SortName, false}, {"Alder asc", SortAge, false}};
    for (const int persons : sizes) {
        if (!fillRegister(persons)) {
            std::fprintf(stderr, "the register could not be filled\n");
            return 1;
        }
        for (const Order& o : orders) {
            std::vector<double> bare, statement, screen;
            for (int run = 0; run < 5; ++run) {
                long long rows = 0;
                bare.push_back(millisecondsOf([&] { rows = bareQuery(o.column, o.descending); }));
                if (rows != persons)
                    std::fprintf(stderr, "bare query read %lld rows\n", rows);

                long long listed = 0;
                statement.push_back(millisecondsOf([&] {
                    DoListPersons(
                        app().connection,
                        [&listed](const PersonListRow&) { return ++listed, true; }, o.column,
                        o.descending);
                }));

                // The screen's list: a list view of 780 x 370 with its model, filled and
                // laid out as the screen shows it.
                QTreeView view;
                auto* model = new PersonListModel(&view);
                view.setModel(model);
                view.setUniformRowHeights(true);
                view.setRootIsDecorated(false);
                view.resize(780, 370);
                view.show();
                QApplication::processEvents();
                screen.push_back(millisecondsOf([&] {
                    model->fill(app().connection, o.column, o.descending);
                    view.selectionModel()->setCurrentIndex(model->index(0, 0),
                                                           QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
                    view.viewport()->repaint();
                    QApplication::processEvents();
                }));
                if (model->rowCount() != persons)
                    std::fprintf(stderr, "the list has %d rows\n", model->rowCount());
            }
            const double b = medianOf(bare), s = medianOf(statement), l = medianOf(screen);
            std::printf("%9d  %-14s  %12.1f  %14.1f  %14.1f  %6.2fx\n", persons, o.name, b, s, l,
                        l / b);
        }
    }
    disconnectDatabase(app().connection);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchInstallation installation;
    return runOffscreen<QApplication>(argc, argv,
                                      [&] { return measureRegister(installation, argc, argv); });
}
