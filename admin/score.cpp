// kestrin-admin score [FILE]: scores answer lines against the installation's norm table and
// writes every field of the score record with the validity verdict, one tab-separated line
// per input line after a header line.
//
// Input lines: ID <TAB> SEX <TAB> inpatient status <TAB> answers, the answers being 175
// characters for items 1..175 or the 176 characters stored in PASECDATA.ANSWERS (position 0
// not read). A malformed line is skipped with a message naming it; the run goes on.
//
// Exit codes: 0 every line scored; 3 lines were skipped; 4 every line scored but a norm
// lookup failed (its scale's base rate is 0); 1 the input or the database could not be read;
// 2 wrong arguments.
#include "admincommands.h"
#include "batchscoring.h"
#include "commandline.h"
#include "connection.h"
#include "odbc.h"
#include "scorecolumns.h"
#include "scoring.h"

#include <QFile>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kItems = 175;
constexpr int kExitSkipped = 3;
constexpr int kExitNormFailed = 4;

bool parseInt(std::string_view text, int* value)
{
    if (text.empty())
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

void complain(long lineNumber, const char* text)
{
    std::fprintf(stderr, "kestrin-admin: linje %ld: %s\n", lineNumber, text);
}

} // namespace

int adminScore(const QString& inputFile)
{
    std::ifstream file;
    if (!inputFile.isEmpty()) {
        file.open(QFile::encodeName(inputFile).toStdString(), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "kestrin-admin: %s kan ikke læses.\n", qPrintable(inputFile));
            return 1;
        }
    }
    std::istream& in = inputFile.isEmpty() ? std::cin : file;

    AdminConnection connection;
    if (!connection.open())
        return 1;

    long lineNumber = 0;
    long scored = 0;
    long skipped = 0;
    ScoringContext context;
    context.env = connection.env;
    context.dbc = connection.dbc;
    context.showFetchResult = [&](const char* code, const QString& resultName) {
        std::fprintf(stderr, "kestrin-admin: linje %ld: normopslag for skala %s: %s\n", lineNumber,
                     code, qPrintable(resultName));
    };
    context.showDbError = [&](const char* code, SQLHSTMT stmt) {
        const QString text = db::firstDiagnostic(connection.env, connection.dbc, stmt).message;
        std::fprintf(stderr, "kestrin-admin: linje %ld: normopslag for skala %s: %s\n", lineNumber,
                     code, text.isEmpty() ? "Error i databasanrop." : qPrintable(text));
    };

    // The norm table is read once; the first test that misses a norm value reports it
    // statement by statement, later ones are counted.
    BatchScorer scorer(context);
    const std::string header = scoreHeaderLine() + '\n';
    std::fwrite(header.data(), 1, header.size(), stdout);
    std::string out;
    std::string line;
    ScoreRecord record;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3); // the byte-order mark some editors write first
        if (line.empty())
            continue; // a blank line carries no test
        const std::vector<std::string_view> f = splitTabs(line);
        int id = 0, sex = 0, status = 0;
        if (f.size() != 4) {
            const std::string text = "sprunget over: " + std::to_string(f.size()) +
                                     " felter, ventede 4 adskilt af tabulator "
                                     "(ID, køn, indlæggelse, svar).";
            complain(lineNumber, text.c_str());
            ++skipped;
            continue;
        }
        if (!parseInt(f[0], &id) || !parseInt(f[1], &sex) || !parseInt(f[2], &status)) {
            complain(lineNumber, "sprunget over: ID, køn og indlæggelse skal være hele tal.");
            ++skipped;
            continue;
        }
        std::string answers(f[3]);
        if (answers.size() == kItems) {
            answers.insert(answers.begin(), ' '); // position 0 holds no answer
        } else if (answers.size() != kItems + 1) {
            const std::string text = "sprunget over: svarene har " +
                                     std::to_string(answers.size()) +
                                     " tegn, ventede 175 (eller 176 som i databasen).";
            complain(lineNumber, text.c_str());
            ++skipped;
            continue;
        }
        std::string odd;
        for (size_t item = 1; item <= kItems; ++item) {
            const char a = answers[item];
            if (a != '1' && a != '2' && a != '9')
                odd += (odd.empty() ? "" : ", ") + std::to_string(item);
        }
        if (!odd.empty()) {
            const std::string text = "advarsel: svaret på spørgsmål " + odd +
                                     " er hverken 1, 2 eller 9 og tælles ikke med "
                                     "(heller ikke som ubesvaret).";
            complain(lineNumber, text.c_str());
        }

        scorer.score(record, QByteArrayView(answers.data(), qsizetype(answers.size())), sex,
                     status);
        out.clear();
        appendScoreLine(out, id, record);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        ++scored;
    }
    std::fflush(stdout);
    if (in.bad()) {
        std::fprintf(stderr, "kestrin-admin: læsningen stoppede efter linje %ld.\n", lineNumber);
        return 1;
    }
    if (scorer.testsWithFailedLookup() > 0)
        std::fprintf(stderr,
                     "kestrin-admin: normopslaget mislykkedes for %ld tests; de manglende "
                     "normværdier tæller som 0.\n",
                     scorer.testsWithFailedLookup());
    std::fprintf(stderr, "kestrin-admin: %ld linjer scoret, %ld sprunget over.\n", scored, skipped);
    if (skipped > 0)
        return kExitSkipped;
    return scorer.testsWithFailedLookup() > 0 ? kExitNormFailed : 0;
}

int scoreCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("score"), QStringLiteral("[FIL]"),
                     QStringLiteral("Scorer svarlinjer (ID, køn, indlæggelse, svar adskilt af "
                                    "tabulator) mod installationens normer og skriver alle "
                                    "skalaværdier og validiteten, én linje pr. test.\n"
                                    "Afslutningskode: 0 alt scoret, 3 linjer sprunget over, "
                                    "4 et normopslag mislykkedes, 1 input eller database kan "
                                    "ikke læses, 2 forkerte argumenter."));
    line.addArgument(QStringLiteral("FIL"),
                     QStringLiteral("svarlinjerne (standard input uden FIL)"),
                     QStringLiteral("[FIL]"));
    if (const auto done = line.parse(args, 0, 1))
        return *done;
    return adminScore(line.arguments().value(0));
}
