// The files written for the user at a path the user names: what stands at the path decides
// whether it is replaced whole, written straight through or refused; temporary files are
// private, held while they are built, and gone after every failure; the ones a dead process
// left are removed by the next writer beside them.
#include "outputfile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using tessutil::OutputFile;

namespace {

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t typeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

} // namespace

TEST(OutputFile, WhatStandsAtThePathDecidesHowItIsWritten)
{
    const bool root = ::geteuid() == 0;
    enum Kind {
        New,
        Regular,
        LinkToFile,
        Device,
        Pipe,
        Folder,
        LinkToNothing,
        NoFolder,
        UpFromNoFolder
    };
    const struct {
        Kind kind;
        const char* name;
        bool written;      // the new bytes reach the target
        const char* says;  // a refusal's reason contains this, the path named before it
        QStringList after; // the folder's entries afterwards
    } cases[] = {
        {New, "new", true, "", {"t"}},
        {Regular, "regular", true, "", {"t"}},
        {LinkToFile, "link to a file", true, "", {"real", "t"}},
        {Device, "character device", true, "", {"t"}},
        {Pipe, "named pipe", true, "", {"t"}},
        {Folder, "folder", false, "det er en mappe", {"t"}},
        {LinkToNothing, "link to nothing", false, "symbolsk henvisning til", {"t"}},
        {NoFolder, "missing folder", false, "mappen ", {}},
        // "none/../t" names nothing while "none" is missing; the file "t" beside it stays.
        {UpFromNoFolder, "up from a missing folder", false, "mappen ", {"t"}},
    };
    const QByteArray content("ny fil\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.kind == Device) && !root)
            continue; // making a device node needs root
        QTemporaryDir dir;
        const QString target = c.kind == NoFolder ? dir.filePath(QStringLiteral("none/t"))
                               : c.kind == UpFromNoFolder
                                   ? dir.filePath(QStringLiteral("none/../t"))
                                   : dir.filePath(QStringLiteral("t"));
        const QByteArray path = QFile::encodeName(target);
        switch (c.kind) {
        case Regular:
            writeFile(target, "gammel fil");
            break;
        case UpFromNoFolder:
            writeFile(dir.filePath(QStringLiteral("t")), "gammel fil");
            break;
        case LinkToFile:
            writeFile(dir.filePath(QStringLiteral("real")), "gammel fil");
            ASSERT_EQ(::symlink("real", path.constData()), 0);
            break;
        case Device:
            ASSERT_EQ(::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
            break;
        case Pipe:
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(target));
            break;
        case LinkToNothing:
            ASSERT_EQ(::symlink("nowhere", path.constData()), 0);
            break;
        default:
            break;
        }
        const mode_t typeBefore = typeOf(target);
        QByteArray piped;
        std::thread reader;
        if (c.kind == Pipe)
            reader = std::thread([&piped, &target] { piped = fileBytes(target); });

        OutputFile file(target);
        const bool opened = file.open();
        bool committed = false;
        if (opened) {
            EXPECT_EQ(file.isStream(), c.kind == Device || c.kind == Pipe);
            EXPECT_EQ(file.device()->write(content), content.size());
            committed = file.commit();
        }
        if (reader.joinable())
            reader.join();
        EXPECT_EQ(opened && committed, c.written) << file.errorString().toStdString();
        if (!c.written) {
            EXPECT_TRUE(
                file.errorString().startsWith(target + QStringLiteral(" kan ikke skrives: ")))
                << file.errorString().toStdString();
            EXPECT_TRUE(file.reason().contains(QString::fromUtf8(c.says)))
                << file.reason().toStdString();
        }
        EXPECT_EQ(folderEntries(dir.path()), c.after);
        switch (c.kind) {
        case New:
        case Regular:
            EXPECT_EQ(typeOf(target), mode_t(S_IFREG));
            EXPECT_EQ(fileBytes(target), content);
            break;
        case LinkToFile:
            EXPECT_EQ(typeOf(target), mode_t(S_IFLNK));
            EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("real"))), content);
            break;
        case UpFromNoFolder:
            EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("t"))), QByteArray("gammel fil"));
            break;
        case Pipe:
            EXPECT_EQ(piped, content);
            [[fallthrough]];
        default:
            // Never replaced, never followed to something new.
            EXPECT_EQ(typeOf(target), typeBefore);
        }
    }
}

TEST(OutputFile, StandardOutputForTheDashOnlyWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OutputFile asFile(QStringLiteral("-"));
    ASSERT_TRUE(asFile.open());
    EXPECT_FALSE(asFile.isStream());
    asFile.device()->write("x");
    EXPECT_TRUE(asFile.commit());
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("-"))), QByteArray("x"));

    OutputFile asStream(QStringLiteral("-"), true);
    ASSERT_TRUE(asStream.open());
    EXPECT_TRUE(asStream.isStream());
    EXPECT_TRUE(asStream.commit());
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
}

// A temporary file is owner-only whatever the umask and held while it is built; what a dead
// builder left beside the target (the file and its journals) goes, a live builder's stays.
TEST(OutputFile, TemporaryFilesArePrivateHeldAndCleanedUp)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("t.mdb"));
    const QStringList abandoned{QStringLiteral(".t.mdb.abc123"),
                                QStringLiteral(".t.mdb.abc123-journal"),
                                QStringLiteral(".t.mdb.ZZ9zz9-journal")};
    const QStringList others{QStringLiteral(".t.mdb.abc12"), QStringLiteral(".u.mdb.abc123"),
                             QStringLiteral("t.mdb.abc123")};
    for (const QString& name : abandoned + others)
        writeFile(dir.filePath(name), "x");
    // A builder that is alive holds its file.
    const QString live = dir.filePath(QStringLiteral(".t.mdb.live99"));
    writeFile(live, "x");
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const mode_t saved = ::umask(0);
    OutputFile file(target);
    const bool opened = file.open();
    ::umask(saved);
    ASSERT_TRUE(opened) << file.errorString().toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file.temporaryPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(QFileInfo(file.temporaryPath()).fileName().startsWith(QStringLiteral(".t.mdb.")));

    // A second writer beside the same target leaves the first one's file alone.
    {
        OutputFile second(target);
        ASSERT_TRUE(second.open());
        EXPECT_TRUE(QFile::exists(file.temporaryPath()));
    }
    QStringList expected = others + QStringList{QFileInfo(live).fileName(),
                                                QFileInfo(file.temporaryPath()).fileName()};
    expected.sort();
    EXPECT_EQ(folderEntries(dir.path()), expected);

    // Given up: the file and a journal made beside it go.
    writeFile(file.temporaryPath() + QStringLiteral("-journal"), "j");
    file.cancel();
    ::close(held);
    expected = others + QStringList{QFileInfo(live).fileName()};
    expected.sort();
    EXPECT_EQ(folderEntries(dir.path()), expected);
}

// A write that fails (here past the file size limit) fails the commit, wherever in the file it
// happens, with the system's reason; the earlier file stays and nothing else is left.
TEST(OutputFile, AFailedWriteKeepsTheEarlierFile)
{
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit = {}, old = {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const struct {
        const char* name;
        qsizetype size;
    } cases[] = {
        {"only the last bytes fail", 5000},
        {"a write in the middle fails", 400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.pdf"));
        writeFile(target, "tidligere rapport");
        limit = old;
        limit.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        OutputFile file(target);
        bool committed = true;
        if (file.open()) {
            for (qsizetype written = 0; written < c.size; written += 100)
                file.device()->write(QByteArray(100, 'x'));
            committed = file.commit();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.reason(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(fileBytes(target), QByteArray("tidligere rapport"));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("report.pdf")});
    }
    ::sigaction(SIGXFSZ, &saved, nullptr);
}
