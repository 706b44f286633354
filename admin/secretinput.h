#pragma once
// A secret (a password) read from standard input by the installation tool.

#include <QString>

// Reads one line from standard input, without echo and after `prompt` when it is a terminal;
// the echo is back when the read ends, also when Ctrl-C, Ctrl-\, a kill or the terminal
// closing ends the tool during it.
// The line is read byte by byte, so the commands that follow in a script find the rest of
// their input. Returns false, with the reason in Danish, for a line that is not UTF-8, holds
// a NUL or is longer than 1024 bytes; the bytes read are wiped either way.
bool readSecretLine(const char* prompt, QString* secret, QString* reason);

// Whether a value from the command line was UTF-8: bytes that are not reach the tool as
// replacement characters (U+FFFD), which no name holds either.
bool argumentIsUtf8(const QString& value);
// "NAME er ikke gyldig UTF-8 (...)", the password reader's reason, for `what` (a text of the
// tool's table, such as "brugernavnet").
QString notUtf8Reason(const QString& what);
