/*
 * Reads a password from standard input into a fixed buffer, decodes it as UTF-8 and wipes the
 * buffer, and offers the matching UTF-8 check and message for command-line values. Terminal echo
 * is off only between the prompt and the end of the line.
 */
#include "secretinput.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

bool readSecretLine(const char* prompt, QString* secret, QString* reason)
{
    constexpr size_t kLimit = 1024;
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only ECHO is cleared; line editing still works, so a typing mistake can be erased before
        // Enter.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    char line[kLimit + 1];
    size_t length = 0;
    bool tooLong = false, nul = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input and a read error end the line just as a newline does, so empty input gives
        // an empty secret and true.
        if (n <= 0 || c == '\n')
            break;
        nul = nul || c == '\0';
        // Bytes past the limit are still read and dropped, so the rest of an overlong line is not
        // left for the next reader.
        if (length < kLimit)
            line[length++] = c;
        else
            tooLong = true;
    }
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (length > 0 && line[length - 1] == '\r')
        --length;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *secret = utf8.decode(QByteArrayView(line, qsizetype(length)));
    const bool valid = !utf8.hasError();
    std::fill(line, line + sizeof line, '\0');
    if (tooLong || nul || !valid) {
        secret->fill(u'\0');
        secret->clear();
        *reason = tooLong ? QStringLiteral("passwordet er længere end 1024 byte.")
                  : nul   ? QStringLiteral("passwordet indeholder et NUL-tegn.")
                          : notUtf8Reason("passwordet");
        return false;
    }
    return true;
}

bool argumentIsUtf8(const QString& value)
{
    return !value.contains(QChar::ReplacementCharacter);
}

QString notUtf8Reason(const char* what)
{
    return QStringLiteral("%1 er ikke gyldig UTF-8 (tegnsættet i terminalen skal være UTF-8).")
        .arg(QLatin1String(what));
}
