#pragma once
// A file written for the user (a report, an export, a backup copy) at a path the user names.
//
// A regular file, or a name that does not exist yet, is built under a temporary name beside
// it (".NAME.XXXXXX", owner-only from the first byte) and takes the name only when every
// write, the flush to the disk and the close succeeded; until then any earlier file of that
// name stands. The builder holds an exclusive lock on its temporary file while it lives, so a
// temporary file that nobody holds was left by a process that died: opening removes those of
// the same name beside the target, with their database journals. Any other existing target (a
// character device, a named pipe, a socket) is written straight through; a folder, a symbolic
// link to nothing and a missing folder are refused with the path named.

#include "privateaccess.h"
#include "tessutil_export.h"

#include <QFile>
#include <QString>
#include <memory>
#include <sys/stat.h>

namespace tessutil {

// Removes the temporary files `prefix` + six characters in `folder` that no process holds,
// with their journals, and journals left without their file.
TESSUTIL_EXPORT void removeAbandoned(const QString& folder, const QString& prefix);
// Holds an open temporary file for as long as the process keeps it open (an exclusive lock
// that ends with the process), so removeAbandoned leaves it alone.
TESSUTIL_EXPORT void holdWhileBuilding(int fd);

class TESSUTIL_EXPORT OutputFile {
  public:
    // `standardOutputDash`: the target "-" means this process's standard output.
    explicit OutputFile(const QString& target, bool standardOutputDash = false);
    ~OutputFile(); // cancels what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A target that is written straight through gets the whole file only after it was built
    // in a temporary file in `folder` (for a copy that another program writes by name, and
    // that is checked before any of it is passed on).
    void stageStreamsIn(const QString& folder) { m_stagingFolder = folder; }
    // The access the file is built with (before open()): the owner's alone unless the
    // installation shares its files with a group, which may then read it.
    void setAccess(const PrivateAccess& access) { m_access = access; }

    // Prepares the target; false with errorString() when it is refused or cannot be written.
    bool open();
    // The device to write the file to (open after open()).
    QIODevice* device();
    // The temporary file being built, for a writer that opens it by name (an empty file until
    // written); empty when the target is written straight through.
    QString temporaryPath() const { return m_temporary; }
    // Whether the target is written straight through (a device, a pipe, standard output).
    bool isStream() const { return m_streamFd >= 0; }

    // Finishes the file: every buffered byte written, the file flushed to the disk and closed,
    // then moved to the target's name (or passed on to the stream). False with errorString();
    // the temporary file is then gone and the target untouched.
    bool commit();
    // The first half of commit(): every buffered byte written and the file flushed to the
    // disk, the target untouched. False with errorString(), the temporary file then gone; after
    // it commit() only gives the file its name (or passes it on to the stream).
    bool prepare();
    // Gives up: the temporary file and its journal are removed.
    void cancel();
    // Gives up for a reason of the caller's (a copy that failed its check): as cancel(), and
    // errorString() names the target with the reason. Returns false.
    bool fail(const QString& reason);

    // "PATH kan ikke skrives: REASON", the reason the system's or the refusal's.
    QString errorString() const;
    // The reason alone.
    QString reason() const { return m_reason; }

  private:
    class Device;
    bool failErrno(int error);
    bool createTemporary(const QString& folder, const QString& name);
    void removeTemporary();
    // open() of a target that exists (lstat's `st`), of one that does not, and of the regular
    // file `name` in `folder` that the temporary file is to replace.
    bool openExisting(const QByteArray& path, struct stat st);
    bool openMissing();
    bool openReplacing(const QString& folder, const QString& name);
    // commit(): the file's lock held through a second descriptor (m_fd) while the first is
    // closed; the checked copy written to the stream whole; the stream closed.
    bool holdThroughSecondDescriptor();
    bool copyToStream();
    bool closeStream();

    QString m_target;
    bool m_dash = false;
    QString m_stagingFolder;
    PrivateAccess m_access;
    QString m_final; // the regular file that the temporary file replaces
    QString m_temporary;
    int m_fd = -1;       // the temporary file, or the stream when written straight through
    int m_streamFd = -1; // the stream target
    std::unique_ptr<Device> m_device;
    QString m_reason;
    bool m_prepared = false;
};

// Commits two files that belong together (an export and its codebook) so that neither takes
// its name unless both were written whole and flushed to the disk: both are prepared, then both
// committed; when either fails both are cancelled and false is returned (errorString() of the
// one that failed says why). Only a failing rename of the second, once the first has its name,
// leaves the first alone in place.
TESSUTIL_EXPORT bool commitTogether(OutputFile& first, OutputFile& second);

} // namespace tessutil
