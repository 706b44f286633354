#include "secretinput.h"

#include "adminstrings.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// The signals that end the tool while the terminal's echo is off: Ctrl-C, Ctrl-\, a kill and
// the terminal closed.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int kSignalCount = int(std::size(kEndingSignals));

// The terminal's settings before the echo was turned off, and the actions the handlers
// replaced; read by the handler.
termios gSavedTerminal{};
struct sigaction gFormerActions[kSignalCount];

// Puts the terminal back as it was and ends the tool by the signal as its former action would.
void restoreTerminalAndResignal(int number)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    for (int i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == number)
            sigaction(number, &gFormerActions[i], nullptr);
    // Held until the handler returns, then delivered under the former action.
    raise(number);
}

// While it lives, the terminal's echo is off; it is back on when the read ends, and when a
// signal ends the tool meanwhile. A signal that was ignored stays ignored.
class QuietTerminal {
  public:
    QuietTerminal()
    {
        if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0)
            return;
        struct sigaction handler {};
        handler.sa_handler = restoreTerminalAndResignal;
        sigemptyset(&handler.sa_mask);
        for (const int s : kEndingSignals)
            sigaddset(&handler.sa_mask, s);
        for (int i = 0; i < kSignalCount; ++i) {
            sigaction(kEndingSignals[i], nullptr, &gFormerActions[i]);
            m_handled[i] = gFormerActions[i].sa_handler != SIG_IGN;
            if (m_handled[i])
                sigaction(kEndingSignals[i], &handler, nullptr);
        }
        termios quiet = gSavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_quiet = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~QuietTerminal()
    {
        if (m_quiet)
            tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        for (int i = 0; i < kSignalCount; ++i)
            if (m_handled[i])
                sigaction(kEndingSignals[i], &gFormerActions[i], nullptr);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    bool m_quiet = false;
    bool m_handled[kSignalCount] = {};
};

} // namespace

bool readSecretLine(const char* prompt, QString* secret, QString* reason)
{
    constexpr size_t kLimit = 1024;
    const bool tty = isatty(STDIN_FILENO);
    char line[kLimit + 1];
    size_t length = 0;
    bool tooLong = false, nul = false;
    {
        // The prompt comes once the echo is off, so nothing typed after it shows.
        std::optional<QuietTerminal> quiet;
        if (tty) {
            quiet.emplace();
            std::fprintf(stderr, "%s", prompt);
        }
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            nul = nul || c == '\0';
            if (length < kLimit)
                line[length++] = c;
            else
                tooLong = true;
        }
    }
    if (tty)
        std::fprintf(stderr, "\n");
    if (length > 0 && line[length - 1] == '\r')
        --length;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *secret = utf8.decode(QByteArrayView(line, qsizetype(length)));
    const bool valid = !utf8.hasError();
    std::fill(line, line + sizeof line, '\0');
    if (tooLong || nul || !valid) {
        secret->fill(u'\0');
        secret->clear();
        *reason = tooLong ? adminText(7438)
                  : nul   ? adminText(7439)
                          : notUtf8Reason(adminText(7441));
        return false;
    }
    return true;
}

bool argumentIsUtf8(const QString& value)
{
    return !value.contains(QChar::ReplacementCharacter);
}

QString notUtf8Reason(const QString& what)
{
    return adminText(7440).arg(what);
}
