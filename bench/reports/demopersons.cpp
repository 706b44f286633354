/*
 * Builds three fixed demo persons, each a person record with scores and a string of 176 answers.
 * The helper person fills in what they share, such as age, clinic and test date; each public
 * function then sets its own scores on the copy it returns. Nothing is read or kept between calls,
 * so the results are the same every time and in any order.
 */
#include "demopersons.h"

namespace {

TestPersonRecord person(const QString& name, int sex, int status, const QString& other)
{
    TestPersonRecord p;
    p.ID = 17;
    p.NAME = name;
    p.SZID = QStringLiteral("Klinik Nord");
    p.SEX = sex;
    p.AGE = 41;
    p.TESTLEADER = QStringLiteral("Anne Testleder");
    p.OTHER = other;
    p.inpatientStatus = status;
    p.testDay = 3;
    p.testMonth = 2;
    p.testYear = 2025;
    return p;
}

} // namespace

DemoPerson validPerson()
{
    DemoPerson d{
        QStringLiteral("valid"),
        person(QStringLiteral("Jens Jensen"), 1, 1, QStringLiteral("Henvist af egen læge")),
        {},
        QByteArray(176, '2')};
    ScoreRecord& s = d.scores;
    s.iRaw[ScaleV] = 0;
    s.iRaw[ScaleX] = 120;
    // The leading 0 only lines positions up with scale numbers: br[5] is 88 and goes to scale 5.
    // The loop starts at 1, so entry 0 is not copied.
    const int br[28] = {0,  62, 55, 40, 30, 88, 77, 66, 50, 20, 87, 12, 75, 88,
                        74, 60, 45, 34, 90, 72, 35, 76, 10, 5,  0,  64, 86, 1};
    for (int i = 1; i < 28; ++i)
        s.iBR_value[i] = br[i];
    return d;
}

DemoPerson omissionsPerson()
{
    DemoPerson d{QStringLiteral("omissions"),
                 person(QStringLiteral("Maren Sørensen Kristiansen-Holm Andersen Bakkegaard"), 2, 3,
                        QString()),
                 {},
                 QByteArray(176, '9')};
    ScoreRecord& s = d.scores;
    s.iTotalOmissions = 40;
    s.iRaw[ScaleV] = 2;
    s.iRaw[ScaleX] = 20;
    // Spreads the values over 0 to 115 without a table: scale 1 gets 37, and scale 4 gets 148 -
    // 116 = 32.
    for (int i = 1; i < 28; ++i)
        s.iBR_value[i] = (i * 37) % 116;
    return d;
}

DemoPerson allHighPerson()
{
    DemoPerson d{QStringLiteral("allhigh"),
                 person(QStringLiteral("Testperson 0042"), 0, 0,
                        QStringLiteral("Bemærkning på 49 tegn, som er bredere end margenen")),
                 {},
                 QByteArray(176, '1')};
    ScoreRecord& s = d.scores;
    s.iRaw[ScaleV] = 1;
    s.iRaw[ScaleX] = 200;
    for (int i = 1; i < 28; ++i)
        s.iBR_value[i] = 115;
    return d;
}
