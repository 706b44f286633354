// kestrin-admin export [--groups LIST|all] [--encoding cp1252|utf-8] [--format tab|csv]
// [--codebook FILE] [-o FILE]: every completed test in the export file's format, to standard
// output (no -o, or -o -) or to FILE, and with --codebook the description of its columns. A
// regular FILE is replaced only when the export is complete, so a failed nightly run leaves
// the last good file in place; the export and its codebook take their names together or not
// at all. A device or a pipe is written straight through.
//
// The command is recorded in the audit trail before it reads anything, and the export with
// its groups, the number of tests and the file (EXPORT, as the program records one) once its
// rows are written and before FILE is replaced: an export whose row cannot be written leaves
// FILE as it was.
//
// Exit codes: 0 written; 4 written, but rows whose stored answers are damaged were left out
// (each named on standard error) or a norm lookup failed (those base rates are 0 before the
// adjustments); 1 the database, the audit trail or the output failed (FILE untouched); 2 wrong
// arguments.
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "exportfile.h"
#include "installsettings.h"
#include "odbc.h"
#include "outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int kExitIncomplete = 4;

void complain(const QString& text)
{
    std::fprintf(stderr, "kestrin-admin: export: %s\n", qPrintable(text));
}

bool encodingNamed(const QString& name, exportfile::Encoding* encoding)
{
    const QString lower = name.toLower();
    if (lower == u"cp1252" || lower == u"windows-1252")
        *encoding = exportfile::Encoding::Windows1252;
    else if (lower == u"utf-8" || lower == u"utf8")
        *encoding = exportfile::Encoding::Utf8;
    else
        return false;
    return true;
}

bool formatNamed(const QString& name, exportfile::Format* format)
{
    const QString lower = name.toLower();
    if (lower == u"tab")
        *format = exportfile::Format::Tab;
    else if (lower == u"csv")
        *format = exportfile::Format::Csv;
    else
        return false;
    return true;
}

// --format, and the encoding it takes: CSV is UTF-8, and refuses another encoding named.
// The complaint, or nothing when the choice is right.
QString formatChosen(const CommandLine& line, exportfile::Encoding* encoding,
                     exportfile::Format* format)
{
    if (!formatNamed(line.value(QStringLiteral("format")), format))
        return adminText(7242);
    if (*format == exportfile::Format::Csv) {
        if (line.isSet(QStringLiteral("encoding")) && *encoding != exportfile::Encoding::Utf8)
            return adminText(7243);
        *encoding = exportfile::Encoding::Utf8;
    }
    return {};
}

// Gives the export, and its codebook when one is asked for, their names: both or neither.
bool commitFiles(tessutil::OutputFile& file, tessutil::OutputFile* codebook,
                 const std::string& codebookText)
{
    if (!codebook)
        return file.commit();
    codebook->device()->write(codebookText.data(), qint64(codebookText.size()));
    return tessutil::commitTogether(file, *codebook);
}

// The file an export goes to as the audit trail names it: its full path, or standard output.
QString exportedTo(const QString& path)
{
    if (path == u"-")
        return adminText(7248);
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Records a whole export to `path` (EXPORT) as the program does; an export that failed
// before its end is not recorded. False after a message: the export must then not stand. A
// device or a pipe (`replacing` false) has had the rows already, and the message says so.
bool recordExport(AdminConnection& c, const exportfile::Groups& groups,
                  const exportfile::ExportResult& result, const QString& path, bool replacing)
{
    if (result.databaseFailed || result.writeFailed)
        return true;
    const QString detail = exportfile::auditDetail(groups, result.rows, exportedTo(path));
    const db::AuditResult row =
        db::appendAudit(c.env, c.dbc, {{}, db::AuditAction::Export, 0, detail});
    if (!row.ok)
        printDbFailure(replacing ? adminText(7002) : adminText(7247).arg(exportedTo(path)),
                       row.diagnostic);
    return row.ok;
}

// What an export that was not written says it left as it was.
QString unwrittenText(const QString& path, const QString& codebookPath, bool withCodebook,
                      bool replacing)
{
    if (withCodebook)
        return adminText(7245).arg(path, codebookPath);
    return replacing ? adminText(7515).arg(path) : adminText(7516);
}

// The reasons the files were not written.
void complainUnwritten(std::initializer_list<const tessutil::OutputFile*> files)
{
    for (const tessutil::OutputFile* f : files)
        if (!f->errorString().isEmpty())
            complain(f->errorString());
}

// What a written export left out or changed, and the count; the exit code.
int reportWritten(const exportfile::ExportResult& result)
{
    if (result.replacedFields > 0)
        complain(adminText(7510).arg(result.replacedFields));
    if (result.testsWithFailedLookup > 0)
        complain(adminText(7511).arg(result.testsWithFailedLookup));
    for (const int id : result.damagedRows)
        complain(adminText(7512).arg(id));
    if (!result.damagedRows.empty())
        complain(adminText(7513).arg(result.damagedRows.size()));
    complain(adminText(7514).arg(result.rows));
    return result.testsWithFailedLookup > 0 || !result.damagedRows.empty() ? kExitIncomplete : 0;
}

} // namespace

int exportCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("export"), adminText(7501),
                     adminText(7502) + u'\n' + adminText(7246));
    const QCommandLineOption groupsOption(QStringLiteral("groups"), adminText(7503),
                                          adminText(7445), QStringLiteral("all"));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"), adminText(7504),
                                            adminText(7505), QStringLiteral("cp1252"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          adminText(7506), adminText(7444));
    const QCommandLineOption formatOption(QStringLiteral("format"), adminText(7240),
                                          adminText(7507), QStringLiteral("tab"));
    const QCommandLineOption codebookOption(QStringLiteral("codebook"), adminText(7241),
                                            adminText(7444));
    line.addOption(groupsOption);
    line.addOption(encodingOption);
    line.addOption(formatOption);
    line.addOption(codebookOption);
    line.addOption(outputOption);
    if (const auto done = line.parse(args, 0, 0))
        return *done;
    auto wrong = [&line](const QString& text) {
        std::fprintf(stderr, "kestrin-admin export: %s\n\n%s", qPrintable(text),
                     qPrintable(line.usage()));
        return 2;
    };
    exportfile::Groups groups;
    if (!exportfile::parseGroups(line.value(QStringLiteral("groups")), &groups))
        return wrong(adminText(7508));
    exportfile::Encoding encoding = exportfile::Encoding::Windows1252;
    if (!encodingNamed(line.value(QStringLiteral("encoding")), &encoding))
        return wrong(adminText(7509));
    exportfile::Format format = exportfile::Format::Tab;
    if (const QString refused = formatChosen(line, &encoding, &format); !refused.isEmpty())
        return wrong(refused);
    // Without -o, and with -o -, the export goes to standard output.
    QString path = line.value(QStringLiteral("output"));
    if (path.isEmpty())
        path = QStringLiteral("-");
    const QString codebookPath = line.value(QStringLiteral("codebook"));
    const bool withCodebook = line.isSet(QStringLiteral("codebook"));
    if (withCodebook && (codebookPath == path || QFileInfo(codebookPath).absoluteFilePath() ==
                                                     QFileInfo(path).absoluteFilePath()))
        return wrong(adminText(7244));

    AdminConnection connection;
    if (!openRecorded(connection, QStringLiteral("export"), args))
        return 1;

    // Both files are made ready before the export starts: a codebook that cannot be written
    // leaves the export unwritten too.
    tessutil::OutputFile file(path, true);
    tessutil::OutputFile codebookFile(codebookPath, true);
    file.setAccess(installationAccess(QDir::currentPath()));
    codebookFile.setAccess(installationAccess(QDir::currentPath()));
    if (!file.open()) {
        complain(file.errorString());
        return 1;
    }
    if (withCodebook && !codebookFile.open()) {
        complain(codebookFile.errorString());
        return 1;
    }
    QIODevice* out = file.device();

    exportfile::ExportHooks hooks;
    hooks.showDbError = [&connection](SQLHSTMT stmt) {
        const QString text = db::firstDiagnostic(connection.env, connection.dbc, stmt).message;
        complain(text.isEmpty() ? adminText(7000) : text);
    };
    hooks.scoring = connection.scoringContext(complain);
    const exportfile::ExportResult result = exportfile::exportTests(
        connection.env, connection.dbc, groups, encoding, *out, hooks, format);

    // The export is recorded before a file takes its name: one whose row cannot be written is
    // left unwritten.
    const bool replacing = !file.isStream();
    if (!recordExport(connection, groups, result, path, replacing)) {
        file.cancel();
        codebookFile.cancel();
        return 1;
    }
    // The file is checked whole (every write, the flush to the disk and the close) before it
    // replaces anything; a write that failed fails the commit with its reason.
    bool complete = false;
    if (result.databaseFailed) {
        file.cancel();
        codebookFile.cancel();
    } else {
        complete = commitFiles(file, withCodebook ? &codebookFile : nullptr,
                               exportfile::codebook(groups, encoding, format));
    }
    if (!complete) {
        complain(unwrittenText(path, codebookPath, withCodebook, replacing));
        complainUnwritten({&file, &codebookFile});
        return 1;
    }
    return reportWritten(result);
}
