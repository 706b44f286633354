// The recovery file's bytes: every text a stored person can carry is read back from the
// file unchanged, in each of the four text fields; older files and the optional sections.
#include "recoveryformat.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Puts one text in all four text fields, so a single case covers each of them. The answers are
// filled to kAnswerLength with kAnswerNone, which keeps them the same in every case.
RecoveryRecord recordWithTexts(const QString& text)
{
    RecoveryRecord r;
    r.person.NAME = text;
    r.person.SZID = text;
    r.person.TESTLEADER = text;
    r.person.OTHER = text;
    r.answers = QByteArray(kAnswerLength, kAnswerNone);
    return r;
}

} // namespace

TEST(RecoveryFormat, EveryCharacterOfATextSurvivesTheFile)
{
    // Text decoders commonly drop a U+FEFF at the start of their input, so the cases place it
    // first, alone, doubled, inside and last.
    const QChar bom(0xFEFF);
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"a byte-order mark first", QString(bom) + QStringLiteral("Ane")},
        {"a byte-order mark alone", QString(bom)},
        {"two byte-order marks first", QString(bom) + bom + QStringLiteral("x")},
        {"a byte-order mark inside and last",
         QStringLiteral("A") + bom + QStringLiteral("B") + bom},
        {"a replacement character", QStringLiteral("x\uFFFDy")},
        {"a character beyond the basic plane", QStringLiteral("\U0001F600 Bo")},
        {"blanks at the ends and a line break", QStringLiteral(" Åse\r\nØrbæk ")},
        {"percent signs and equals signs", QStringLiteral("%41=%%=100%")},
        {"49 characters", QString(49, QChar(u'æ'))},
        {"an empty text", QString()},
    };
    for (const auto& c : cases) {
        const RecoveryRecord written = recordWithTexts(c.text);
        RecoveryRecord read;
        // A record that cannot be decoded is reported under the case's name and skipped, so its
        // fields are not compared and the remaining cases still run.
        if (!decodeRecovery(encodeRecovery(written), &read)) {
            ADD_FAILURE() << c.what << ": the file is not read back";
            continue;
        }
        // QString compares a null and an empty string as equal, so the last case accepts either
        // form when read back.
        EXPECT_EQ(read.person.NAME, c.text) << c.what;
        EXPECT_EQ(read.person.SZID, c.text) << c.what;
        EXPECT_EQ(read.person.TESTLEADER, c.text) << c.what;
        EXPECT_EQ(read.person.OTHER, c.text) << c.what;
    }
}

namespace {

// A file built by hand: header line with the version, and the body with its true length and
// checksum.
QByteArray sealed(int version, const QByteArray& body)
{
    return "KESTRIN-RECOVERY " + QByteArray::number(version) + ' ' +
           QByteArray::number(body.size()) + ' ' +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

QByteArray bodyOf(const QByteArray& file)
{
    return file.mid(file.indexOf('\n') + 1);
}

// A paper form whose two keyings differ at items 2, 3 and 175: 2 settled to '9', 3 and 175
// not yet. Everywhere else both keyings say '1' (odd items) or '2'.
RecoveryRecord settlingRecord()
{
    RecoveryRecord r;
    r.runType = 2;
    r.person.NAME = QStringLiteral("Dobbelt");
    r.item = 3;
    r.answers = QByteArray(kAnswerLength, kAnswerNone);
    for (int item = 1; item <= kItemCount; ++item)
        r.answers[item] = item % 2 ? kAnswerTrue : kAnswerFalse;
    DoubleKeying& k = r.keying;
    k.stage = KeyingSettling;
    k.first = k.second = r.answers;
    k.second[2] = kAnswerTrue;
    k.first[3] = kAnswerNone;
    k.second[175] = kAnswerFalse;
    k.settled = QByteArray(kAnswerLength, '0');
    k.settled[2] = '1';
    r.answers[2] = kAnswerNone;
    r.answers[3] = r.answers[175] = kAnswerNone;
    return r;
}

} // namespace

// A file written before the optional sections existed is read as it was, and a run without
// sections is still written to the same bytes, as version 1.
TEST(RecoveryFormat, AFileWithoutSectionsIsVersionOneAsBefore)
{
    QFile seed(QStringLiteral(KESTRIN_RECOVERY_SEEDS "/file"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray old = seed.readAll().mid(1); // the seed's first byte chooses the mode
    ASSERT_TRUE(old.startsWith("KESTRIN-RECOVERY 1 "));
    RecoveryRecord r;
    ASSERT_TRUE(decodeRecovery(old, &r));
    EXPECT_EQ(r.person.NAME, QStringLiteral("Testperson A"));
    EXPECT_EQ(r.item, 12);
    EXPECT_EQ(r.keying, DoubleKeying());
    EXPECT_TRUE(r.times.empty());
    EXPECT_EQ(encodeRecovery(r), old);

    // The fuzzing's seed of a form keyed twice is such a file too.
    QFile twice(QStringLiteral(KESTRIN_RECOVERY_SEEDS "/file-keyed-twice"));
    ASSERT_TRUE(twice.open(QIODevice::ReadOnly));
    const QByteArray v2 = twice.readAll().mid(1);
    ASSERT_TRUE(decodeRecovery(v2, &r));
    EXPECT_EQ(r.keying.stage, KeyingSettling);
    EXPECT_EQ(differingItems(r.keying), (QList<int>{2, 40, 175}));
    EXPECT_TRUE(r.times.empty()) << "a version 2 file without times";
    EXPECT_EQ(encodeRecovery(r), v2);
}

// Each stage of a form keyed twice survives the file, and only then is the file version 2.
TEST(RecoveryFormat, AFormKeyedTwiceSurvivesTheFileAtEveryStage)
{
    const RecoveryRecord settling = settlingRecord();
    RecoveryRecord first = settling;
    first.keying = {KeyingFirst, {}, {}, {}};
    first.answers = settling.keying.first;
    RecoveryRecord second = first;
    second.keying = {KeyingSecond, settling.keying.first, {}, {}};
    second.answers = QByteArray(kAnswerLength, kAnswerNone);
    RecoveryRecord allSettled = settling;
    allSettled.keying.settled[3] = allSettled.keying.settled[175] = '1';
    allSettled.answers[3] = kAnswerFalse;
    const struct {
        const char* what;
        RecoveryRecord record;
        QByteArray sections;
    } cases[] = {
        {"first keying", first, "keying=1\n"},
        {"second keying", second, "keying=2\nfirstKeying=" + settling.keying.first + '\n'},
        {"settling", settling,
         "keying=3\nfirstKeying=" + settling.keying.first + "\nsecondKeying=" +
             settling.keying.second + "\nsettled=" + settling.keying.settled + '\n'},
        {"everything settled", allSettled, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = encodeRecovery(c.record);
        EXPECT_TRUE(bytes.startsWith("KESTRIN-RECOVERY 2 "));
        if (!c.sections.isEmpty()) {
            EXPECT_TRUE(bytes.endsWith("\nanswers=" + c.record.answers + '\n' + c.sections));
        }
        RecoveryRecord read;
        ASSERT_TRUE(decodeRecovery(bytes, &read));
        EXPECT_EQ(read.keying, c.record.keying);
        EXPECT_EQ(read.answers, c.record.answers);
        EXPECT_EQ(read.item, c.record.item);
    }
}

namespace {

// A run on screen stopped at item 12 with times for items 1 to 11: one answered within a
// pause (0 ms), one changed 10,000 times, one as long as a time can be.
RecoveryRecord timedRecord()
{
    RecoveryRecord r;
    r.person.NAME = QStringLiteral("Med tider");
    r.item = 12;
    r.highestItem = 11;
    r.answers = QByteArray(kAnswerLength, kAnswerNone);
    for (int item = 1; item <= 11; ++item) {
        r.answers[item] = item % 2 ? kAnswerTrue : kAnswerFalse;
        r.times.items[size_t(item)] = {500 + 10 * item, 0};
    }
    r.times.items[3] = {0, 0};
    r.times.items[8] = {1200, 10000};
    r.times.items[11] = {std::numeric_limits<int>::max(), 1};
    return r;
}

} // namespace

// The response times of a run on screen survive the file, as a section of a version 2 file;
// the fuzzing's seed of such a file reads and is written again to the same bytes.
TEST(RecoveryFormat, TheResponseTimesSurviveTheFile)
{
    const RecoveryRecord r = timedRecord();
    const QByteArray bytes = encodeRecovery(r);
    EXPECT_TRUE(bytes.startsWith("KESTRIN-RECOVERY 2 "));
    EXPECT_TRUE(bytes.endsWith("\nanswers=" + r.answers +
                               "\ntimes=1:510:0,2:520:0,3:0:0,4:540:0,5:550:0,6:560:0,7:570:0,"
                               "8:1200:10000,9:590:0,10:600:0,11:2147483647:1\n"));
    RecoveryRecord read;
    ASSERT_TRUE(decodeRecovery(bytes, &read));
    EXPECT_EQ(read.times, r.times);
    EXPECT_EQ(read.times.count(), 11);
    EXPECT_EQ(read.answers, r.answers);

    QFile seed(QStringLiteral(KESTRIN_RECOVERY_SEEDS "/file-times"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray file = seed.readAll().mid(1);
    ASSERT_TRUE(decodeRecovery(file, &read));
    EXPECT_EQ(read.times.count(), 11);
    EXPECT_EQ(read.times.items[1], (ItemTime{2345, 0}));
    EXPECT_EQ(read.times.items[8], (ItemTime{1200, 10000}));
    EXPECT_FALSE(read.times.items[12].timed());
    EXPECT_EQ(encodeRecovery(read), file);
}

// Sections that no run writes make the file damaged: unknown, out of order, twice, empty, in
// a version 1 file, saying together what no run can hold, or times not as a run writes them.
TEST(RecoveryFormat, SectionsNoRunWritesAreRefused)
{
    const QByteArray body = bodyOf(encodeRecovery(settlingRecord()));
    const QByteArray fixed = body.left(body.indexOf("keying="));
    const QByteArray first = body.mid(body.indexOf("firstKeying="));
    auto replaced = [&](const char* from, const char* to) {
        return sealed(2, QByteArray(body).replace(from, to));
    };
    // The settled item 2 is answered '9'; the unsettled item 3 must stay so.
    QByteArray answeredUnsettled = body;
    answeredUnsettled.replace("\nanswers=9199", "\nanswers=9191");
    QByteArray agreedChanged = body;
    agreedChanged.replace("\nanswers=91", "\nanswers=92");
    QByteArray settledAgreed = body;
    settledAgreed.replace("settled=001", "settled=011");
    const QByteArray screenBody =
        bodyOf(encodeRecovery(settlingRecord())).replace("runType=2", "runType=1");
    const QByteArray timed = bodyOf(encodeRecovery(timedRecord()));
    const QByteArray untimed = timed.left(timed.indexOf("times="));
    auto times = [&](const QByteArray& value) {
        return sealed(2, untimed + "times=" + value + '\n');
    };

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a version this program does not know", sealed(3, body)},
        {"sections in a version 1 file", sealed(1, body)},
        {"version 2 without sections", sealed(2, fixed)},
        {"an unknown section", sealed(2, body + "later=1\n")},
        {"a section twice", sealed(2, body + "settled=" + QByteArray(kAnswerLength, '0') + '\n')},
        {"sections out of order", sealed(2, fixed + first + "keying=3\n")},
        {"an empty section", replaced("keying=3", "keying=")},
        {"a section without '='", sealed(2, body + "settled\n")},
        {"a stage out of range", replaced("keying=3", "keying=4")},
        {"stage 0 written", replaced("keying=3", "keying=0")},
        {"a first keying in the first keying", replaced("keying=3", "keying=1")},
        {"settling without the second keying",
         sealed(2, fixed + "keying=3\n" + first.left(first.indexOf("secondKeying=")))},
        {"a foreign settled mark", replaced("settled=001", "settled=00x")},
        {"a short keying", replaced("secondKeying=9", "secondKeying=")},
        {"an unsettled item answered", sealed(2, answeredUnsettled)},
        {"an agreed item not as keyed", sealed(2, agreedChanged)},
        {"an agreed item settled", sealed(2, settledAgreed)},
        {"a form keyed twice on screen", sealed(2, screenBody)},
        {"times of a paper form", sealed(2, QByteArray(timed).replace("runType=1", "runType=2"))},
        {"an empty time", times("1:500:0,")},
        {"items out of order", times("2:500:0,1:500:0")},
        {"an item twice", times("1:500:0,1:600:1")},
        {"item 0", times("0:500:0")},
        {"item 176", times("176:500:0")},
        {"a negative time", times("1:-5:0")},
        {"a negative count of changes", times("1:500:-1")},
        {"a time beyond an int", times("1:2147483648:0")},
        {"a time without its changes", times("1:500")},
        {"a time with a fourth part", times("1:500:0:0")},
        {"a blank in a time", times("1: 500:0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecoveryRecord r;
        r.item = 7;
        EXPECT_FALSE(decodeRecovery(c.bytes, &r));
        EXPECT_EQ(r.item, 7) << "nothing of a refused file is taken";
    }
    RecoveryRecord r;
    EXPECT_TRUE(decodeRecovery(sealed(2, body), &r)) << "the file the cases change";
    EXPECT_TRUE(decodeRecovery(sealed(2, timed), &r)) << "the file the times' cases change";
    EXPECT_TRUE(decodeRecovery(times("175:0:0"), &r)) << "a time of item 175 alone";
}
