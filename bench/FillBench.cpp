// The browser host's answers for filling, with many stored sites: "which sites match this page" (one pass over
// the plain names and addresses) and the release of one site's values (the match checked again, one value
// decrypted), each a round trip through the real quickpick-host over a pipe, as a browser sends them.
//   fill_bench PROGRAM_FOLDER [SITES] [REQUESTS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "browserhost/BrowserIds.h"
#include "browserhost/FrameReader.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"

// Handed to posix_spawn so the host inherits this process's environment, which holds NewUser's
// HOME and XDG folders and the offscreen platform setting.
extern char** environ;

namespace {

// The child's process id, the write end of its standard input (in) and the read end of its
// standard output (out); -1 until StartHost fills them.
struct Host {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

Host StartHost(const std::string& program)
{
    Host host;
    int toHost[2];
    int fromHost[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the dup2 actions give fds 0 and
    // 1 without that flag, so only those survive. Without it the child would hold the write end of
    // its own input and never see end of file.
    if (::pipe2(toHost, O_CLOEXEC) != 0 || ::pipe2(fromHost, O_CLOEXEC) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toHost[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromHost[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // its log of every reply
    // The host's only argument is the caller origin, built from the extension id.
    const std::string caller = "chrome-extension://" + std::string(browserhost::kChromiumExtensionId) + "/";
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(caller.c_str()), nullptr};
    if (posix_spawn(&host.pid, args[0], &actions, nullptr, args, environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(toHost[0]);
    ::close(fromHost[1]);
    // The parent closes the child's ends first, so closing in later gives the host end of input
    // and its exit closes the reply pipe.
    host.in = toHost[1];
    host.out = fromHost[0];
    return host;
}

// Seconds from sending the message to the whole reply; the reply must start with `expected`.
double RoundTrip(const Host& host, browserhost::FrameReader& replies, const std::string& message,
                 const std::string& expected)
{
    // The whole frame goes out in one write; a short write or a reply that is not a complete frame
    // aborts, so every time covers one full request and reply.
    const std::string frame = browserhost::EncodeFrame(message);
    std::string reply;
    const double seconds = bench::Seconds([&] {
        if (::write(host.in, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()) ||
            replies.Next(reply) != browserhost::FrameReader::Result::Frame)
            std::abort();
    });
    // Only the start of the reply is compared, so extra fields after the expected prefix are
    // accepted.
    if (reply.compare(0, expected.size(), expected) != 0) {
        std::fprintf(stderr, "unexpected reply: %s\n", reply.c_str());
        std::abort();
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fill_bench PROGRAM_FOLDER [SITES] [REQUESTS]\n");
        return 2;
    }
    const std::string host = std::string(argv[1]) + "/quickpick-host";
    const int sites = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int requests = argc > 3 ? std::atoi(argv[3]) : 50;
    const auto root = std::filesystem::temp_directory_path() / ("fill-bench-" + std::to_string(::getpid()));
    bench::NewUser(root, "user");
    // Set before the host is spawned, so the child inherits it.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The key comes from the fixed seed 11; block stays alive until main returns, across every
    // request.
    const auto block = SessionKeyMapping::Create();
    std::uint8_t key[16];
    std::mt19937 random(11);
    for (auto& byte : key)
        byte = static_cast<std::uint8_t>(random());
    if (!block || !SessionKeyMapping::Publish(key))
        return 1;
    {
        SiteTable table;
        table.Open();
        table.Load(u"");
        table.BeginBatch();
        for (int i = 0; i < sites; ++i) {
            const std::u16string n = platform::FromAnsi(bench::SiteNumber(i));
            const FieldList list = {u"text", u"username", u"user" + n, u"password", u"password", u"pw" + n + u"secret"};
            // Each value is encoded into a fixed buffer and stored as Base64; an encoding or
            // insert failure ends the run with 1.
            std::uint8_t buffer[SiteTable::kValueBufferSize];
            std::size_t length = 0;
            if (!EncodeFieldList(list, buffer, sizeof buffer, length) ||
                !table.InsertEntry(u"site" + n, u"https://site" + n + u".example/login", u"1",
                                   platform::FromAnsi(Base64Encode(buffer, length))))
                return 1;
        }
        // The table is destroyed at the closing brace, before the host process starts.
        table.CommitBatch();
    }

    const Host process = StartHost(host);
    // The reader pulls the host's replies through read on its standard output.
    browserhost::FrameReader replies(
        [fd = process.out](char* buffer, std::size_t size) { return static_cast<long>(::read(fd, buffer, size)); });
    std::vector<double> match;
    std::vector<double> release;
    for (int i = 0; i < requests; ++i) {
        // Stepping by 97 spreads requests over the table: with 5,000 sites, i = 0, 1, 2 pick sites
        // 0, 97, 194 and i = 52 wraps to 5044 % 5000 = 44.
        const std::string n = bench::SiteNumber((i * 97) % sites);
        match.push_back(
            RoundTrip(process, replies,
                      R"({"type":"fill","window":1,"address":"https://www.site)" + n + R"(.example/login?next=1"})",
                      R"({"result":"site","site":"site)" + n));
        release.push_back(RoundTrip(process, replies,
                                    R"({"type":"release","window":1,"site":"site)" + n +
                                        R"(","address":"https://site)" + n + R"(.example/login"})",
                                    R"({"autoSend":"1","fields":)"));
    }
    ::close(process.in);
    // wait4 blocks until the host exits after its input closes and returns its resource usage,
    // user and system time together.
    int status = 0;
    rusage usage{};
    ::wait4(process.pid, &status, 0, &usage);
    // The host's processor time over all its requests (its start and the vault's first read included): the
    // figure a busy machine does not inflate.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    ::close(process.out);
    std::filesystem::remove_all(root);

    std::printf("| request (%d stored sites, %d requests each) | median | fastest |\n|---|---:|---:|\n", sites,
                requests);
    std::printf("| which sites match this page | %.2f ms | %.2f ms |\n", bench::Median(match) * 1000,
                *std::min_element(match.begin(), match.end()) * 1000);
    std::printf("| release of one site's values | %.2f ms | %.2f ms |\n", bench::Median(release) * 1000,
                *std::min_element(release.begin(), release.end()) * 1000);
    // Processor time spread over both request kinds: 0.4 s over 50 requests of each kind gives 400
    // / 100 = 4.00 ms.
    std::printf("\nhost processor time per request, both kinds together: %.2f ms\n", cpu * 1000 / (2.0 * requests));
    return 0;
}
