// The small routines of the utility library: date check, substring, rounding, the
// scrambler, digits as letters, the random number, the version, and the registry values.
#include "messagebox.h"
#include "settings.h"
#include "tessutil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

using tessutil::msgtest::takeMessages;

TEST(DateCheck, CalendarDatesAsNumbers)
{
    const struct {
        int date;
        int valid;
    } cases[] = {
        {20120229, 1},                                          // leap year
        {20130229, 0},  {21000229, 0},                          // divisible by 100, not by 400
        {20000229, 1},                                          // divisible by 400
        {20131231, 1},  {20131301, 0},                          // month 13
        {20130100, 0},                                          // day 0
        {20130431, 0},                                          // April has 30 days
        {20130430, 1},  {20130132, 0}, {19000228, 1}, {229, 0}, // month and day pieces are empty
        {-20130101, 0},                                         // "-201", "30", "10"
        {-4000229, 0}, // "-400", "02", "29": a negative number is no date
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoCheckIntDate(c.date), c.valid) << c.date;
}

TEST(Substring, CopiesAtMostCountCharacters)
{
    char dest[16];
    auto mid = [&dest](const char* src, int start, int count) {
        std::memset(dest, 'x', sizeof dest);
        EXPECT_EQ(DoStrMid(dest, src, start, count), dest);
        return std::string(dest);
    };
    EXPECT_EQ(mid("20130229", 0, 4), "2013");
    EXPECT_EQ(mid("20130229", 4, 2), "02");
    EXPECT_EQ(mid("20130229", 6, 5), "29"); // stops at the end of the source
    EXPECT_EQ(mid("2013", 4, 2), "");       // start at the end
    EXPECT_EQ(mid("2013", 9, 2), "");       // start beyond the end
    EXPECT_EQ(mid("2013", -1, 2), "");
    EXPECT_EQ(mid("2013", 1, -1), "");
    EXPECT_EQ(mid("2013", 1, 0), "");

    // The NUL goes after the count-th position; nothing beyond it is touched.
    std::memset(dest, 'x', sizeof dest);
    DoStrMid(dest, "abcdef", 1, 3);
    EXPECT_EQ(dest[3], '\0');
    EXPECT_EQ(dest[4], 'x');

    // Null pointers: the destination comes back untouched.
    std::strcpy(dest, "keep");
    EXPECT_EQ(DoStrMid(dest, nullptr, 0, 2), dest);
    EXPECT_STREQ(dest, "keep");
    EXPECT_EQ(DoStrMid(nullptr, "abc", 0, 2), nullptr);
}

TEST(Rounding, EvenAndOddIntegerParts)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {2.5, 3},     {3.5, 4},        {2.49995, 3},     {3.49995, 3}, {0.5, 1},
        {-2.7, -2},   {-2.5, -2},      {0.0, 0},         {2.4999, 2},  {7.0, 7},
        {1.49999, 1}, {1e10, INT_MAX}, {-1e10, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cDoRound(c.value), c.rounded) << c.value;
    // An exact half rounds up for every non-negative number.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(cDoRound(i + 0.5), i + 1) << i;
}

TEST(Scrambler, RoundTripUnderAllFourNames)
{
    using Scramble = int (*)(char*, int, int);
    const Scramble names[] = {DoEnCryptStr, DoDeCryptStr, cDoCalc1, cDoCalc2};
    const char original[] = "Testleder 7 (Åse) ~ sidste linje";
    for (Scramble encode : names) {
        for (Scramble decode : names) {
            char text[sizeof original];
            std::memcpy(text, original, sizeof original);
            EXPECT_EQ(encode(text, 12, 345), 0);
            EXPECT_NE(std::memcmp(text, original, sizeof original), 0);
            // Length stays and every byte keeps its block of 32 values.
            EXPECT_EQ(std::strlen(text), std::strlen(original));
            for (size_t i = 0; i + 1 < sizeof original; ++i)
                EXPECT_EQ(static_cast<unsigned char>(text[i]) & 0xe0,
                          static_cast<unsigned char>(original[i]) & 0xe0);
            EXPECT_EQ(decode(text, 12, 345), 0);
            EXPECT_STREQ(text, original);
        }
    }
    // Byte i is changed by the low five bits of (k1 + i) * k2.
    char abc[] = "aaaa";
    DoEnCryptStr(abc, 1, 3);
    EXPECT_EQ(abc[0], 'a' ^ 3);
    EXPECT_EQ(abc[1], 'a' ^ 6);
    EXPECT_EQ(abc[2], 'a' ^ 9);
    EXPECT_EQ(abc[3], 'a' ^ 12);
    // Large keys wrap around without trouble.
    char big[] = "zz";
    EXPECT_EQ(DoEnCryptStr(big, INT_MAX, INT_MIN + 7), 0);
    EXPECT_EQ(DoEnCryptStr(big, INT_MAX, INT_MIN + 7), 0);
    EXPECT_STREQ(big, "zz");

    char empty[] = "";
    EXPECT_EQ(DoEnCryptStr(empty, 5, 9), 0);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(DoEnCryptStr(nullptr, 5, 9), -1);
    EXPECT_EQ(cDoCalc2(nullptr, 5, 9), -1);
}

TEST(DigitsAndLetters, RoundTrip)
{
    char text[] = "Tlf. 0123456789, kl. 10:45";
    EXPECT_EQ(DoOneToA(text), 0);
    for (const char* c = text; *c; ++c)
        EXPECT_FALSE(*c >= '0' && *c <= '9');
    EXPECT_EQ(std::string(text).substr(0, 5), "Tlf. ");
    // Ten distinct capital letters.
    const std::string letters(text + 5, 10);
    for (char c : letters)
        EXPECT_TRUE(c >= 'A' && c <= 'Z');
    for (size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(letters.find(letters[i]), i);
    EXPECT_EQ(DoAToOne(text), 0);
    EXPECT_STREQ(text, "Tlf. 0123456789, kl. 10:45");
    EXPECT_EQ(DoOneToA(nullptr), 0);
}

TEST(Random, TheSecondOfTheClockSeedsTheNumber)
{
    // The generator's first values for these seeds, modulo 9999.
    EXPECT_EQ(tessutil::randomForSecond(0), 1781);          // 2357136044
    EXPECT_EQ(tessutil::randomForSecond(1), 4972);          // 1791095845
    EXPECT_EQ(tessutil::randomForSecond(5489), 1568);       // 3499211612
    EXPECT_EQ(tessutil::randomForSecond(1798761600), 6895); // 1669159963
    // The same second gives the same number, and every number is within 0..9998.
    std::set<int> seen;
    for (long long second = 1798761600; second < 1798761600 + 200; ++second) {
        const int n = tessutil::randomForSecond(second);
        EXPECT_EQ(tessutil::randomForSecond(second), n);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 9998);
        seen.insert(n);
    }
    EXPECT_GT(seen.size(), 190u);
    // The export takes the clock's second: the one before the call or, had the clock
    // ticked, the one after it.
    const std::time_t before = std::time(nullptr);
    const int n = cDoRND();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(n == tessutil::randomForSecond(before) || n == tessutil::randomForSecond(after))
        << n;
    EXPECT_EQ(cDoDllVersion(), 11219);
}

namespace {

const char kKey[] = "SOFTWARE\\Tarnvale Rizurez\\KESTRIN";

} // namespace

TEST(Registry, CurrentUserValuesRoundTripIntoA128ByteBuffer)
{
    takeMessages();
    EXPECT_EQ(cDoSetRegistryValue(kKey, "TestLeader", "Åse Ørsted"), 1);
    char buffer[200];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(cDoGetRegistryValue_Ex(kKey, "TestLeader", buffer), 1);
    EXPECT_STREQ(buffer, "Åse Ørsted");

    // A missing value leaves the buffer as it was and still says 1.
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(cDoGetRegistryValue_Ex(kKey, "NoSuchValue", buffer), 1);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(cDoGetRegistryValue_Ex("SOFTWARE\\Tarnvale Rizurez\\Nowhere", "X", buffer), 1);
    EXPECT_STREQ(buffer, "unchanged");

    // A value fits 128 bytes with its NUL; a longer one is not read and the buffer keeps
    // what it held.
    EXPECT_EQ(cDoSetRegistryValue(kKey, "Remarks", std::string(127, 'v').c_str()), 1);
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(cDoGetRegistryValue_Ex(kKey, "Remarks", buffer), 1);
    EXPECT_EQ(std::strlen(buffer), 127u);
    EXPECT_EQ(buffer[128], '#');
    EXPECT_EQ(cDoSetRegistryValue(kKey, "Remarks", std::string(128, 'v').c_str()), 1);
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(cDoGetRegistryValue_Ex(kKey, "Remarks", buffer), 1);
    EXPECT_STREQ(buffer, "unchanged");

    // Keys further down are groups of their own.
    EXPECT_EQ(
        cDoSetRegistryValue("SOFTWARE\\Tarnvale Rizurez\\KESTRIN\\Report", "Sections", "110000001"),
        1);
    EXPECT_EQ(
        cDoGetRegistryValue_Ex("SOFTWARE\\Tarnvale Rizurez\\KESTRIN\\Report", "Sections", buffer),
        1);
    EXPECT_STREQ(buffer, "110000001");
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST(Registry, LocalMachineSaysWhetherItRead)
{
    char buffer[1100];
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(cDoGetRegistryValueLocalMachine(kKey, "Connection", buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");

    {
        auto settings = tessutil::openRegistryKey(QString::fromLatin1(kKey), true);
        settings->setValue(QStringLiteral("Connection"), QStringLiteral("Driver=SQLite3;"));
        settings->setValue(QStringLiteral("Long"), QString(2000, u'w'));
        settings->sync();
    }
    EXPECT_EQ(cDoGetRegistryValueLocalMachine(kKey, "Connection", buffer), 1);
    EXPECT_STREQ(buffer, "Driver=SQLite3;");
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(cDoGetRegistryValueLocalMachine(kKey, "Long", buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");
    // Values of the current user are not the machine's.
    std::strcpy(buffer, "unchanged");
    cDoSetRegistryValue(kKey, "OnlyMine", "x");
    EXPECT_EQ(cDoGetRegistryValueLocalMachine(kKey, "OnlyMine", buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");
}

TEST(Registry, KeyThatCannotBeCreatedSaysSo)
{
    // A plain file where the organisation's folder should be: the key cannot be created.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    QFile blocker(QDir(config).filePath(QStringLiteral("Blocked Vendor")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    takeMessages();
    EXPECT_EQ(cDoSetRegistryValue("SOFTWARE\\Blocked Vendor\\KESTRIN", "Name", "x"), 0);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Tarnvale Assessment"));
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Fejl ved write (1613). Vær venlig at kontakte programleverandøren."));
    EXPECT_EQ(messages[0].style, tessutil::MsgOk);
}

namespace {

int accessBits(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// The user's settings hold the last person's particulars: the file and the folder made for
// it are the user's alone whatever the umask, a file left readable by others is closed, and
// a folder another account may write in is refused, said once and named.
TEST(Registry, TheUsersValuesAreTheirsAlone)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString folder = QDir(config).filePath(QStringLiteral("Private Vendor"));
    const QString file = QDir(folder).filePath(QStringLiteral("KESTRIN.conf"));
    const char key[] = "SOFTWARE\\Private Vendor\\KESTRIN";
    takeMessages();

    const struct {
        const char* what;
        mode_t umask;
        std::function<void()> before;
        int folderMode;
    } cases[] = {
        {"new, under umask 000", 0, [] {}, 0700},
        {"new, under umask 022", 022, [] {}, 0700},
        {"a file left readable by everyone", 0,
         [&] {
             ::mkdir(QFile::encodeName(folder).constData(), 0755);
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[General]\nName=Bo\n");
             f.close();
             ::chmod(QFile::encodeName(file).constData(), 0666);
         },
         0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        c.before();
        const mode_t before = ::umask(c.umask);
        const int written = tessutil::writeUserValue(
            QString::fromLatin1(key), QStringLiteral("Name"), QStringLiteral("Åse Ørbæk"));
        ::umask(before);
        EXPECT_EQ(written, tessutil::ValueWritten);
        EXPECT_EQ(accessBits(folder), c.folderMode) << "an existing folder is left as it is";
        EXPECT_EQ(accessBits(file), 0600);
        char buffer[128] = {};
        cDoGetRegistryValue_Ex(key, "Name", buffer);
        EXPECT_STREQ(buffer, "Åse Ørbæk");
    }
    EXPECT_TRUE(takeMessages().isEmpty());

    // A folder that everyone may write in: nothing is written there, and the user is told
    // once which folder it is.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    for (const char* value : {"Name", "Age", "Other"})
        EXPECT_EQ(cDoSetRegistryValue(key, value, "x"), 0) << value;
    EXPECT_FALSE(QFile::exists(file));
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(
        messages[0].text,
        QStringLiteral("Mappen %1 kan ændres af andre brugere end dig. KESTRIN gemmer ikke "
                       "dine oplysninger der; ret mappens adgang, så kun du kan skrive i den.")
            .arg(folder));
    EXPECT_EQ(accessBits(folder), 0777) << "the folder is not changed behind the user's back";
    QDir(folder).removeRecursively();
}
