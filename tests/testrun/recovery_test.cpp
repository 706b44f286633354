// The recovery file of a run in progress: its format, damage, atomic replacement, and the
// run that keeps it and continues from it, with the real window.
#include "kestrin_q.h"
#include "messagebox.h"
#include "modal.h"
#include "recovery.h"
#include "responsetimes.h"
#include "runstate.h"
#include "runwindow_support.h"
#include "testenv.h"
#include "testrunwindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

// Tests the recovery file from two sides: bytes passed straight through encodeRecovery(),
// writeRecoveryFile() and readRecoveryFile(), and whole runs in the window whose file is read back
// between key presses. The helpers build one known record, damage or reseal its bytes, or plant
// something else in its place. All of them work on the one folder that recoveryFolder() names, so
// tests empty it with clearFolder() before they rely on its content. Message boxes are shared
// state too: setNextAnswer() comes before the key that raises the question, and takeMessages()
// hands over what has gathered since its last call, so the message counts depend on where it was
// called before.
RecoveryRecord sampleRecord()
{
    RecoveryRecord r;
    r.runType = 1;
    // The '=', the '%', the line break and the Danish letters would each upset a plain key=value
    // line, so a correct round trip of this name shows that the text is escaped on the way out and
    // restored on the way in.
    r.person.NAME = QStringLiteral("Åse Ørbæk = 100%\nnæste");
    r.person.SZID = QStringLiteral("Klinik Nord");
    r.person.SEX = 2;
    r.person.AGE = 41;
    r.person.TESTLEADER = QStringLiteral("Lis");
    r.person.OTHER = QStringLiteral("a&b;c");
    r.person.inpatientStatus = 3;
    r.person.testDay = 3;
    r.person.testMonth = 4;
    r.person.testYear = 2025;
    r.item = 100;
    r.highestItem = 99;
    r.exampleAnswers = "919";
    r.answers = QByteArray(kAnswerLength, '9');
    // Items count from 1 and slot 0 stays '9', the mark for unanswered. Items 1 to 99 get '2'
    // where the number divides by three and '1' elsewhere, so 3 is '2' and 4 is '1'; 100 to 175
    // stay '9'. That fits item = 100 and highestItem = 99 above, and later tests count on exactly
    // 99 answered items.
    for (int i = 1; i < 100; ++i)
        r.answers[i] = i % 3 ? '1' : '2';
    return r;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with the expected bytes or check that the result is not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bypasses writeRecoveryFile(), so neither the content nor the access bits are put in order.
// ASSERT_TRUE needs a function returning void, and when it fails it leaves only this helper, not
// the test that called it.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file built by hand: header line and body, with the body's true length and checksum.
QByteArray sealed(const QByteArray& body)
{
    // The header holds the format name, the version, the body's length in decimal and its SHA-256
    // in hex, parted by single spaces and ended by a line break. With both values right for an
    // altered body, the reader cannot turn the file down for its length or checksum and has to
    // find the bad field itself.
    return "KESTRIN-RECOVERY 1 " + QByteArray::number(body.size()) + ' ' +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

// The sample without its header line, cut after the first line break. Tests alter a field in it
// and pass it to sealed() for a new header.
QByteArray sampleBody()
{
    const QByteArray bytes = encodeRecovery(sampleRecord());
    return bytes.mid(bytes.indexOf('\n') + 1);
}

// The permission bits with set-user-ID, set-group-ID and sticky, or -1 if the path cannot be
// examined. stat() follows links, so for a link the answer is about its target.
int accessBits(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void clearFolder()
{
    // The folder may be a link a test planted: the link goes, not what it points to.
    if (QFileInfo(recoveryFolder()).isSymLink())
        QFile::remove(recoveryFolder());
    QDir(recoveryFolder()).removeRecursively();
}

// readRecoveryFile() in a process of its own, so that a read that blocks fails the test
// rather than hanging it: the state it found, or -1 when it had not returned after 10 s.
int stateReadAside(QString* setAside)
{
    // The pipe carries the child's reply: one byte for the state, then the set-aside path in
    // UTF-8. -2 means that there was no pipe or no reply, which is kept apart from -1 for a read
    // that blocked.
    int fds[2];
    if (::pipe(fds) != 0)
        return -2;
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        QString aside;
        RecoveryRecord record;
        const char state = char(readRecoveryFile(&record, &aside));
        const QByteArray reply = state + aside.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], reply.constData(), size_t(reply.size()));
        // _exit() skips the exit handlers and buffered output inherited from the test process,
        // which would otherwise run or be printed a second time.
        _exit(0);
    }
    ::close(fds[1]);
    // The parent has just closed its own writing end. If it kept that open, the read() below would
    // wait for ever on a child that died without replying, as the pipe would never report its end.
    int status = 0;
    // Up to 1000 rounds of 10 ms make the 10 seconds. waitpid() with WNOHANG gives 0 while the
    // child runs; once it has ended, the call collects it and the loop stops. The short reply
    // waits in the pipe, so reading it after the child's end loses nothing.
    for (int waited = 0; waited < 1000 && waitpid(child, &status, WNOHANG) == 0; ++waited)
        usleep(10000);
    // A child already collected in the loop makes this call fail with -1 rather than return 0, so
    // only one that is still running gets killed. The waitpid() after the kill collects it, so no
    // zombie is left behind.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ::close(fds[0]);
        return -1;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    if (n < 1)
        return -2;
    if (setAside)
        *setAside = QString::fromUtf8(buffer + 1, int(n - 1));
    return buffer[0];
}

// Another account on this machine, one that no test runs as.
constexpr uid_t kOtherAccount = 4242;

} // namespace

TEST(RecoveryFile, RoundTripThroughTheFileOwnerOnly)
{
    clearFolder();
    const RecoveryRecord r = sampleRecord();
    const QByteArray bytes = encodeRecovery(r);
    ASSERT_TRUE(bytes.startsWith("KESTRIN-RECOVERY 1 "));
    // Slot 0 is '9' in the sample, so "9" and the rest from index 1 make up the whole answer
    // string. It stands in the file as plain digits on a line of its own.
    EXPECT_TRUE(bytes.contains("\nanswers=9" + r.answers.mid(1) + '\n'));
    ASSERT_TRUE(writeRecoveryFile(bytes));

    EXPECT_EQ(accessBits(recoveryFilePath()), 0600);
    EXPECT_EQ(accessBits(recoveryFolder()), 0700);

    RecoveryRecord back;
    ASSERT_EQ(readRecoveryFile(&back, nullptr), RecoveryState::Found);
    EXPECT_EQ(back.person.NAME, r.person.NAME);
    EXPECT_EQ(back.person.OTHER, r.person.OTHER);
    EXPECT_EQ(back.person.inpatientStatus, 3);
    EXPECT_EQ(back.person.testYear, 2025);
    EXPECT_EQ(back.item, 100);
    EXPECT_EQ(back.highestItem, 99);
    EXPECT_EQ(back.exampleAnswers, QByteArray("919"));
    EXPECT_EQ(back.answers, r.answers);
    EXPECT_TRUE(back == r);
    EXPECT_TRUE(QFile::exists(recoveryFilePath())) << "reading leaves an intact file";

    // A folder left open to others is closed again at the next write.
    ::chmod(QFile::encodeName(recoveryFolder()).constData(), 0755);
    // The chmod above opened the folder to 0755, so 0700 afterwards can only come from this write,
    // which has to correct a folder that exists and not merely create a new one with the right
    // bits.
    ASSERT_TRUE(writeRecoveryFile(bytes));
    EXPECT_EQ(accessBits(recoveryFolder()), 0700);
    // So is the file of a run whose process runs under umask 000.
    const mode_t umaskBefore = ::umask(0);
    // Under umask 0 no permission bits are masked out of a new file, so 0600 has to come from the
    // writer itself. The umask belongs to the whole process and is put back directly afterwards so
    // that later tests do not inherit it.
    ASSERT_TRUE(writeRecoveryFile(bytes));
    ::umask(umaskBefore);
    EXPECT_EQ(accessBits(recoveryFilePath()), 0600);

    removeRecoveryFile();
    EXPECT_EQ(readRecoveryFile(&back, nullptr), RecoveryState::None);
}

TEST(RecoveryFile, ADamagedFileIsSetAsideAndNeverTrusted)
{
    const QByteArray good = encodeRecovery(sampleRecord());
    const QByteArray body = sampleBody();
    QByteArray flipped = good;
    // The fifth byte from the end becomes '2' if it was '1' and '1' otherwise, so it changes
    // whatever it was. The length stays the same, which leaves the checksum to notice.
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == '1' ? '2' : '1';
    QByteArray shortAnswers = body;
    // Drops the leading '9', which makes the answer string one character too short while the
    // characters themselves stay valid.
    shortAnswers.replace("answers=9", "answers=");
    QByteArray badUtf8 = body;
    // %FF decodes to a byte that never occurs in UTF-8, so the escape is well formed and only the
    // decoded text is wrong.
    badUtf8.replace("NAME=", "NAME=%FF");
    QByteArray longName = body;
    // Fifty characters, one more than the reader takes. The pattern also shows how the space in
    // "Klinik Nord" is written, as %20.
    longName.replace("SZID=Klinik%20Nord", "SZID=" + QByteArray(50, 'x'));
    QByteArray swapped = body;
    swapped.replace("SEX=2\nAGE=41", "AGE=41\nSEX=2");

    // The cases without sealed() are wrong in the header, the length or the checksum; those with
    // it have a correct header around one bad field. If a key or its format changes so that a
    // replace() finds nothing, the resealed body is sound, the read returns Found and the case
    // fails, which tells the maintainer to update the pattern.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"no header line", "KESTRIN-RECOVERY 1"},
        {"another kind of file", "PK\x03\x04 zip archive\n" + body},
        {"a later version", QByteArray(good).replace("KESTRIN-RECOVERY 1 ", "KESTRIN-RECOVERY 3 ")},
        {"cut short", good.left(good.size() - 40)},
        {"longer than its header says", good + "answers=1\n"},
        {"checksum mismatch", flipped},
        {"item out of range", sealed(QByteArray(body).replace("item=100", "item=176"))},
        {"unknown run type", sealed(QByteArray(body).replace("runType=1", "runType=5"))},
        {"answer string too short", sealed(shortAnswers)},
        {"foreign answer character",
         sealed(QByteArray(body).replace("example=919", "example=9x9"))},
        {"name not UTF-8", sealed(badUtf8)},
        {"text longer than 49 characters", sealed(longName)},
        {"keys out of order", sealed(swapped)},
        {"number with a plus sign", sealed(QByteArray(body).replace("AGE=41", "AGE=+41"))},
        {"larger than any recovery file", QByteArray(70 * 1024, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFolder();
        writeRaw(recoveryFilePath(), c.bytes);
        RecoveryRecord r;
        // A mark that the sample does not use: if the reader filled in the record before it had
        // checked everything, 7 would be overwritten, for instance by 100.
        r.item = 7;
        QString aside;
        EXPECT_EQ(readRecoveryFile(&r, &aside), RecoveryState::Damaged);
        EXPECT_EQ(r.item, 7) << "nothing of a damaged file is taken";
        EXPECT_FALSE(QFile::exists(recoveryFilePath()));
        EXPECT_EQ(aside, recoveryFilePath() + QStringLiteral(".beskadiget"));
        EXPECT_EQ(readAll(aside), c.bytes) << "set aside unchanged";
        // The first read has already renamed the file, so the program's entry finds nothing at the
        // usual place and reports 0, not damage a second time.
        InterruptedRun run;
        EXPECT_EQ(DoFindInterruptedRun(&run), 0) << "asked again, nothing is left";
    }

    // A second damaged file does not replace the first one set aside.
    writeRaw(recoveryFilePath(), "zzz");
    // The folder is emptied at the start of each round only, so the last case's 70 KiB file is
    // still set aside here. That takes the plain name, the new file gets "-2", and the size check
    // below shows that the older one was not overwritten.
    QString aside;
    // The record may be null when only the state and the set-aside name are wanted.
    EXPECT_EQ(readRecoveryFile(nullptr, &aside), RecoveryState::Damaged);
    EXPECT_EQ(aside, recoveryFilePath() + QStringLiteral(".beskadiget-2"));
    EXPECT_EQ(readAll(aside), QByteArray("zzz"));
    EXPECT_EQ(readAll(recoveryFilePath() + QStringLiteral(".beskadiget")).size(), 70 * 1024);

    // The entry of the program sees the same: found, damaged, none.
    clearFolder();
    ASSERT_TRUE(writeRecoveryFile(good));
    InterruptedRun run;
    ASSERT_EQ(DoFindInterruptedRun(&run), 1);
    EXPECT_EQ(run.person.NAME, sampleRecord().person.NAME);
    EXPECT_EQ(run.runType, 1);
    EXPECT_EQ(run.item, 100);
    // Counted from the answers: items 1 to 99 hold '1' or '2' and the other 76 are '9'. It happens
    // to equal highestItem here but would be lower after a skipped item.
    EXPECT_EQ(run.answered, 99);
    DoDiscardInterruptedRun();
    EXPECT_EQ(DoFindInterruptedRun(&run), 0);
    writeRaw(recoveryFilePath(), flipped);
    EXPECT_EQ(DoFindInterruptedRun(&run), -1);
    EXPECT_EQ(run.setAside, recoveryFilePath() + QStringLiteral(".beskadiget"));
    clearFolder();
}

// A writer killed at any moment leaves the earlier file or the new one, whole.
TEST(RecoveryFile, ReplacementIsAtomicUnderKill)
{
    clearFolder();
    RecoveryRecord a = sampleRecord();
    RecoveryRecord b = sampleRecord();
    // Both versions have to be valid and easy to tell apart. This one is an item further on, and
    // its OTHER field is as long as the reader allows, so a mixture of the two files would match
    // neither byte array.
    b.item = 101;
    b.answers[100] = '2';
    b.person.OTHER = QString(49, u'ø');
    const QByteArray bytesA = encodeRecovery(a);
    const QByteArray bytesB = encodeRecovery(b);
    ASSERT_TRUE(writeRecoveryFile(bytesA));

    // A fixed seed gives the same delays in each execution with the same standard library, though
    // where in a write the kill lands still depends on the machine.
    std::mt19937 random(14);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Starts with version B, as round 0 finds A on disk, and then alternates without end.
            // Only the parent's SIGKILL stops the loop, and since that signal cannot be caught, no
            // clean-up code in the child gets to run.
            for (unsigned i = 0;; ++i)
                writeRecoveryFile(i % 2 ? bytesA : bytesB);
        }
        // Between 200 and 3200 microseconds, so the kills are spread over different points of the
        // write, including the time before the first one has finished.
        usleep(useconds_t(200 + delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end before the file is read makes sure that nobody is writing
        // any more, so the bytes below are what the kill left.
        waitpid(child, &status, 0);
        const QByteArray now = readAll(recoveryFilePath());
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round;
        (now == bytesA ? sawA : sawB)++;
        // The bytes were compared directly above; this goes through the reader as well, which has
        // to find the run although a half-written temporary file may lie beside it.
        RecoveryRecord r;
        ASSERT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::Found);
    }
    EXPECT_GT(sawA + sawB, 0);
    // A temporary file a killed writer left is no recovery file and goes with the next write.
    ASSERT_TRUE(writeRecoveryFile(bytesA));
    EXPECT_EQ(folderEntries(recoveryFolder()), QStringList{QStringLiteral("afbrudt-test.kestrin")});
    clearFolder();
}

// Only a regular file of this account's own at the file's place is taken for a run; anything
// else is set aside, and a pipe there does not hold up the start.
TEST(RecoveryFile, OnlyAPlainFileOfOurOwnIsTakenAndNothingThereBlocks)
{
    // The same sound bytes are used for the plain file, the link's target and the other account's
    // file, so in those cases it is the kind of file or its owner that decides the result, not the
    // content.
    const QByteArray good = encodeRecovery(sampleRecord());
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("plantet.kestrin"));
    writeRaw(outside, good);
    const struct {
        const char* what;
        std::function<void(const QByteArray&)> plant;
        int expected;
    } cases[] = {
        {"a plain file of our own",
         [&](const QByteArray& path) { writeRaw(QFile::decodeName(path), good); },
         int(RecoveryState::Found)},
        {"a named pipe", [](const QByteArray& path) { ::mkfifo(path.constData(), 0600); },
         int(RecoveryState::Damaged)},
        {"a link to a sound file elsewhere",
         [&](const QByteArray& path) {
             ::symlink(QFile::encodeName(outside).constData(), path.constData());
         },
         int(RecoveryState::Damaged)},
        {"a sound file of another account",
         [&](const QByteArray& path) {
             writeRaw(QFile::decodeName(path), good);
             // Giving a file away needs root's rights, so the suite has to run with them for this
             // case. Root can read the file whatever its bits say, which means the refusal must
             // rest on a look at the owner and not on a failed open.
             ASSERT_EQ(::chown(path.constData(), kOtherAccount, kOtherAccount), 0);
         },
         int(RecoveryState::Damaged)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFolder();
        ASSERT_TRUE(QDir().mkpath(recoveryFolder()));
        c.plant(QFile::encodeName(recoveryFilePath()));
        QString aside;
        // Opening a named pipe for reading normally waits for a writer that never comes here. The
        // read therefore runs in the child process, while the renaming it does is on disk and
        // visible to the checks below.
        const int state = stateReadAside(&aside);
        ASSERT_NE(state, -1) << "reading the file blocked";
        EXPECT_EQ(state, c.expected);
        if (c.expected == int(RecoveryState::Damaged)) {
            EXPECT_EQ(aside, recoveryFilePath() + QStringLiteral(".beskadiget"));
            // exists() follows links and is false for one whose target is gone, so the isSymLink()
            // check is needed to show that no link of any sort is left at the file's place.
            EXPECT_FALSE(QFileInfo::exists(recoveryFilePath()) ||
                         QFileInfo(recoveryFilePath()).isSymLink());
            // The next run has its file again.
            EXPECT_TRUE(writeRecoveryFile(good));
        }
    }
    EXPECT_EQ(readAll(outside), good) << "a link's target is left as it is";
    clearFolder();
}

// A folder that is not this account's own is neither written nor read, and its access is
// left as it is, also through a link.
TEST(RecoveryFile, AFolderNotOurOwnIsRefusedAndLeftAsItIs)
{
    const QByteArray good = encodeRecovery(sampleRecord());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("andres"));
    const struct {
        const char* what;
        bool link;
        uid_t owner;
    } cases[] = {
        {"a link to a folder of our own elsewhere", true, ::geteuid()},
        {"a link to another account's folder", true, kOtherAccount},
        {"another account's folder", false, kOtherAccount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFolder();
        // clearFolder() removes only the link, so the folder of the case before, which may belong
        // to the other account by now, has to be cleared separately.
        QDir(target).removeRecursively();
        // Makes the parent folder only. The recovery folder's own name has to stay free in the
        // link cases, or symlink() would fail.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(recoveryFolder()).path()));
        const QString folder = c.link ? target : recoveryFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        writeRaw(QDir(folder).filePath(QStringLiteral("afbrudt-test.kestrin")), good);
        const QByteArray path = QFile::encodeName(folder);
        // 0755 is a mode that a write into a folder of our own would tighten to 0700, as the
        // round-trip test shows. Finding it unchanged afterwards proves that the refused write did
        // not touch the access bits, even through the link.
        ASSERT_EQ(::chmod(path.constData(), 0755), 0);
        ASSERT_EQ(::chown(path.constData(), c.owner, c.owner), 0);
        if (c.link) {
            ASSERT_EQ(::symlink(path.constData(), QFile::encodeName(recoveryFolder()).constData()),
                      0);
        }

        // An empty record encodes to other bytes than the sample, so a write that got through
        // would show up when the file is compared with the sample below.
        EXPECT_FALSE(writeRecoveryFile(encodeRecovery(RecoveryRecord())));
        RecoveryRecord r;
        // None, not Damaged: the sound file inside is neither offered as a run nor set aside,
        // since renaming it would change a folder that is not ours.
        EXPECT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::None);
        EXPECT_EQ(accessBits(folder), 0755);
        EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("afbrudt-test.kestrin"))), good);
        EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("afbrudt-test.kestrin")});
        InterruptedRun run;
        EXPECT_EQ(DoFindInterruptedRun(&run), 0);
    }
    clearFolder();
}

// The temporary copy has a name of its own for every write: a link planted at a name that
// could be guessed does not switch the file off.
TEST(RecoveryFile, APlantedLinkDoesNotStopTheWrites)
{
    clearFolder();
    ASSERT_TRUE(QDir().mkpath(recoveryFolder()));
    QTemporaryDir elsewhere;
    const QString trap = elsewhere.filePath(QStringLiteral("fælde"));
    // The links point to a file that does not exist. A writer using one of these names would
    // either create that file through the link, which the check on it below shows, or be refused
    // and return false. Three writes in a row also show that one write does not use up the name
    // the next one needs.
    for (const QString& name :
         {recoveryFilePath() + QStringLiteral(".tmp"), recoveryFilePath() + QStringLiteral(".ny"),
          recoveryFilePath() + QStringLiteral("~")})
        ASSERT_EQ(
            ::symlink(QFile::encodeName(trap).constData(), QFile::encodeName(name).constData()), 0);
    const QByteArray good = encodeRecovery(sampleRecord());
    for (int write = 0; write < 3; ++write)
        ASSERT_TRUE(writeRecoveryFile(good)) << "write " << write;
    EXPECT_EQ(readAll(recoveryFilePath()), good);
    EXPECT_FALSE(QFileInfo::exists(trap)) << "nothing is written through a link";
    EXPECT_EQ(accessBits(recoveryFilePath()), 0600);
    clearFolder();
}

// Adds nothing to RunWindowTest but a suite name of its own, so that the instantiation at the end
// of the file can run these tests on both engines. The recovery folder does not belong to the
// database, which is why each test clears it itself.
class RecoveryRun : public RunWindowTest {};

// Every answer on screen reaches the file; the file goes with completion.
TEST_P(RecoveryRun, AnOnScreenRunKeepsItsAnswersUntilItIsStored)
{
    openDatabase(QStringLiteral("Gemt undervejs"));
    if (!db)
        return;
    clearFolder();
    QByteArray expected(kAnswerLength, '9');
    // Gathers the comparison for all items in one flag, so a fault in the format gives one failure
    // after the run instead of one for each of the 174 items.
    bool sawEveryAnswer = true;
    const int result = runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            EXPECT_FALSE(QFile::exists(recoveryFilePath())) << "nothing before the items";
            toFirstItem(w);
            TestRunState& rs = w->run();
            while (rs.windowMode == ModeItems) {
                const int item = rs.currentItem;
                const Qt::Key key = item % 4 ? Qt::Key_1 : Qt::Key_2;
                expected[item] = item % 4 ? '1' : '2';
                // Only the last answer raises the completion question, and the box opens while the
                // key is being handled, so its reply has to be ready before the press.
                if (item == 175)
                    setNextAnswer(tessutil::IdOk);
                press(w, key);
                // After item 175 the run is stored and its file removed, so there is nothing left
                // to read back.
                if (item == 175)
                    break;
                RecoveryRecord r;
                // The file has to be up to date directly after each key. After item 4, for
                // example, the answers start 91112, the item to show next is 5 and the highest
                // answered one is 4.
                if (readRecoveryFile(&r, nullptr) != RecoveryState::Found ||
                    r.answers != expected || r.item != item + 1 || r.highestItem != item)
                    sawEveryAnswer = false;
                EXPECT_EQ(r.person.NAME, QStringLiteral("Gemt undervejs"));
            }
            EXPECT_EQ(rs.windowMode, ModeFinish);
            EXPECT_FALSE(QFile::exists(recoveryFilePath())) << "stored: the file is gone";
            ModalDriver login(QStringLiteral("loginDialog"),
                              loginAnswer(QStringLiteral("kode123")));
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sawEveryAnswer);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(expected));
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));
}

// A paper form left with "Tilbage" ends the run: its file goes too.
TEST_P(RecoveryRun, APaperFormKeepsItsCursorAndLeavingRemovesTheFile)
{
    openDatabase(QStringLiteral("Papir"));
    if (!db)
        return;
    clearFolder();
    runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            // Each key fills the item under the cursor and moves on, Space leaving it unanswered:
            // 1, 2, Space, 2 give items 1 to 4 the values 1, 2, 9, 2. With slot 0 in front and
            // item 5 untouched that reads 912929, and the cursor stands at 5.
            press(w, Qt::Key_1);
            press(w, Qt::Key_2);
            press(w, Qt::Key_Space);
            press(w, Qt::Key_2);
            RecoveryRecord r;
            ASSERT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::Found);
            EXPECT_EQ(r.runType, 2);
            EXPECT_EQ(r.item, 5) << "the cursor";
            EXPECT_EQ(r.answers.left(6), QByteArray("912929"));
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));
}

// A paper form whose store fails at completion (the answer table gone, or the audit trail
// full so that the run's RUN_STORED row cannot be written): the result page still follows,
// nothing of the run is in the database, and the file keeps the answers and the cursor after
// the window has closed.
TEST_P(RecoveryRun, APaperFormThatCannotBeStoredIsKept)
{
    openDatabase(QStringLiteral("Ikke gemt"));
    if (!db)
        return;
    // Each cause has a way back, because both use the same database one after the other. The
    // answer table is renamed rather than dropped so that it can return with its structure, and
    // the second cause starts from an empty database only because the first stored nothing.
    const struct {
        const char* name;
        std::function<bool()> fail, mend;
    } causes[] = {
        {"the answer table gone",
         [&] { return db->exec(QStringLiteral("ALTER TABLE PASECDATA RENAME TO PASECDATA_GEMT")); },
         [&] {
             return db->exec(QStringLiteral("ALTER TABLE PASECDATA_GEMT RENAME TO PASECDATA"));
         }},
        {"the audit trail full", [&] { return setAuditTableFull(*db, true); },
         [&] { return setAuditTableFull(*db, false); }},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        clearFolder();
        runEntry(
            2, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                // The failure comes by the time the form is complete.
                ASSERT_TRUE(cause.fail());
                press(w, Qt::Key_1);
                press(w, Qt::Key_2);
                press(w, Qt::Key_Space);
                setNextAnswer(tessutil::IdOk);
                press(w, Qt::Key_Return);
                EXPECT_EQ(w->run().windowMode, ModeResult);
                press(w, Qt::Key_Escape);
            },
            &opened);
        ASSERT_TRUE(opened);
        const auto messages = takeMessages();
        ASSERT_GE(messages.size(), 3) << "the question, the driver's text and the note";
        EXPECT_TRUE(messages.back().text.startsWith(
            QStringLiteral("Testen kunne ikke gemmes i databasen. Svarene er bevaret")));
        // The table has to be back before the counts, since a query on a missing PASECDATA would
        // fail instead of returning 0.
        ASSERT_TRUE(cause.mend());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"0");
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA")), u"0");
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AUDITLOG")), u"0");
        RecoveryRecord r;
        ASSERT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::Found);
        EXPECT_EQ(r.runType, 2);
        // Three keys have moved the cursor from 1 to 4, and neither Return nor leaving the result
        // page changes that. A continued run would open at this item.
        EXPECT_EQ(r.item, 4) << "the cursor";
        EXPECT_EQ(r.answers.left(5), QByteArray("91299"));
    }
    clearFolder();
}

// Continuing: the window opens at the item where the run stopped with the answers in place.
TEST_P(RecoveryRun, AContinuedRunStartsWhereItStoppedAndStoresEverything)
{
    openDatabase(QStringLiteral("unused"));
    if (!db)
        return;
    clearFolder();
    RecoveryRecord r = sampleRecord();
    // Moves the sample on to item 170 with 100 to 169 answered '2'. Item 50 is then set back to
    // unanswered: the run must open at the recorded item, not at the first gap, and the gap must
    // be stored as '9'.
    r.item = 170;
    r.highestItem = 169;
    for (int i = 100; i < 170; ++i)
        r.answers[i] = '2';
    r.answers[50] = '9'; // skipped earlier
    ASSERT_TRUE(writeRecoveryFile(encodeRecovery(r)));
    QByteArray expected = r.answers;
    int firstItem = 0;
    const int result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            EXPECT_EQ(rs.windowMode, ModeItems);
            firstItem = rs.currentItem;
            EXPECT_EQ(rs.answers, r.answers);
            // The six items that are left. Their answers go on top of the restored ones, so the
            // stored string proves that both parts of the run ended up in one row.
            for (int item = 170; item <= 175; ++item) {
                expected[item] = '1';
                if (item == 175)
                    setNextAnswer(tessutil::IdOk);
                press(w, Qt::Key_1);
            }
            EXPECT_EQ(rs.windowMode, ModeFinish);
            EXPECT_FALSE(QFile::exists(recoveryFilePath()));
            ModalDriver login(QStringLiteral("loginDialog"),
                              loginAnswer(QStringLiteral("kode123")));
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(firstItem, 170);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(expected));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT QUESTIONNUMBER FROM PASECDATA")),
              QStringLiteral("175"));
    // The name comes from the recovery record, not from the one given to openDatabase(), which a
    // continued run has no use for.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA")), r.person.NAME);
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));

    // Nothing left to continue: no window.
    EXPECT_EQ(DoResumeVelq_q(&parent, db->env(), db->dbc()), 0);
}

// A run on screen interrupted at item 100, its file as the window left it: continued, it
// stores the times of the items answered before the interruption with those after it, the
// clock going on from them. Each part of the run has a clock the test moves.
TEST_P(RecoveryRun, AContinuedRunKeepsTheTimesFromBeforeItsInterruption)
{
    openDatabase(QStringLiteral("Med tider"));
    if (!db)
        return;
    clearFolder();
    ResponseTimes expected;
    QByteArray kept;
    qint64 now = 0;
    runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            // Set before the first item is shown, so item 1 is already measured on the test's
            // clock and all times in this part can be given exactly.
            w->setClock([&now] { return now; });
            toFirstItem(w);
            for (int item = 1; item < 100; ++item) {
                ASSERT_EQ(rs.currentItem, item);
                // The clock moves while the item is on screen: 307 ms for item 1, 314 for item 2,
                // 993 for item 99. A different time for each item would expose times stored under
                // the wrong one.
                now += 300 + 7 * item;
                press(w, Qt::Key_1);
                expected.items[size_t(item)] = {300 + 7 * item, 0};
            }
            // Item 99 changed after 650 ms on it, item 100 shown and not answered.
            press(w, Qt::Key_Escape);
            now += 650;
            press(w, Qt::Key_2);
            // The second visit replaces the 993 ms of the first instead of adding to it, and
            // counts as one change.
            expected.items[99] = {650, 1};
            ASSERT_EQ(rs.currentItem, 100);
            // Taken while the window is still open, at the point where an interruption would
            // strike. The bytes are written back further down, so the continued run starts from
            // this state whatever the end of the first window did to the file.
            kept = readAll(recoveryFilePath());
        },
        &opened);
    ASSERT_TRUE(opened);
    takeMessages();
    RecoveryRecord r;
    ASSERT_TRUE(decodeRecovery(kept, &r));
    EXPECT_EQ(r.item, 100);
    EXPECT_TRUE(r.times == expected) << "the window keeps the times in the file";

    ASSERT_TRUE(writeRecoveryFile(kept));
    // The clock starts from 0 again, as it may after a restart. The times must therefore come from
    // differences within each part of the run, never from readings taken across the interruption.
    now = 0;
    ItemTime resumedAt;
    const int result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            ASSERT_EQ(rs.currentItem, 100);
            // Item 100 was shown on the window's own clock, before this one was set.
            w->setClock([&now] { return now; });
            for (int item = 100; item <= 175; ++item) {
                ASSERT_EQ(rs.currentItem, item);
                now += 200 + item;
                if (item == 175)
                    setNextAnswer(tessutil::IdOk);
                press(w, Qt::Key_2);
                if (item == 100) {
                    RecoveryRecord during;
                    ASSERT_EQ(readRecoveryFile(&during, nullptr), RecoveryState::Found);
                    // Item 100 began on another clock, so its exact time cannot be worked out in
                    // advance. It is read from the file and taken as expected, and the test checks
                    // its limits at the end.
                    resumedAt = during.times.items[100];
                    expected.items[100] = resumedAt;
                    EXPECT_TRUE(during.times == expected) << "the earlier times stay in the file";
                } else {
                    expected.items[size_t(item)] = {200 + item, 0};
                }
            }
            ASSERT_EQ(rs.windowMode, ModeFinish);
            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QStringLiteral("kode123")));
        },
        &opened);
    EXPECT_EQ(result, 1);
    // The test's clock stood at 200 + 100 = 300 when item 100 was answered, so no more than that
    // may be counted. The time must exist and the change count be 0, because the item had not been
    // answered before the interruption.
    EXPECT_TRUE(resumedAt.timed() && resumedAt.milliseconds <= 300 && resumedAt.changes == 0)
        << resumedAt.milliseconds << " ms, " << resumedAt.changes << " changes";
    const int id = db->scalar(QStringLiteral("SELECT ID FROM PERSONALDATA")).toInt();
    ResponseTimes stored;
    db::Diagnostic diagnostic;
    ASSERT_TRUE(
        db::readResponseTimes(db->env(), db->dbc(), id, kFirstTestNumber, &stored, &diagnostic));
    // All items are timed: 1 to 99 from before the interruption and 100 to 175 from after it. The
    // loop below then compares each with its own expected time, naming the item where they differ.
    EXPECT_EQ(stored.count(), 175);
    for (int item = 1; item <= kItemCount; ++item) {
        const ItemTime& want = expected.items[size_t(item)];
        const ItemTime& got = stored.items[size_t(item)];
        EXPECT_TRUE(got == want) << "item " << item << ": " << got.milliseconds << " ms, "
                                 << got.changes << " changes; want " << want.milliseconds << " ms, "
                                 << want.changes;
    }
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));
}

// For a paper form the record's item is the cursor, which the window shows as paperCursor. The
// sample answers only items 1 to 99, so the form is completed with gaps: Return asks, OK accepts,
// and items 100 to 175 are stored as '9'.
TEST_P(RecoveryRun, AContinuedPaperFormHasItsCursorWhereItWas)
{
    openDatabase(QStringLiteral("unused"));
    if (!db)
        return;
    clearFolder();
    RecoveryRecord r = sampleRecord();
    r.runType = 2;
    r.item = 42;
    r.highestItem = 0;
    ASSERT_TRUE(writeRecoveryFile(encodeRecovery(r)));
    QByteArray expected = r.answers;
    const int result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            EXPECT_EQ(rs.windowMode, ModePaperForm);
            EXPECT_EQ(rs.paperCursor, 42);
            press(w, Qt::Key_2);
            expected[42] = '2';
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.windowMode, ModeResult);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(expected));
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));
}

// A run whose answers cannot be kept in the recovery file goes on, and afterwards the test
// leader is told once, on the window the run was started from, that a crash would have
// lost it.
TEST_P(RecoveryRun, ARunWithoutItsFileSaysSoOnceAfterwards)
{
    openDatabase(QStringLiteral("Uden fil"));
    if (!db)
        return;
    clearFolder();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(recoveryFolder()).path()));
    // The folder's name becomes a link to a temporary folder. As the writer refuses a linked
    // folder, each save in this run fails while the rest of the program works as usual.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(recoveryFolder()).constData()),
              0);
    runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_1, Qt::Key_Space, Qt::Key_2})
                press(w, key);
            // Five answers means several failed saves, yet no box appears during the run and
            // exactly one follows it, so the failure is remembered and not reported each time.
            EXPECT_EQ(w->run().answers.left(6), QByteArray("912192"));
            EXPECT_TRUE(takeMessages().isEmpty()) << "nothing interrupts the run";
            press(w, Qt::Key_Escape);
        },
        &opened);
    ASSERT_TRUE(opened);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("KESTRIN kunne ikke gemme testens svar undervejs i filen %1. Var "
                             "programmet stoppet under testen, var svarene gået tabt. Bed den "
                             "systemansvarlige se på mappen, før næste test.")
                  .arg(recoveryFilePath()));
    // The box belongs to the window that started the run, since the run window is closed by then.
    EXPECT_EQ(messages[0].owner, QStringLiteral("mainWindow"));
    EXPECT_EQ(messages[0].style, tessutil::MsgIconWarning);
    EXPECT_EQ(folderEntries(elsewhere.path()), QStringList()) << "nothing written through the link";

    // A run whose file could be written says nothing of it.
    clearFolder();
    runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            press(w, Qt::Key_1);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_TRUE(takeMessages().isEmpty());
    clearFolder();
}

// A form keyed twice, stopped in its second keying after a confirmation the test leader
// cancelled: the file as a crash then leaves it keeps both keyings, and the run continues in
// the second keying, as double entry even with the setting switched off meanwhile, through
// the differences to the store.
TEST_P(RecoveryRun, AFormKeyedTwiceContinuesInItsSecondKeying)
{
    openDatabase(QStringLiteral("To gange"));
    if (!db)
        return;
    clearFolder();
    QByteArray first(kAnswerLength, '9');
    // Every fifth item is '2' and the rest '1'. The second keying differs in two places only: item
    // 3 goes from '1' to '2', and item 150 from '2' to unanswered, so an omission has to count as
    // a difference like any other.
    for (int item = 1; item <= kItemCount; ++item)
        first[item] = item % 5 ? '1' : '2';
    QByteArray second = first;
    second[3] = '2';
    second[150] = '9';
    QByteArray left; // the file as the run left it
    {
        // The enclosing braces end this object's life before the resumed run, so only the first
        // run takes place under it.
        DoubleEntrySetting twice(true);
        runEntry(
            2, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                keyPaperForm(w, first, 1, kItemCount);
                setNextAnswer(tessutil::IdOk);
                press(w, Qt::Key_Return);
                keyPaperForm(w, second, 1, 60);
                // Cancelling must leave the form in its second keying with the cursor at 61,
                // directly after the 60 items keyed so far. The earlier OK after the complete
                // first keying is what started this stage.
                setNextAnswer(tessutil::IdCancel);
                press(w, Qt::Key_Return);
                RecoveryRecord r;
                ASSERT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::Found);
                EXPECT_EQ(r.keying.stage, KeyingSecond);
                EXPECT_EQ(r.keying.first, first);
                EXPECT_EQ(r.answers.left(61), second.left(61));
                EXPECT_EQ(r.item, 61);
                // Has to be read before Esc, which ends the run and removes the file. The bytes
                // are put back afterwards to stand for a run that never got to its end.
                left = readAll(recoveryFilePath());
                press(w, Qt::Key_Escape);
            },
            &opened);
    }
    ASSERT_TRUE(opened);
    EXPECT_FALSE(QFile::exists(recoveryFilePath())) << "Esc ends the run";
    EXPECT_EQ(takeMessages().size(), 2u);
    ASSERT_FALSE(left.isEmpty());
    writeRaw(recoveryFilePath(), left); // as the crash would have left it

    InterruptedRun found;
    ASSERT_EQ(DoFindInterruptedRun(&found), 1);
    EXPECT_EQ(found.runType, 2);
    EXPECT_EQ(found.item, 61);

    // The stage has to come from the recovery record. If the resumed run asked the setting
    // instead, the form would continue as keyed once and the first keying would be lost.
    DoubleEntrySetting off(false);
    // The result expected after settling: item 3 keeps the '1' of the first keying and item 150
    // becomes unanswered, as in the second. All other items agree in both keyings.
    QByteArray settled = first;
    settled[150] = '9';
    const int result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            EXPECT_EQ(rs.keying.stage, KeyingSecond);
            EXPECT_EQ(rs.paperCursor, 61);
            keyPaperForm(w, second, 61, kItemCount);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.keying.stage, KeyingSettling);
            // Keying the remaining items 61 to 175 brings in the gap at 150, while the difference
            // at 3 was made before the interruption. Finding both shows that the first keying came
            // through the file complete.
            EXPECT_EQ(differingItems(rs.keying), (QList<int>{3, 150}));
            RecoveryRecord r;
            ASSERT_EQ(readRecoveryFile(&r, nullptr), RecoveryState::Found);
            EXPECT_EQ(r.keying, rs.keying) << "the differences are kept too";
            // Settling visits only the items that differ, so two keys are enough: the cursor goes
            // from 3 straight to 150.
            press(w, Qt::Key_1);     // 3 as first keyed
            press(w, Qt::Key_Space); // 150 to unanswered
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.windowMode, ModeResult);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(settled));
    EXPECT_FALSE(QFile::exists(recoveryFilePath()));
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 3u) << "877, the differences, 877";
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("ved 2 items: 3, 150.")));
}

// Stopped while the differences were settled, at all 175 items: the run continues with the
// settled ones kept and the cursor where it was; a form keyed once continues keyed once with
// the setting switched on meanwhile.
TEST_P(RecoveryRun, SettlingContinuesWhereItStoppedAndAFormKeyedOnceStaysSo)
{
    openDatabase(QStringLiteral("unused"));
    if (!db)
        return;
    clearFolder();
    RecoveryRecord r = sampleRecord();
    r.runType = 2;
    r.highestItem = 0;
    DoubleKeying& k = r.keying;
    k.stage = KeyingSettling;
    // The two keyings disagree at all 175 items. Slot 0 belongs to no item and is made equal in
    // both, so that it cannot count as a difference.
    k.first = QByteArray(kAnswerLength, '1');
    k.second = QByteArray(kAnswerLength, '2');
    k.first[0] = k.second[0] = '9';
    // One flag for each item, '1' once it is settled. Items 1 to 99 are marked, with odd ones
    // settled to '1' and even ones to '2'; a mix of both keyings shows whether the chosen answers
    // survive rather than one keying being taken over whole.
    k.settled = QByteArray(kAnswerLength, '0');
    r.answers = QByteArray(kAnswerLength, '9');
    for (int item = 1; item < 100; ++item) {
        k.settled[item] = '1';
        r.answers[item] = item % 2 ? '1' : '2';
    }
    r.item = 100;
    ASSERT_TRUE(writeRecoveryFile(encodeRecovery(r)));
    QByteArray expected = r.answers;
    for (int item = 100; item <= kItemCount; ++item)
        expected[item] = '2';
    DoubleEntrySetting off(false);
    int result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            EXPECT_EQ(rs.keying, r.keying);
            EXPECT_EQ(rs.paperCursor, 100);
            // The 76 unsettled items, one key each. The cursor has to begin at 100 and move one
            // item at a time, or these presses would overwrite answers settled earlier.
            for (int item = 100; item <= kItemCount; ++item)
                press(w, Qt::Key_2);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.windowMode, ModeResult);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(expected));
    // Empties the list so that the count at the end covers the second run alone.
    takeMessages();

    // Keyed once it began, keyed once it ends.
    RecoveryRecord once = sampleRecord();
    once.runType = 2;
    once.person.NAME = QStringLiteral("En gang");
    // The cursor is on the last item and no keying data is set, so the record stands for a form
    // keyed once. One Return then completes it, and the single message is its confirmation; a
    // second keying would have been asked for first if the setting had counted.
    once.item = 175;
    ASSERT_TRUE(writeRecoveryFile(encodeRecovery(once)));
    DoubleEntrySetting on(true);
    result = resumeEntry(
        *db, &parent,
        [&](TestRunWindow* w) {
            EXPECT_EQ(w->run().keying.stage, KeyingOnce);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(w->run().windowMode, ModeResult);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 1);
    // Two persons: the settled form from above and this one, both stored in the same database.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"2");
    EXPECT_EQ(takeMessages().size(), 1u);
    clearFolder();
}

// Runs each RecoveryRun test once for each engine. The RecoveryFile tests are plain TESTs without
// a database and run only once.
INSTANTIATE_TEST_SUITE_P(Engines, RecoveryRun,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);
