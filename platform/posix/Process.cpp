#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

extern char** environ;

namespace platform {

namespace {

std::mutex& CommandLineMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::u16string>& StoredCommandLine()
{
    static std::vector<std::u16string> arguments;
    return arguments;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done != pid || !WIFEXITED(status))
        return kUnreadableExitCode;
    return WEXITSTATUS(status);
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool ready = false;

    SpawnSetup()
    {
        if (posix_spawn_file_actions_init(&actions) != 0)
            return;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        ready = true;
        // The child starts with the default signal handling and an empty mask, whatever the caller set up.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // No handle of ours reaches the child, even one opened without close-on-exec by a library.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    }
    ~SpawnSetup()
    {
        if (ready) {
            posix_spawnattr_destroy(&attributes);
            posix_spawn_file_actions_destroy(&actions);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the program; searchPath looks it up in PATH (for desktop helpers), otherwise the path is used as is.
bool Spawn(const std::string& program, const std::vector<std::string>& args, bool searchPath, pid_t& pid,
           bool newSession = false)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup;
    if (!setup.ready)
        return false;
    if (newSession)
        posix_spawnattr_setflags(&setup.attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    const int failed =
        searchPath ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                   : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    return failed == 0;
}

// A child that nobody waits for is reaped by a detached thread, so that no zombie stays behind; the thread
// waits for that one child only and touches no signal handling of the program.
void ReapLater(pid_t pid)
{
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until this program ends; starting it still succeeded.
    }
}

} // namespace

bool StartProcess(const std::u16string& program, const std::vector<std::u16string>& args, bool wait, int& exitCode)
{
    std::vector<std::string> nativeArgs;
    nativeArgs.reserve(args.size());
    for (const auto& arg : args)
        nativeArgs.push_back(ToNative(arg));
    const std::string path = ToNative(program);
    if (path.empty())
        return false;
    pid_t pid = 0;
    if (!Spawn(path, nativeArgs, false, pid))
        return false;
    if (wait)
        exitCode = WaitForExit(pid);
    else
        ReapLater(pid);
    return true;
}

bool OpenAddress(const std::u16string& address)
{
    // An address that starts with "-" would be read as an option of xdg-open.
    if (address.empty() || address[0] == u'-')
        return false;
    pid_t pid = 0;
    // A session of its own: the handler outlives a caller that is killed with its process group (a browser
    // ending its native messaging host).
    if (!Spawn("xdg-open", {ToNative(address)}, true, pid, true))
        return false;
    // xdg-open may stay until the browser it ran ends, so it is not waited for here.
    ReapLater(pid);
    return true;
}

void SetCommandLine(int argc, char** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.push_back(FromNative(argv[i]));
    std::lock_guard<std::mutex> lock(CommandLineMutex());
    StoredCommandLine() = std::move(arguments);
}

std::vector<std::u16string> CommandLineArguments()
{
    {
        std::lock_guard<std::mutex> lock(CommandLineMutex());
        if (!StoredCommandLine().empty())
            return StoredCommandLine();
    }
    // Not set by main: the kernel's copy of the command line.
    std::vector<std::u16string> arguments;
    if (auto bytes = posix::ReadWholeFile("/proc/self/cmdline")) {
        std::size_t start = 0;
        while (start < bytes->size()) {
            auto end = bytes->find('\0', start);
            if (end == std::string::npos)
                end = bytes->size();
            arguments.push_back(FromNative(std::string_view(*bytes).substr(start, end - start)));
            start = end + 1;
        }
    }
    return arguments;
}

} // namespace platform
