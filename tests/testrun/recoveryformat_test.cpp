// The recovery file's bytes: every text a stored person can carry is read back from the
// file unchanged, in each of the four text fields.
#include "recoveryformat.h"

#include <QString>
#include <gtest/gtest.h>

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
