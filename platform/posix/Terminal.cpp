#include "platform/Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>
#include <termios.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

namespace {

void Wipe(std::string& bytes)
{
    bytes.resize(bytes.capacity());
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

// The settings a signal handler puts back: written before the handlers are set, only read while they are.
termios savedForSignal{};

// Signals whose default action ends the process and that arrive while a prompt waits: Ctrl+C, Ctrl+\, a closed
// terminal, a kill.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

void RestoreAndReraise(int signal)
{
    const int savedErrno = errno;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedForSignal); // async-signal-safe
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    // Blocked while this handler runs: delivered, with the default action, as soon as it returns.
    ::raise(signal);
    errno = savedErrno;
}

// Echo off for the life of the object, put back as it was even when reading fails or a signal ends the process.
class NoEcho {
public:
    NoEcho()
    {
        termios settings{};
        if (::tcgetattr(STDIN_FILENO, &settings) != 0)
            return;
        saved_ = settings;
        savedForSignal = settings;
        struct sigaction action {};
        action.sa_handler = RestoreAndReraise;
        sigemptyset(&action.sa_mask);
        for (int signal : kEndingSignals)
            sigaddset(&action.sa_mask, signal);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &action, &previous_[i]);
        settings.c_lflag &= static_cast<tcflag_t>(~ECHO);
        settings.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
    }
    ~NoEcho()
    {
        if (!saved_)
            return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &*saved_);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    std::optional<termios> saved_;
    struct sigaction previous_[std::size(kEndingSignals)]{};
};

} // namespace

bool StdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

SecretLine ReadSecretLine(const std::string& prompt, std::u16string& out)
{
    std::optional<NoEcho> noEcho;
    if (StdinIsTerminal()) {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        noEcho.emplace();
    }
    std::string line;
    line.reserve(kMaxSecretLine + 1);
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Wipe(line);
            return SecretLine::Nothing;
        }
        if (got == 0) {
            if (!any)
                return SecretLine::Nothing; // end of input: no line at all
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (line.size() == kMaxSecretLine) {
            Wipe(line);
            return SecretLine::TooLong;
        }
        line.push_back(c);
        c = 0;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    out = FromAnsi(line);
    Wipe(line);
    return SecretLine::Read;
}

} // namespace platform
