#include "recoveryformat.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringDecoder>

#include <limits>

namespace {

constexpr char kMagic[] = "KESTRIN-RECOVERY";
// Counted in UTF-16 code units after decoding; the percent-encoded value in the file can be
// several times longer.
constexpr int kMaxTextLength = 49;

// The body's keys, in the order they are written and must be read.
const char* const kKeys[] = {"runType",    "NAME",        "SZID",    "SEX",       "AGE",
                             "TESTLEADER", "EXTRA2",      "OTHER",   "inpatient", "testDate",
                             "item",       "highestItem", "example", "answers"};
// The position in this table ties three places together: the key, the entry in encodeRecovery's
// values and the index v[i] in decodeBody. A key added or moved has to change in all three.
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

QByteArray text(const QString& s)
{
    // Encoding turns a line break or "=" inside a text into ASCII escapes, so "a\nb" becomes
    // "a%0Ab" and the body can still be split at its line breaks.
    return s.toUtf8().toPercentEncoding();
}

QByteArray number(int n)
{
    return QByteArray::number(n);
}

bool toInt(const QByteArray& v, int low, int high, int* out)
{
    // Digits only, with an optional minus sign: no blanks, no plus sign.
    if (v.isEmpty() || v.size() > 11)
        return false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && v.size() > 1))
            return false;
    }
    // Eleven characters are enough for -2147483648 but also admit 99999999999, which overflows an
    // int; ok catches that.
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    *out = n;
    return true;
}

bool toText(const QByteArray& v, QString* out)
{
    const QByteArray raw = QByteArray::fromPercentEncoding(v);
    // Every character, a leading U+FEFF (byte-order mark) too.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString s = decode(raw);
    // Invalid UTF-8 does not survive the round trip.
    if (s.toUtf8() != raw || s.size() > kMaxTextLength || s.contains(QChar(0)))
        return false;
    *out = s;
    return true;
}

bool answerCharacters(const QByteArray& v, qsizetype length)
{
    if (v.size() != length)
        return false;
    for (const char c : v)
        if (c != kAnswerTrue && c != kAnswerFalse && c != kAnswerNone)
            return false;
    return true;
}

// The response times: "ITEM:MILLISECONDS:CHANGES" for each item with a time, in the order of
// the items, separated by commas.
QByteArray encodeTimes(const ResponseTimes& times)
{
    QByteArray out;
    for (int item = 1; item <= kItemCount; ++item) {
        const ItemTime& t = times.items[size_t(item)];
        if (!t.timed())
            continue;
        if (!out.isEmpty())
            out += ',';
        out += number(item) + ':' + number(t.milliseconds) + ':' + number(t.changes);
    }
    return out;
}

bool decodeTimes(const QByteArray& v, ResponseTimes* times)
{
    ResponseTimes out;
    int previous = 0;
    for (const QByteArray& entry : v.split(',')) {
        const QList<QByteArray> parts = entry.split(':');
        int item = 0;
        ItemTime t;
        if (parts.size() != 3 || !toInt(parts[0], previous + 1, kItemCount, &item) ||
            !toInt(parts[1], 0, std::numeric_limits<int>::max(), &t.milliseconds) ||
            !toInt(parts[2], 0, std::numeric_limits<int>::max(), &t.changes))
            return false;
        out.items[size_t(item)] = t;
        previous = item;
    }
    *times = out;
    return true;
}

QByteArray checksum(const QByteArray& body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// Optional sections: after the fixed keys, each one the record holds as a line "name=value",
// in this table's order. `write` gives the value, empty when the record has none; `read`
// takes a value (never empty) into the record, false when it is not one the section writes.
// What the sections say together is checked once all are read (consistent()). New content
// of the file comes as a new section here; a file without any stays as version 1 wrote it.
struct Section {
    const char* name;
    QByteArray (*write)(const RecoveryRecord&);
    bool (*read)(const QByteArray&, RecoveryRecord*);
};

const Section kSections[] = {
    {"keying",
     [](const RecoveryRecord& r) {
         return r.keying.stage == KeyingOnce ? QByteArray() : number(r.keying.stage);
     },
     [](const QByteArray& v, RecoveryRecord* r) {
         return toInt(v, KeyingFirst, KeyingSettling, &r->keying.stage);
     }},
    {"firstKeying", [](const RecoveryRecord& r) { return r.keying.first; },
     [](const QByteArray& v, RecoveryRecord* r) {
         r->keying.first = v;
         return true;
     }},
    {"secondKeying", [](const RecoveryRecord& r) { return r.keying.second; },
     [](const QByteArray& v, RecoveryRecord* r) {
         r->keying.second = v;
         return true;
     }},
    {"settled", [](const RecoveryRecord& r) { return r.keying.settled; },
     [](const QByteArray& v, RecoveryRecord* r) {
         r->keying.settled = v;
         return true;
     }},
    {"times", [](const RecoveryRecord& r) { return encodeTimes(r.times); },
     [](const QByteArray& v, RecoveryRecord* r) { return decodeTimes(v, &r->times); }},
};
constexpr int kSectionCount = sizeof(kSections) / sizeof(kSections[0]);

// What the sections say together, and with the fixed keys: a form keyed twice is a paper
// form, and only a run on screen has response times.
bool consistent(const RecoveryRecord& r)
{
    return consistentKeying(r.keying, r.answers) &&
           (r.keying.stage == KeyingOnce || r.runType == 2) && (r.times.empty() || r.runType == 1);
}

// The sections in the lines after the fixed keys.
bool decodeSections(const QList<QByteArray>& lines, RecoveryRecord* r)
{
    int next = 0; // the first section that may still come
    for (const QByteArray& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return false;
        const QByteArray name = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        while (next < kSectionCount && name != kSections[next].name)
            ++next;
        if (next == kSectionCount || value.isEmpty() || !kSections[next].read(value, r))
            return false;
        ++next;
    }
    return true;
}

bool decodeBody(const QByteArray& body, int version, RecoveryRecord* r)
{
    if (!body.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = body.chopped(1).split('\n');
    // Version 1 has the fixed keys alone, version 2 one section or more after them.
    if (version == 1 ? lines.size() != kKeyCount : lines.size() <= kKeyCount)
        return false;
    QByteArray v[kKeyCount];
    for (int i = 0; i < kKeyCount; ++i) {
        const QByteArray key = QByteArray(kKeys[i]) + '=';
        if (!lines[i].startsWith(key))
            return false;
        v[i] = lines[i].mid(key.size());
    }
    RecoveryRecord out;
    TestPersonRecord& p = out.person;
    const QList<QByteArray> date = v[9].split('-');
    const bool ok =
        toInt(v[0], 1, 2, &out.runType) && toText(v[1], &p.NAME) && toText(v[2], &p.SZID) &&
        toInt(v[3], 0, 2, &p.SEX) && toInt(v[4], 0, 999, &p.AGE) && toText(v[5], &p.TESTLEADER) &&
        toInt(v[6], 0, 1, &p.EXTRA2) && toText(v[7], &p.OTHER) &&
        toInt(v[8], 0, 3, &p.inpatientStatus) && date.size() == 3 &&
        toInt(date[0], 0, 31, &p.testDay) && toInt(date[1], 0, 12, &p.testMonth) &&
        toInt(date[2], 0, 9999, &p.testYear) && toInt(v[10], 1, kItemCount, &out.item) &&
        toInt(v[11], 0, kItemCount, &out.highestItem) && answerCharacters(v[12], 3) &&
        answerCharacters(v[13], kAnswerLength);
    if (!ok)
        return false;
    out.exampleAnswers = v[12];
    out.answers = v[13];
    if (!decodeSections(lines.mid(kKeyCount), &out) || !consistent(out))
        return false;
    *r = out;
    return true;
}

} // namespace

bool operator==(const RecoveryRecord& a, const RecoveryRecord& b)
{
    // Compares what would be written, so a field of the person that is not encoded makes no
    // difference.
    return encodeRecovery(a) == encodeRecovery(b);
}

QByteArray encodeRecovery(const RecoveryRecord& r)
{
    const TestPersonRecord& p = r.person;
    const QByteArray values[kKeyCount] = {
        number(r.runType),
        text(p.NAME),
        text(p.SZID),
        number(p.SEX),
        number(p.AGE),
        text(p.TESTLEADER),
        number(p.EXTRA2),
        text(p.OTHER),
        number(p.inpatientStatus),
        number(p.testDay) + '-' + number(p.testMonth) + '-' + number(p.testYear),
        number(r.item),
        number(r.highestItem),
        r.exampleAnswers,
        r.answers,
    };
    QByteArray body;
    for (int i = 0; i < kKeyCount; ++i)
        body += QByteArray(kKeys[i]) + '=' + values[i] + '\n';
    int version = 1;
    for (const Section& section : kSections) {
        const QByteArray value = section.write(r);
        if (!value.isEmpty()) {
            body += QByteArray(section.name) + '=' + value + '\n';
            version = kRecoveryVersion;
        }
    }
    return QByteArray(kMagic) + ' ' + number(version) + ' ' + number(int(body.size())) + ' ' +
           checksum(body) + '\n' + body;
}

bool decodeRecovery(const QByteArray& bytes, RecoveryRecord* record)
{
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return false;
    const QList<QByteArray> header = bytes.left(end).split(' ');
    int version = 0;
    int length = 0;
    if (header.size() != 4 || header[0] != kMagic ||
        !toInt(header[1], 1, kRecoveryVersion, &version) ||
        !toInt(header[2], 1, kMaxRecoveryFileSize, &length))
        return false;
    const QByteArray body = bytes.mid(end + 1);
    if (body.size() != length || header[3] != checksum(body))
        return false;
    return decodeBody(body, version, record);
}
