#pragma once
// Running the real "orvanta" program (and other programs) as child processes against a real vault in a temporary
// HOME, with the block holder (the tray agent's side of the session block) running as another process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/MasterKeyStore.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/TempHome.h"

namespace cli_harness {

namespace fs = std::filesystem;

inline const std::string kProgram = std::string(ORVANTA_BIN_DIR) + "/orvanta";

struct Outcome {
    int code = -1;
    std::string out, err;
};

inline pid_t Spawn(const std::vector<std::string>& args, int in, int out, int err)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the program (argv[0] a path) with `input` on its standard input (a pipe, never a terminal).
inline Outcome RunProgram(const std::vector<std::string>& argv, const std::string& input = "")
{
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Spawn(argv, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) {
        EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
    close(in[1]);
    Outcome run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs "orvanta" with `args`.
inline Outcome Orvanta(const std::vector<std::string>& args, const std::string& input = "")
{
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

// A user's vault with a master key; the agent's block holder runs while Start()ed.
class CliVault {
public:
    explicit CliVault(const std::u16string& masterKey)
    {
        MasterKeyStore store;
        store.Open();
        EXPECT_TRUE(store.CreateMasterKey(masterKey, testing_support::kQuickKeyCosts));
        store.Close();
    }
    ~CliVault() { Stop(); }

    void Start()
    {
        const std::string ready = home_.Root() + "/holder-ready";
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        holder_ = Spawn({BLOCK_HOLDER, "hold", ready}, null, null, 2);
        close(null);
        // The holder writes its ready file once it holds the block.
        for (int i = 0; i < 1000 && !fs::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(ready));
    }
    void Stop()
    {
        if (holder_ <= 0)
            return;
        kill(holder_, SIGTERM);
        waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }
    std::string File(const std::string& name) const { return home_.Root() + "/" + name; }
    std::string VaultFile() const { return home_.VaultFile(); }

private:
    testing_support::TempHome home_;
    pid_t holder_ = -1;
};

} // namespace cli_harness
