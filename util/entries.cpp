// Reading the typed particulars of a test person.
#include "entries.h"

#include "tessutil.h"

int DoLeadingNumber(const QString& text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9' && value < 1000000000LL) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

bool DoParseTestDate(const QString& text, int& day, int& month, int& year)
{
    if (text.size() < 8)
        return false;
    const QString ddmmyyyy = text.left(8);
    // Eight digits: the date that is checked is then the date that is stored.
    for (const QChar c : ddmmyyyy)
        if (c < u'0' || c > u'9')
            return false;
    const QString yyyymmdd = ddmmyyyy.mid(4, 4) + ddmmyyyy.mid(2, 2) + ddmmyyyy.left(2);
    const int number = yyyymmdd.toInt();
    // A year below 1000 would be read back by the date check as another date.
    if (number < 10000000 || !DoCheckIntDate(number))
        return false;
    year = yyyymmdd.left(4).toInt();
    month = yyyymmdd.mid(4, 2).toInt();
    day = yyyymmdd.mid(6, 2).toInt();
    return true;
}
