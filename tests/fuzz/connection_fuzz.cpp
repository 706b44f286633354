// Fuzz target: connection strings formed from a template and four values (database file,
// workgroup file, user, password), then read back into their pairs. A value never becomes
// a key: the string holds the template's own keys, in their order, and each value arrives
// whole under the key the template put it under, whatever characters it holds. The
// templates are the installation's own and ones made from the input, with a value always
// alone after its key.
#include "connectionstring.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const kTemplates[] = {
    "DRIVER=SQLite3;Database=%s;SYSTEMDB=%s;UID=%s;PWD=%s;EXCLUSIVE=0;AnsiNPW=Yes;"
    "SyncPragma=FULL;Timeout=10000;NoCreat=1;",
    "DRIVER=Microsoft Access Driver (*.mdb); \t\tDBQ=%s; \t\tSYSTEMDB=%s; \t\tUID=%s; "
    "\t\tPWD=%s; \t\tEXCLUSIVE=0; \t\tAnsiNPW=Yes \t\t",
    "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=kestrin;UID=%3;PWD=%4;",
    "DRIVER={PostgreSQL ANSI};Servername=db;Database=%1;Username=%s;Password=%s;sslmode=require",
    "Driver={Other};DBQ=%s;SystemDB=%s;UID=%s;PWD=%s",
    " DSN = kestrin ; UID = %3 ; PWD = %4 ; PWD2=%4",
};

// Stands for value `place` in the template's own pairs; needs no braces.
QString token(int place)
{
    return QStringLiteral("@@%1@@").arg(place);
}

// Characters from the input kept only when `allowed` takes them.
std::string filtered(FuzzedDataProvider& in, size_t longest, bool (*allowed)(char))
{
    std::string s;
    for (const char c : in.ConsumeRandomLengthString(longest))
        if (allowed(c))
            s += c;
    return s;
}

bool keyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ' ';
}

bool literalCharacter(char c)
{
    return keyCharacter(c) || c == '.' || c == '/' || c == ':' || c == '*' || c == '(' ||
           c == ')' || c == '-';
}

QString blanks(FuzzedDataProvider& in)
{
    static const char* const choices[] = {"", " ", "\t", " \t "};
    return QString::fromLatin1(choices[in.ConsumeIntegralInRange(0, 3)]);
}

// A template of pairs whose values are literal words or one value each ("%s" or "%N").
QString madeTemplate(FuzzedDataProvider& in)
{
    static const char* const drivers[] = {"DRIVER=SQLite3;", "DRIVER={PostgreSQL Unicode};",
                                          "DRIVER={Other driver};", ""};
    QString t = QString::fromLatin1(drivers[in.ConsumeIntegralInRange(0, 3)]);
    const int pairs = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < pairs; ++i) {
        QString key = QString::fromStdString(filtered(in, 8, keyCharacter)).trimmed();
        if (key.isEmpty())
            key = QStringLiteral("K%1").arg(i);
        QString value;
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            value = QStringLiteral("%s");
            break;
        case 1:
            value = QStringLiteral("%%1").arg(in.ConsumeIntegralInRange(1, 4));
            break;
        default:
            value = QString::fromStdString(filtered(in, 12, literalCharacter)).trimmed();
        }
        t += blanks(in) + key + blanks(in) + u'=' + blanks(in) + value + blanks(in);
        if (i + 1 < pairs || in.ConsumeBool())
            t += u';';
    }
    return t;
}

// A value from the input, as UTF-8 or as UTF-16 code units (unpaired surrogates and all).
QString value(FuzzedDataProvider& in)
{
    const std::string bytes = in.ConsumeRandomLengthString(64);
    if (in.ConsumeBool())
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int choice = in.ConsumeIntegralInRange(0, int(std::size(kTemplates)));
    const QString templ = choice < int(std::size(kTemplates))
                              ? QString::fromLatin1(kTemplates[choice])
                              : madeTemplate(in);
    const QString values[] = {value(in), value(in), value(in), value(in)};

    const QString formed =
        formatConnectionString(templ, values[0], values[1], values[2], values[3]);
    const bool refused = uncarriedConnectionValue(templ, values[0], values[1], values[2],
                                                  values[3]) != ConnectionValue::None;
    if (refused) {
        check(formed.isEmpty());
        return 0;
    }

    const QList<ConnectionPair> expected =
        connectionPairs(formatConnectionString(templ, token(0), token(1), token(2), token(3)));
    const QList<ConnectionPair> got = connectionPairs(formed);
    check(got.size() == expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        check(got[i].key == expected[i].key);
        QString want = expected[i].value;
        for (int place = 0; place < 4; ++place)
            if (want == token(place))
                want = values[place];
        check(got[i].value == want);
    }
    return 0;
}
