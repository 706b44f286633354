// A test helper that stores completed runs through the test library's own routine, one
// after another, until it is killed. It connects as the tools do (the installation settings,
// the database of the current directory), says "klar" once connected and "gemt ID" after
// each run the routine reports stored.
#include "connection.h"
#include "datastore.h"

#include <QApplication>
#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    AdminConnection connection;
    if (!connection.open())
        return 1;
    TestRunState rs;
    rs.env = connection.env;
    rs.dbc = connection.dbc;
    std::printf("klar\n");
    std::fflush(stdout);

    std::mt19937 random(std::random_device{}());
    for (long n = 1;; ++n) {
        rs.person = TestPersonRecord();
        rs.person.NAME = QStringLiteral("Løbende %1").arg(n);
        rs.person.SZID = QStringLiteral("Klinik");
        rs.person.SEX = 1 + int(random() % 2);
        rs.person.AGE = 18 + int(random() % 70);
        rs.person.inpatientStatus = 1;
        rs.person.testDay = 1;
        rs.person.testMonth = 6;
        rs.person.testYear = 2025;
        rs.answers = freshAnswers();
        for (int item = 1; item < rs.answers.size(); ++item)
            rs.answers[item] = "129"[random() % 3];
        rs.highestItem = 175;
        rs.storedMode = 9;
        if (const DbResult stored = storeCompletedRun(rs); stored.value != 1) {
            std::fprintf(stderr, "store_loop: %s\n", qPrintable(stored.message));
            return 1;
        }
        std::printf("gemt %d\n", rs.person.ID);
        std::fflush(stdout);
    }
}
