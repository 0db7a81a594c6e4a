#include "platform/Terminal.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::size_t kMaxLine = 4096;

void Wipe(std::string& bytes)
{
    bytes.resize(bytes.capacity());
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

// Echo off for the life of the object, put back as it was even when reading fails.
class NoEcho {
public:
    NoEcho()
    {
        termios settings{};
        if (::tcgetattr(STDIN_FILENO, &settings) != 0)
            return;
        saved_ = settings;
        settings.c_lflag &= static_cast<tcflag_t>(~ECHO);
        settings.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
    }
    ~NoEcho()
    {
        if (saved_)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &*saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    std::optional<termios> saved_;
};

} // namespace

bool StdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool ReadSecretLine(const std::string& prompt, std::u16string& out)
{
    std::optional<NoEcho> noEcho;
    if (StdinIsTerminal()) {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        noEcho.emplace();
    }
    std::string line;
    line.reserve(kMaxLine + 1);
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Wipe(line);
            return false;
        }
        if (got == 0) {
            if (!any)
                return false; // end of input: no line at all
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (line.size() == kMaxLine) {
            Wipe(line);
            return false;
        }
        line.push_back(c);
        c = 0;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    out = FromAnsi(line);
    Wipe(line);
    return true;
}

} // namespace platform
