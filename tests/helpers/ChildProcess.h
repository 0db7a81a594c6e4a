#pragma once
// A helper program run by a test: its standard input and output are pipes, so the test can read what it says
// and end it gently (closing its input) or hard (a signal).
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        toChild_ = input[1];
        fromChild_ = output[0];
    }

    ~ChildProcess()
    {
        CloseInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (fromChild_ >= 0)
            ::close(fromChild_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // One line of its output, without the line end; empty at end of output.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (::read(fromChild_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Writes all of `bytes` to its input; false when it could not.
    bool Write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::write(toChild_, bytes.data() + done, bytes.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            done += static_cast<std::size_t>(count);
        }
        return true;
    }

    // Raw bytes of its output, as read(2) answers.
    long Read(char* buffer, std::size_t size) { return static_cast<long>(::read(fromChild_, buffer, size)); }

    void CloseInput()
    {
        if (toChild_ >= 0)
            ::close(toChild_);
        toChild_ = -1;
    }

    void Kill(int signal) { ::kill(pid_, signal); }

    // The raw wait status.
    int Wait()
    {
        int status = 0;
        if (pid_ > 0) {
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            status_ = status;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int status_ = 0;
};

// Runs a helper to its end; its output (all lines) and its exit code.
struct RunResult {
    std::string output;
    int exitCode = -1;
};

inline RunResult RunToEnd(const std::vector<std::string>& argv)
{
    ChildProcess child(argv);
    RunResult result;
    for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine())
        result.output += line + "\n";
    const int status = child.Wait();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string HelperPath(const std::string& name)
{
    return std::string(ORVANTA_TEST_BIN_DIR) + "/" + name;
}

} // namespace testing_support
