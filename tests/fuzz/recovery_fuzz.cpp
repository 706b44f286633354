// Fuzz target: the recovery file's decoder, fed arbitrary bytes. The first byte chooses how:
//   0  the bytes are the whole file;
//   1  the bytes are the body, behind a correct header (version, length and checksum), so
//      that the body's lines and values are reached;
//   2  the bytes make a record of the kinds a run holds (a paper form keyed twice, a run on
//      screen with response times), which is encoded and must decode to the same record.
// A file that decodes gives a record within the run's bounds, and that record is written
// and read back unchanged.
#include "recoveryformat.h"

#include <QCryptographicHash>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool inRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

bool answerString(const QByteArray& a, qsizetype length)
{
    if (a.size() != length)
        return false;
    for (const char c : a)
        if (c != kAnswerTrue && c != kAnswerFalse && c != kAnswerNone)
            return false;
    return true;
}

// A record read from a file is one that a run could hold, and it survives being written
// and read again.
void checkDecoded(const RecoveryRecord& r)
{
    const TestPersonRecord& p = r.person;
    check(inRange(r.runType, 1, 2) && inRange(r.item, 1, kItemCount) &&
          inRange(r.highestItem, 0, kItemCount));
    check(inRange(p.SEX, 0, 2) && inRange(p.AGE, 0, 999) && inRange(p.EXTRA2, 0, 1) &&
          inRange(p.inpatientStatus, 0, 3));
    check(inRange(p.testDay, 0, 31) && inRange(p.testMonth, 0, 12) && inRange(p.testYear, 0, 9999));
    for (const QString* s : {&p.NAME, &p.SZID, &p.TESTLEADER, &p.OTHER})
        check(s->size() <= 49 && !s->contains(QChar(0)));
    check(answerString(r.exampleAnswers, 3) && answerString(r.answers, kAnswerLength));
    // A form keyed twice: a paper form, its keyings and settled items as a run holds them.
    check(inRange(r.keying.stage, KeyingOnce, KeyingSettling) &&
          (r.keying.stage == KeyingOnce || r.runType == 2) &&
          consistentKeying(r.keying, r.answers));
    // Response times: a run on screen's, none negative, none before item 1.
    check(r.times.empty() || r.runType == 1);
    check(!r.times.items[0].timed() && r.times.items[0].changes == 0);
    for (const ItemTime& t : r.times.items)
        check(t.milliseconds >= -1 && t.changes >= 0 && (t.timed() || t.changes == 0));
    RecoveryRecord again;
    check(decodeRecovery(encodeRecovery(r), &again) && again == r);
}

// A text such as a stored one: at most 49 characters, no NUL, no unpaired surrogate; from
// UTF-8 bytes or from UTF-16 code units.
QString text(FuzzedDataProvider& in)
{
    const bool units = in.ConsumeBool();
    const std::string bytes = in.ConsumeRandomLengthString(200);
    const QString s =
        units ? QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2))
              : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        if (out.size() + (pair ? 2 : 1) > 49)
            break;
        if (pair) {
            out += s[i];
            out += s[++i];
        } else if (!s[i].isSurrogate() && !s[i].isNull()) {
            out += s[i];
        }
    }
    return out;
}

QByteArray answers(FuzzedDataProvider& in, qsizetype length)
{
    static const char codes[] = {kAnswerTrue, kAnswerFalse, kAnswerNone};
    QByteArray a(length, kAnswerNone);
    for (qsizetype i = 0; i < length && in.remaining_bytes() > 0; ++i)
        a[i] = codes[in.ConsumeIntegralInRange(0, 2)];
    return a;
}

// A paper form keyed twice, at any stage, as the run makes it: while settling, the answers
// are both keyings' where they agree, the chosen ones where settled, unanswered elsewhere.
void keying(FuzzedDataProvider& in, RecoveryRecord& r)
{
    DoubleKeying& k = r.keying;
    k.stage = in.ConsumeIntegralInRange(int(KeyingOnce), int(KeyingSettling));
    if (k.stage >= KeyingSecond)
        k.first = answers(in, kAnswerLength);
    if (k.stage != KeyingSettling)
        return;
    k.second = answers(in, kAnswerLength);
    k.settled = QByteArray(kAnswerLength, '0');
    for (int item = 1; item <= kItemCount; ++item) {
        if (k.first[item] == k.second[item])
            r.answers[item] = k.first[item];
        else if (in.ConsumeBool())
            k.settled[item] = '1';
        else
            r.answers[item] = kAnswerNone;
    }
}

// Response times of a run on screen: some items timed, with any time and count of changes.
void times(FuzzedDataProvider& in, RecoveryRecord& r)
{
    for (int item = 1; item <= kItemCount && in.remaining_bytes() > 0; ++item) {
        if (!in.ConsumeBool())
            continue;
        ItemTime& t = r.times.items[size_t(item)];
        t.milliseconds = in.ConsumeIntegralInRange(0, std::numeric_limits<int>::max());
        t.changes = in.ConsumeIntegralInRange(0, std::numeric_limits<int>::max());
    }
}

RecoveryRecord record(FuzzedDataProvider& in)
{
    RecoveryRecord r;
    TestPersonRecord& p = r.person;
    r.runType = in.ConsumeIntegralInRange(1, 2);
    p.NAME = text(in);
    p.SZID = text(in);
    p.SEX = in.ConsumeIntegralInRange(0, 2);
    p.AGE = in.ConsumeIntegralInRange(0, 999);
    p.TESTLEADER = text(in);
    p.EXTRA2 = in.ConsumeIntegralInRange(0, 1);
    p.OTHER = text(in);
    p.inpatientStatus = in.ConsumeIntegralInRange(0, 3);
    p.testDay = in.ConsumeIntegralInRange(0, 31);
    p.testMonth = in.ConsumeIntegralInRange(0, 12);
    p.testYear = in.ConsumeIntegralInRange(0, 9999);
    r.item = in.ConsumeIntegralInRange(1, kItemCount);
    r.highestItem = in.ConsumeIntegralInRange(0, kItemCount);
    r.exampleAnswers = answers(in, 3);
    r.answers = answers(in, kAnswerLength);
    if (r.runType == 2)
        keying(in, r);
    else
        times(in, r);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    RecoveryRecord r;
    switch (data[0] % 3) {
    case 0:
        if (decodeRecovery(rest, &r))
            checkDecoded(r);
        break;
    case 1: {
        const QByteArray file = "KESTRIN-RECOVERY " + QByteArray::number(kRecoveryVersion) + ' ' +
                                QByteArray::number(rest.size()) + ' ' +
                                QCryptographicHash::hash(rest, QCryptographicHash::Sha256).toHex() +
                                '\n' + rest;
        if (decodeRecovery(file, &r))
            checkDecoded(r);
        break;
    }
    default: {
        FuzzedDataProvider in(data + 1, size - 1);
        const RecoveryRecord written = record(in);
        check(decodeRecovery(encodeRecovery(written), &r) && r == written);
        break;
    }
    }
    return 0;
}
