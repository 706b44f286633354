// kestrin-admin score [FILE]: scores answer lines against the installation's norm table and
// writes every field of the score record with the validity verdict, one tab-separated line
// per input line after a header line.
//
// Input lines: ID <TAB> SEX <TAB> inpatient status <TAB> answers, the answers being 175
// characters for items 1..175 or the 176 characters stored in PASECDATA.ANSWERS (position 0
// not read). ID is a whole number, SEX 1 or 2, the status 0 to 3, as the program stores them.
// A malformed line is skipped with a message naming it; the run goes on. A line longer than
// any answer line stops the run (it is never held in memory).
//
// Exit codes: 0 every line scored; 3 lines were skipped; 4 every line scored but a norm
// lookup failed (its scale's base rate is 0); 1 the input or the database could not be read,
// or a line was too long; 2 wrong arguments.
#include "admincommands.h"
#include "adminstrings.h"
#include "answerline.h"
#include "batchscoring.h"
#include "commandline.h"
#include "connection.h"
#include "odbc.h"
#include "scorecolumns.h"
#include "scoring.h"

#include <QFile>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

constexpr int kExitSkipped = 3;
constexpr int kExitNormFailed = 4;

void say(const QString& text)
{
    std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(text));
}

void complain(long lineNumber, const QString& text)
{
    say(adminText(7483).arg(QString::number(lineNumber), text));
}

QString reasonText(const SkipReason& reason)
{
    const QString text = adminText(reason.text);
    return reason.count ? text.arg(qulonglong(*reason.count)) : text;
}

} // namespace

int adminScore(const QString& inputFile)
{
    // No file, or "-", is standard input.
    const bool standardInput = inputFile.isEmpty() || inputFile == u"-";
    std::ifstream file;
    if (!standardInput) {
        file.open(QFile::encodeName(inputFile).toStdString(), std::ios::binary);
        if (!file) {
            say(adminText(7484).arg(inputFile));
            return 1;
        }
    }
    std::istream& in = standardInput ? std::cin : file;

    AdminConnection connection;
    if (!connection.open())
        return 1;

    long lineNumber = 0;
    long scored = 0;
    long skipped = 0;
    const ScoringContext context = connection.scoringContext(
        [&lineNumber](const QString& text) { complain(lineNumber, text); });

    // The norm table is read once; the first test that misses a norm value reports it
    // statement by statement, later ones are counted.
    BatchScorer scorer(context);
    const std::string header = scoreHeaderLine() + '\n';
    std::fwrite(header.data(), 1, header.size(), stdout);
    std::string out;
    ScoreRecord record;
    AnswerLineReader reader(in);
    AnswerLine parsed;
    SkipReason reason;
    bool tooLong = false;
    for (AnswerLineReader::Result r; (r = reader.next()) != AnswerLineReader::Result::End;) {
        lineNumber = reader.number();
        if (r == AnswerLineReader::Result::Failed)
            break;
        if (r == AnswerLineReader::Result::TooLong) {
            // Not an answer file, or one whose line breaks are lost: the rest is not read.
            complain(lineNumber, adminText(7485).arg(qulonglong(kLongestAnswerLine)));
            tooLong = true;
            break;
        }
        const LineCheck check = checkAnswerLine(reader.line(), lineNumber, parsed, reason);
        if (check == LineCheck::Blank)
            continue; // a blank line carries no test
        if (check == LineCheck::Skipped) {
            complain(lineNumber, reasonText(reason));
            ++skipped;
            continue;
        }
        if (!parsed.oddItems.empty()) {
            complain(lineNumber, adminText(7486).arg(QString::fromStdString(parsed.oddItems)));
        }

        scorer.score(record,
                     QByteArrayView(parsed.answers.data(), qsizetype(parsed.answers.size())),
                     parsed.sex, parsed.status);
        out.clear();
        appendScoreLine(out, parsed.id, record);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        ++scored;
    }
    std::fflush(stdout);
    if (in.bad()) {
        say(adminText(7487).arg(lineNumber));
        return 1;
    }
    if (tooLong) {
        say(adminText(7488).arg(scored).arg(skipped));
        return 1;
    }
    if (scorer.testsWithFailedLookup() > 0)
        say(adminText(7489).arg(scorer.testsWithFailedLookup()));
    say(adminText(7490).arg(scored).arg(skipped));
    if (skipped > 0)
        return kExitSkipped;
    return scorer.testsWithFailedLookup() > 0 ? kExitNormFailed : 0;
}

int scoreCommand(const QStringList& args)
{
    const QString optionalFile = QStringLiteral("[%1]").arg(adminText(7444));
    CommandLine line(QStringLiteral("score"), optionalFile, adminText(7481));
    line.addArgument(adminText(7444), adminText(7482), optionalFile);
    if (const auto done = line.parse(args, 0, 1))
        return *done;
    return adminScore(line.arguments().value(0));
}
