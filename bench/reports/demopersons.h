#pragma once
// Three persons with their scores for the report renderings and timings: a valid result, one
// invalid by omissions, and one with every scale at the top of the chart.

#include "records.h"
#include "scorerecord.h"

#include <QByteArray>
#include <QString>

struct DemoPerson {
    QString label; // file name part
    TestPersonRecord person;
    ScoreRecord scores;
    QByteArray answers;
};

DemoPerson validPerson();
DemoPerson omissionsPerson();
DemoPerson allHighPerson();
