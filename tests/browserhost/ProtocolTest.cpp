// quickpick-host through a pipe, as a browser runs it but without one: frames in, frames out. Each case sends
// its bytes, closes the stream and compares everything the host wrote to stdout with the exact reply frames
// (so nothing else may reach stdout). The button library is registered through the real install step where a
// case needs it; the host runs offscreen, where a click is answered without a menu.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "OrvantaVersion.h"
#include "browserhost/BrowserIds.h"
#include "browserhost/FrameReader.h"
#include "core/Base64.h"
#include "core/FieldList.h"
#include "core/NeverSaveList.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultPaths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"
#include "toolbarbutton/QuickpickIds.h"

extern char** environ;

namespace {

using browserhost::EncodeFrame;

// An absolute path into the build's binary folder; posix_spawn below takes the first argument as
// the program's path, not as a name to look up.
const std::string kHost = ORVANTA_BIN_DIR "/quickpick-host";
// The caller argument Chromium passes: our extension's origin.
const std::string kChromiumCaller = "chrome-extension://" + std::string(browserhost::kChromiumExtensionId) + "/";

// What one run produced: every byte written to stdout, and the raw waitpid status. The status
// stays at -1 when the pipes or the spawn failed, so the WIFEXITED checks fail for such a run.
struct HostRun {
    std::string output;
    int status = -1;
};

// Runs a program with `input` on its stdin (written while its stdout is read, as a browser does).
HostRun RunWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    // Both pipes are made close-on-exec so the child inherits none of the four ends. The dup2
    // actions below give it fresh copies as fds 0 and 1, and those copies do not carry the flag.
    HostRun run;
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The host's stdin becomes the read end of one pipe and its stdout the write end of the other.
    // Its stderr stays the test's own, so diagnostics never mix into the compared output.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // When the spawn fails, pid stays -1 and the status is never collected, so the run reports -1.
    const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    // The parent must drop its copies of the child's ends. Otherwise the read loop never sees
    // end-of-file, because this process would still hold a writer, and the host never sees end of
    // stdin.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Writing runs on its own thread while this thread drains stdout. A single-threaded write of a
    // large input, such as the frame of 65537 bytes, could block on a full pipe while the host
    // blocks on writing replies nobody reads.
    std::thread writer([fd = toChild[1], &input] {
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t count = ::write(fd, input.data() + done, input.size() - done);
            // The thread gives up at the first write that fails or writes nothing. In every case
            // it closes its end afterwards, which is what the host reads as the end of the stream.
            if (count <= 0)
                break;
            done += static_cast<std::size_t>(count);
        }
        ::close(fd);
    });
    char buffer[4096];
    ssize_t count;
    // The loop runs until end-of-file, that is, until the host exits or closes its stdout. A
    // case's output is therefore everything it ever wrote.
    while ((count = ::read(fromChild[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(count));
    ::close(fromChild[0]);
    // The writer thread is joined before the wait, so its descriptor is closed and the thread
    // ended on every path out of here.
    writer.join();
    if (started)
        ::waitpid(pid, &run.status, 0);
    return run;
}

// A host that stays up between messages, as a browser keeps it: one frame at a time, each reply awaited before the
// next frame is sent.
class LiveHost {
public:
    // Unlike RunWithInput, the child stays running with its stdin open. Replies are read one frame
    // at a time through replies_, which pulls bytes from the child's stdout.
    explicit LiveHost(const std::vector<std::string>& argv) : child_(argv) {}

    // The reply to one message; empty when none came.
    std::string Ask(const std::string& message)
    {
        std::string reply;
        // Returns empty both when the frame cannot be written and when the reader yields anything
        // but a whole frame (end of stream or an error). A missing reply therefore shows as an
        // empty string in the comparison.
        if (!child_.Write(EncodeFrame(message)) || replies_.Next(reply) != browserhost::FrameReader::Result::Frame)
            return {};
        return reply;
    }

    // Ends the stream; the host's exit status once it has ended with it (and written nothing more).
    int Finish()
    {
        // After stdin is closed, the host must end its output cleanly. Next has to report End with
        // no further frame or partial bytes, and only then is the exit status collected.
        child_.CloseInput();
        std::string rest;
        if (replies_.Next(rest) != browserhost::FrameReader::Result::End)
            ADD_FAILURE() << "the host wrote past its last reply";
        return child_.Wait();
    }

private:
    testing_support::ChildProcess child_;
    // This must be declared after child_: members are built in declaration order, and the lambda
    // reads from child_. Destruction runs in the reverse order, so the reader goes before the
    // process it reads.
    browserhost::FrameReader replies_{[this](char* buffer, std::size_t size) { return child_.Read(buffer, size); }};
};

// Concatenates each message's frame in order. An empty list gives an empty string, which is what
// the case that sends nothing expects as output.
std::string Frames(const std::vector<std::string>& messages)
{
    std::string bytes;
    for (const auto& message : messages)
        bytes += EncodeFrame(message);
    return bytes;
}

// Builds a bare 4-byte length prefix in the machine's own byte order, the way EncodeFrame's header
// is compared against. On a little-endian machine Header(40) is 0x28 0 0 0. With it, cases build
// frames whose body is short, cut off or over the limit.
std::string Header(std::uint32_t length)
{
    std::string header(4, '\0');
    std::memcpy(header.data(), &length, 4);
    return header;
}

// This prefix and the next one end in a comma on purpose: a case appends "window":N} to close the
// object for the window it names. The short-read reply below is complete, because it carries no
// window.
const std::string kNotRegistered =
    R"({"error":"not-registered","message":"The Orvanta button is not registered for this user.","type":"error",)";
const std::string kUnknownWindow =
    R"({"error":"unknown-window","message":"No button for this window.","type":"error",)";
const std::string kShortRead =
    R"({"error":"short-read","message":"The stream ended inside a message.","type":"error"})";

// One run of the host: the name for the trace, whether the install step must have run first, the
// raw bytes sent, and the reply messages expected in order.
struct Case {
    const char* name;
    bool registered;
    std::string input;
    std::vector<std::string> replies;
};

class ProtocolTest : public testing::Test {
protected:
    // Runs the real installer with empty stdin and requires exit code 0. Later tests read the host
    // manifests and registry values it writes under home_.
    void Register()
    {
        const HostRun install = RunWithInput({ORVANTA_BIN_DIR "/orvanta-install", ORVANTA_BIN_DIR}, "");
        ASSERT_TRUE(WIFEXITED(install.status) && WEXITSTATUS(install.status) == 0);
    }
    // The test's own home folders (Root, Home, ConfigHome). Install results, logs and placed
    // libraries are looked for under them.
    testing_support::TempHome home_;
};

TEST_F(ProtocolTest, RepliesFrameByFrame)
{
    // The first open message is used in several cases. The second differs only in its window and a
    // shorter appVersion string.
    const std::string open1 = R"j({"type":"open","window":1,"appVersion":"5.0 (X11; Linux x86_64)"})j";
    const std::string open2 = R"j({"type":"open","window":2,"appVersion":"5.0 (X11)"})j";
    // Worked bounds for the frame cases. The opening part of the at-limit frame is 34 bytes, plus
    // kMaxFrame - 36 pad bytes and the closing 2, so the body is exactly kMaxFrame. The over-limit
    // body is one byte more, and the host skips it and then answers the next frame. A header of
    // 0xFFFFFFFF followed by 3 bytes ends while being skipped, so it gets short-read, not
    // too-long. 9007199254740991 is 2^53 - 1, the largest integer a double holds exactly.
    const Case cases[] = {
        {"nothing sent", false, "", {}},
        {"no button registered",
         false,
         Frames({open1, R"({"type":"click","window":1})", R"({"type":"close","window":1})"}),
         {kNotRegistered + R"("window":1})", kNotRegistered + R"("window":1})", kUnknownWindow + R"("window":1})"}},
        {"malformed messages, each answered and passed over",
         false,
         Frames({"{\"type\":", "[1,2]", "", R"({"window":1})", R"({"type":7,"window":1})",
                 R"({"type":"zap","window":1})", R"({"type":"click"})", R"({"type":"click","window":1.5})",
                 R"({"type":"click","window":"1"})", R"({"type":"open","window":4})", "\xff\xfe{}"}),
         {R"({"error":"bad-json","message":"The message is no JSON object.","type":"error"})",
          R"({"error":"bad-json","message":"The message is no JSON object.","type":"error"})",
          R"({"error":"bad-json","message":"The message is no JSON object.","type":"error"})",
          R"({"error":"bad-message","message":"The message has no type.","type":"error"})",
          R"({"error":"bad-message","message":"The message has no type.","type":"error"})",
          R"({"error":"unknown-type","message":"Unknown message type.","type":"error"})",
          R"({"error":"bad-message","message":"The message names no window.","type":"error"})",
          R"({"error":"bad-message","message":"The message names no window.","type":"error"})",
          R"({"error":"bad-message","message":"The message names no window.","type":"error"})",
          R"({"error":"bad-message","message":"The message has no appVersion.","type":"error","window":4})",
          R"({"error":"bad-json","message":"The message is no JSON object.","type":"error"})"}},
        {"a frame over the limit is skipped and the next one read",
         false,
         Header(browserhost::FrameReader::kMaxFrame + 1) + std::string(browserhost::FrameReader::kMaxFrame + 1, '{') +
             Frames({R"({"type":"close","window":9})"}),
         {R"({"error":"too-long","message":"The message is longer than 65536 bytes (65537).","type":"error"})",
          kUnknownWindow + R"("window":9})"}},
        {"a frame at the limit is read",
         false,
         Frames({R"({"type":"close","window":3,"pad":")" + std::string(browserhost::FrameReader::kMaxFrame - 36, 'x') +
                 "\"}"}),
         {kUnknownWindow + R"("window":3})"}},
        {"cut off inside the body",
         false,
         Frames({open1}) + Header(40) + "{\"type\"",
         {kNotRegistered + R"("window":1})", kShortRead}},
        {"cut off inside the length", false, Header(40).substr(0, 3), {kShortRead}},
        {"announced over the limit and cut off", false, Header(0xFFFFFFFF) + "abc", {kShortRead}},
        {"one button per window",
         true,
         Frames({open1, open2, R"({"type":"click","window":3})", R"({"type":"click","window":1})",
                 R"({"type":"close","window":1})", R"({"type":"close","window":1})", R"({"type":"close","window":2})"}),
         {R"({"type":"opened","window":1})", R"({"type":"opened","window":2})", kUnknownWindow + R"("window":3})",
          R"({"error":"no-display","message":"There is no display to show the menu on.","type":"error","window":1})",
          R"({"type":"closed","window":1})", kUnknownWindow + R"("window":1})", R"({"type":"closed","window":2})"}},
        {"a window announced again gets a new button",
         true,
         Frames({open1, open1, R"({"type":"close","window":1})", R"({"type":"close","window":1})"}),
         {R"({"type":"opened","window":1})", R"({"type":"opened","window":1})", R"({"type":"closed","window":1})",
          kUnknownWindow + R"("window":1})"}},
        {"large window ids",
         true,
         Frames({R"({"type":"open","window":9007199254740991,"appVersion":""})",
                 R"({"type":"close","window":9007199254740991})"}),
         {R"({"type":"opened","window":9007199254740991})", R"({"type":"closed","window":9007199254740991})"}},
    };
    // Registration is done once and never undone within this test. The unregistered cases must
    // therefore come before every case that registers.
    bool registered = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registered && !registered) {
            Register();
            registered = true;
        }
        // Each case gets a fresh host that sees the whole input and then end of stream. A case's
        // replies cannot depend on an earlier case's windows.
        const HostRun run = RunWithInput({kHost, kChromiumCaller}, c.input);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        // The comparison is exact bytes. An extra byte on stdout, a missing reply or replies in a
        // different order all fail the case.
        EXPECT_EQ(run.output, Frames(c.replies));
    }
}

TEST_F(ProtocolTest, AnswersWhileTheStreamStaysOpenAndEndsWithIt)
{
    // Both replies come back while the stream is still open, so the host answers each frame as it
    // arrives instead of waiting for end of input.
    LiveHost host({kHost, kChromiumCaller});
    for (int window : {5, 6}) {
        EXPECT_EQ(host.Ask(R"({"type":"close","window":)" + std::to_string(window) + "}"),
                  kUnknownWindow + R"("window":)" + std::to_string(window) + "}");
    }
    // Closing stdin after the last reply must end the host with status 0 and no further output.
    const int status = host.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The extensions and the host manifests name each other: the Chromium id follows from the manifest's key.
QJsonObject ReadJson(const std::string& path)
{
    // A file that cannot be opened records a failure and yields an empty object: readAll gives no
    // bytes and fromJson then no document. The value checks that follow fail too, rather than the
    // test stopping.
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST_F(ProtocolTest, ExtensionIdsAndHostManifests)
{
    const auto chromium = ReadJson(ORVANTA_SOURCE_DIR "/browserhost/extensions/chromium/manifest.json");
    // The manifest's key is base64 text. Decoded, its bytes are what the id is derived from, and
    // an empty result means the key is missing or not base64.
    const QByteArray key = QByteArray::fromBase64(chromium.value("key").toString().toLatin1());
    ASSERT_FALSE(key.isEmpty());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest(key.data(), static_cast<std::size_t>(key.size()), digest, &length, EVP_sha256(), nullptr), 1);
    std::string id;
    // The id is made of the first 16 bytes of the SHA-256 digest. Each nibble becomes one of the
    // letters a to p, high nibble first, so a byte 0x3f gives "dp" and the id is 32 letters long.
    for (unsigned i = 0; i < 16; ++i) {
        id += static_cast<char>('a' + (digest[i] >> 4));
        id += static_cast<char>('a' + (digest[i] & 0xF));
    }
    EXPECT_EQ(id, browserhost::kChromiumExtensionId);
    const auto firefox = ReadJson(ORVANTA_SOURCE_DIR "/browserhost/extensions/firefox/manifest.json");
    EXPECT_EQ(firefox.value("browser_specific_settings").toObject().value("gecko").toObject().value("id").toString(),
              QString::fromLatin1(browserhost::kFirefoxExtensionId.data(), browserhost::kFirefoxExtensionId.size()));
    // The extension's script must name the host by the same name, in double quotes, as the
    // manifests and the host itself use.
    QFile script(ORVANTA_SOURCE_DIR "/browserhost/extensions/port.js");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().contains(
        "\"" + QByteArray(browserhost::kHostName.data(), browserhost::kHostName.size()) + "\""));

    // Installed: each browser's manifest names our host and lets in exactly our extension.
    Register();
    const std::string name = std::string(browserhost::kHostName) + ".json";
    // The manifests are expected to hold the host's resolved absolute path, with symbolic links
    // and relative parts removed.
    const QString host = QString::fromStdString(std::filesystem::canonical(kHost).string());
    // The origins list is built from the id derived above, not from the constant. The manifests
    // are thereby checked against the extension's key itself.
    const QJsonArray origins{"chrome-extension://" + QString::fromLatin1(id.c_str()) + "/"};
    const QJsonArray extensions{QString::fromLatin1(browserhost::kFirefoxExtensionId.data())};
    // The four places a host manifest is expected after install. The first two allow by origin,
    // and the last two by extension id, one of them under Home and the other under ConfigHome.
    const struct {
        std::string file;
        const char* allowKey;
        QJsonArray allowed;
    } manifests[] = {
        {home_.ConfigHome() + "/chromium/NativeMessagingHosts/" + name, "allowed_origins", origins},
        {home_.ConfigHome() + "/google-chrome/NativeMessagingHosts/" + name, "allowed_origins", origins},
        {home_.Home() + "/.mozilla/native-messaging-hosts/" + name, "allowed_extensions", extensions},
        {home_.ConfigHome() + "/mozilla/native-messaging-hosts/" + name, "allowed_extensions", extensions},
    };
    for (const auto& m : manifests) {
        SCOPED_TRACE(m.file);
        const auto manifest = ReadJson(m.file);
        EXPECT_EQ(manifest.value("name").toString().toStdString(), browserhost::kHostName);
        EXPECT_EQ(manifest.value("path").toString(), host);
        EXPECT_EQ(manifest.value("type").toString(), "stdio");
        EXPECT_EQ(manifest.value(m.allowKey).toArray(), m.allowed);
        // Exactly five keys: the four checked here plus one more. Any other key the installer adds
        // fails the test.
        EXPECT_EQ(manifest.keys().size(), 5);
    }

    // Uninstalled: the manifests are gone and the host finds no button.
    const HostRun uninstall = RunWithInput({ORVANTA_BIN_DIR "/orvanta-install", "-u", ORVANTA_BIN_DIR}, "");
    EXPECT_TRUE(WIFEXITED(uninstall.status) && WEXITSTATUS(uninstall.status) == 0);
    for (const auto& m : manifests)
        EXPECT_FALSE(std::filesystem::exists(m.file)) << m.file;
    const HostRun run =
        RunWithInput({kHost, kChromiumCaller}, Frames({R"({"type":"open","window":1,"appVersion":""})"}));
    EXPECT_EQ(run.output, Frames({kNotRegistered + R"("window":1})"}));
}

// Buttons are capped: an open past the limit is answered with an error, and a closed window makes room again.
TEST_F(ProtocolTest, OpensPastTheWindowLimitAreRefused)
{
    Register();
    // Must match the host's own cap, which the expected error message also states as 64.
    constexpr int kLimit = 64;
    const auto open = [](int window) {
        return R"({"type":"open","window":)" + std::to_string(window) + R"(,"appVersion":""})";
    };
    std::vector<std::string> sent, expected;
    // Windows 1 to 64 are opened, and the 65th is refused with a failed error that names it.
    for (int window = 1; window <= kLimit + 1; ++window) {
        sent.push_back(open(window));
        expected.push_back(window <= kLimit
                               ? R"({"type":"opened","window":)" + std::to_string(window) + "}"
                               : R"({"error":"failed","message":"Too many windows: the Orvanta button )"
                                 R"(serves at most 64 browser windows at once.","type":"error","window":65})");
    }
    // With the count still at 64, re-announcing window 1 is answered opened. Closing window 2
    // brings the count to 63, so window 66 fits.
    sent.push_back(open(1)); // announced again: no new room taken
    expected.push_back(R"({"type":"opened","window":1})");
    sent.push_back(R"({"type":"close","window":2})");
    expected.push_back(R"({"type":"closed","window":2})");
    sent.push_back(open(66));
    expected.push_back(R"({"type":"opened","window":66})");
    const HostRun run = RunWithInput({kHost, kChromiumCaller}, Frames(sent));
    EXPECT_EQ(run.output, Frames(expected));
}

// The registered library is loaded (and its constructors run) only from an absolute path to a regular file that
// this user or root owns and no one else may change, in a folder no one else may change.
TEST_F(ProtocolTest, LoadsOnlyALibraryNoOneElseCanHavePlaced)
{
    namespace fs = std::filesystem;
    Register();
    // The class the install step registered for the button is read back from the current user's
    // hive. Each case then points that class's library entry at a different file.
    const std::u16string classText =
        platform::RegQueryValue(platform::Hive::CurrentUser, std::u16string(quickpick::kExtensionKey),
                                std::u16string(quickpick::kExtensionClassValue))
            ->Text()
            .value();
    const std::u16string inproc = u"CLSID\\" + classText + u"\\InprocServer32";
    const std::string marker = home_.Root() + "/constructor-ran";
    // Set in this process so that every spawned host inherits it. The marking library's
    // constructor creates this file the moment the library is loaded.
    setenv("ORVANTA_TEST_MARKER", marker.c_str(), 1);

    // Copies of the marking library, each placed as one case needs.
    const auto place = [&](const std::string& folder, fs::perms folderMode, fs::perms fileMode, uid_t owner) {
        fs::create_directories(folder);
        const std::string file = folder + "/libmarker.so";
        fs::copy_file(CONSTRUCTOR_MARKER, file, fs::copy_options::overwrite_existing);
        fs::permissions(file, fileMode, fs::perm_options::replace);
        fs::permissions(folder, folderMode, fs::perm_options::replace);
        // Only the owner is changed. A group of (gid_t)-1 leaves the group as it is. As a non-root
        // user, chown to oneself succeeds.
        EXPECT_EQ(::chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0);
        return file;
    };
    const fs::perms rwxr_xr_x = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    const uid_t me = ::geteuid();
    // This is only used in the case added below for root. An unprivileged user cannot give a file
    // away to another user.
    const uid_t someoneElse = me == 0 ? 65534 : 0; // root is trusted, so a user tests with nobody only as root
    struct LibraryCase {
        const char* what;
        std::string path;
        bool loaded;
    };
    const std::string cwd = fs::current_path();
    // Working from Root makes "relative/libmarker.so" name a real file, the one placed below. The
    // relative case is then refused only for being relative.
    ASSERT_EQ(::chdir(home_.Root().c_str()), 0);
    std::vector<LibraryCase> cases = {
        {"a relative path", "relative/libmarker.so", false},
        {"writable by others", place(home_.Root() + "/open-file", rwxr_xr_x, fs::perms::all, me), false},
        {"writable by its group",
         place(home_.Root() + "/group-file", rwxr_xr_x, rwxr_xr_x | fs::perms::group_write, me), false},
        {"in a folder others may write", place(home_.Root() + "/open-folder", fs::perms::all, rwxr_xr_x, me), false},
        {"a folder", home_.Root() + "/open-folder", false},
        {"a missing file", home_.Root() + "/nowhere/libmarker.so", false},
        {"the user's own, in the user's own folder", place(home_.Root() + "/own", rwxr_xr_x, rwxr_xr_x, me), true},
    };
    // This places the file that the relative path would reach.
    place(home_.Root() + "/relative", rwxr_xr_x, rwxr_xr_x, me);
    // The foreign-owner case needs root to chown the copy to someoneElse, so it is only added when
    // the test runs as root.
    if (me == 0)
        cases.insert(cases.begin(),
                     {"another user's", place(home_.Root() + "/foreign", rwxr_xr_x, rwxr_xr_x, someoneElse), false});
    for (const auto& c : cases) {
        // The marker is removed before each case, so a load in an earlier case cannot make a later
        // case look loaded.
        fs::remove(marker);
        // The class's library path is rewritten in the classes hive for each case, before a fresh
        // host is asked to open a window.
        ASSERT_TRUE(platform::RegSetValue(platform::Hive::ClassesRoot, inproc, u"",
                                          platform::RegValue::String(platform::FromNative(c.path))));
        const HostRun run =
            RunWithInput({kHost, kChromiumCaller}, Frames({R"({"type":"open","window":1,"appVersion":""})"}));
        // Whether the file exists tells whether the library was loaded, independent of anything
        // the host replied.
        EXPECT_EQ(fs::exists(marker), c.loaded) << c.what;
        if (!c.loaded) {
            // A refused library must leave the button unregistered, and the reply must explain
            // that the library is not loaded.
            EXPECT_NE(run.output.find(R"("error":"not-registered")"), std::string::npos) << c.what << run.output;
            EXPECT_NE(run.output.find("is not loaded"), std::string::npos) << c.what << run.output;
        }
    }
    // Restores the directory saved before the chdir, and clears the marker variable so later
    // spawns do not inherit it.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    unsetenv("ORVANTA_TEST_MARKER");
}

// The extensions the build makes carry the suite's version, the one in the project.
TEST(ExtensionManifests, CarryTheProjectVersion)
{
    // Reads the built manifests from the binary folder, not the source ones. Their version must
    // equal the version macro from the project header.
    for (const char* browser : {"chromium", "firefox"}) {
        const auto manifest = ReadJson(std::string(ORVANTA_BIN_DIR "/extensions/") + browser + "/manifest.json");
        EXPECT_EQ(manifest.value("version").toString(), QStringLiteral(ORVANTA_VERSION)) << browser;
    }
}

// Filling: the sites stored in a real vault while a session key is published (this process holds the block, as
// the tray agent would), the host's answers to fill and release as exact frames. Offscreen, a question for the
// user (several matches, an unencrypted page, a frame of another origin) is answered with a refusal.
class FillProtocolTest : public ProtocolTest {
protected:
    void SetUp() override
    {
        // The block holding the session key is created first and then published. block_ keeps it
        // alive for the whole test, the way a running tray agent would.
        block_ = SessionKeyMapping::Create();
        ASSERT_TRUE(block_);
        const std::uint8_t key[16] = {0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98,
                                      0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f, 0x10};
        ASSERT_TRUE(SessionKeyMapping::Publish(key));
        // Five sites are stored: one whose autoSend flag is "1", two on the same host whose
        // addresses differ only in path, one plain-http site and one on a loopback address with a
        // port.
        SiteTable table;
        table.Open();
        table.Load(u"");
        // A field list is read as triples of type, name and value, as the values reply in
        // kBankValues shows. The bank's password holds a quote and a backslash, to test escaping
        // in the JSON replies.
        const FieldList bank = {u"text",        u"user",   u"alice", u"password", u"pass",
                                u"s3cret\"q\\", u"submit", u"go",    u"Log in"};
        const FieldList mail = {u"text", u"login", u"bob", u"password", u"pw", u"hunter2"};
        ASSERT_TRUE(table.InsertEntry(u"Bank", u"https://bank.example/login", u"1", Plain(bank)));
        ASSERT_TRUE(table.InsertEntry(u"Mail", u"https://mail.example/", u"0", Plain(mail)));
        ASSERT_TRUE(table.InsertEntry(u"Mail inbox", u"https://mail.example/inbox", u"0", Plain(mail)));
        ASSERT_TRUE(table.InsertEntry(u"Plain", u"http://plain.example/", u"0", Plain(mail)));
        ASSERT_TRUE(table.InsertEntry(u"Local", u"http://127.0.0.1:8000/", u"0", Plain(mail)));
    }

    // Turns a field list into the base64 text the vault stores. It encodes into a buffer of the
    // vault's value size, then base64-encodes only the bytes written.
    static std::u16string Plain(const FieldList& list)
    {
        std::uint8_t buffer[SiteTable::kValueBufferSize];
        std::size_t length = 0;
        EXPECT_TRUE(EncodeFieldList(list, buffer, sizeof buffer, length));
        return platform::FromAnsi(Base64Encode(buffer, length));
    }

    // A release message for window 3. The top address is added only when it is given, so an empty
    // top means the message has no top key.
    static std::string Release(const std::string& site, const std::string& address, const std::string& top = {})
    {
        return R"({"type":"release","window":3,"site":")" + site + R"(","address":")" + address + "\"" +
               (top.empty() ? "" : R"(,"top":")" + top + "\"") + "}";
    }

    SessionKeyMapping::Handle block_;
};

const std::string kBankValues =
    R"({"autoSend":"1","fields":[{"name":"user","type":"text","value":"alice"},)"
    R"({"name":"pass","type":"password","value":"s3cret\"q\\"},{"name":"go","type":"submit","value":"Log in"}],)"
    R"("site":"Bank","type":"values","window":3})";

// Every fill and save error in these tests is about window 3, so only the code and the message
// vary.
std::string ErrorFrame(const std::string& code, const std::string& message)
{
    return R"({"error":")" + code + R"(","message":")" + message + R"(","type":"error","window":3})";
}

TEST_F(FillProtocolTest, FillAndReleaseAnswerFrameByFrame)
{
    // The host log path is set before the cases, so each spawned host writes to this file, and it
    // is read after the loop.
    const std::string log = home_.Root() + "/host.log";
    ::setenv("ORVANTA_HOST_LOG", log.c_str(), 1);
    // Matching, traced. A subdomain and a query still match Bank. A different scheme, host or port
    // gives no-match. A javascript: address gives no-match even when it contains a matching text.
    // Two stored sites match the inbox page, which needs a question, so the answer is no-display.
    // For release, the frame's origin must match the site. A top of another origin, or a
    // plain-http page other than the loopback one, is declined.
    const Case cases[] = {
        {"which site belongs to a page",
         false,
         Frames({R"({"type":"fill","window":3,"address":"https://www.bank.example/start?x=1"})",
                 R"({"type":"fill","window":3,"address":"https://other.example/"})",
                 R"({"type":"fill","window":3,"address":"http://bank.example/login"})",
                 R"({"type":"fill","window":3,"address":"javascript:'https://bank.example/'"})",
                 R"({"type":"fill","window":3,"address":"http://127.0.0.1:8000/login"})",
                 R"({"type":"fill","window":3,"address":"http://127.0.0.1:8001/login"})",
                 R"({"type":"fill","window":3,"address":"https://mail.example/inbox/1"})",
                 R"({"type":"fill","window":3})"}),
         {R"({"result":"site","site":"Bank","type":"fill","window":3})",
          R"({"result":"no-match","type":"fill","window":3})", R"({"result":"no-match","type":"fill","window":3})",
          R"({"result":"no-match","type":"fill","window":3})",
          R"({"result":"site","site":"Local","type":"fill","window":3})",
          R"({"result":"no-match","type":"fill","window":3})",
          ErrorFrame("no-display", "There is no display to show the menu on."),
          ErrorFrame("bad-message", "The message has no address.")}},
        {"values only for a frame the site's address matches",
         false,
         Frames({Release("Bank", "https://bank.example/login?next=%2F"), Release("Bank", "https://evil.example/login"),
                 Release("Bank", "http://bank.example/login"), Release("Bank", "https://bank.example.evil.test/"),
                 Release("Nobody", "https://bank.example/login"),
                 Release("Bank", "https://bank.example/login", "https://evil.example/"),
                 Release("Bank", "https://bank.example/", "https://bank.example/other"),
                 Release("Plain", "http://plain.example/"), Release("Local", "http://127.0.0.1:8000/"),
                 R"({"type":"release","window":3,"address":"https://bank.example/"})"}),
         {kBankValues, ErrorFrame("mismatch", "The page does not belong to the site."),
          ErrorFrame("mismatch", "The page does not belong to the site."),
          ErrorFrame("mismatch", "The page does not belong to the site."),
          ErrorFrame("unknown-site", "The vault holds no site of that name."),
          ErrorFrame("declined", "Not filled: the frame is not of the page's origin."), kBankValues,
          ErrorFrame("declined", "Not filled: the page is not encrypted."),
          R"({"autoSend":"0","fields":[{"name":"login","type":"text","value":"bob"},)"
          R"({"name":"pw","type":"password","value":"hunter2"}],"site":"Local","type":"values","window":3})",
          ErrorFrame("bad-message", "The message names no site.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunWithInput({kHost, kChromiumCaller}, c.input);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_EQ(run.output, Frames(c.replies));
    }
    // The log shows every reply, the values only by their lengths.
    const std::string written = testing_support::ReadFile(log);
    ::unsetenv("ORVANTA_HOST_LOG");
    // "alice" is five characters, so the log shows the value by its length only.
    EXPECT_NE(written.find(R"j("value":"(5 characters)")j"), std::string::npos) << written;
    // None of the stored user names or passwords may appear anywhere in the log.
    for (const char* secret : {"alice", "s3cret", "hunter2", "bob"})
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
}

// The host keeps what it read of the vault between messages and reads it again once another program has changed
// it: a site added, a value changed, the whole file put back from elsewhere. Its open vault never holds the other
// programs up (they would fail with "database is locked").
TEST_F(FillProtocolTest, AnswersFollowTheVaultAsOtherProgramsChangeIt)
{
    LiveHost host({kHost, kChromiumCaller});
    const std::string fillShop = R"({"type":"fill","window":3,"address":"https://shop.example/cart"})";
    const std::string shopFound = R"({"result":"site","site":"Shop","type":"fill","window":3})";
    const std::string noMatch = R"({"result":"no-match","type":"fill","window":3})";
    auto shopValues = [](const std::string& password) {
        return R"({"autoSend":"0","fields":[{"name":"login","type":"text","value":"carol"},)"
               R"({"name":"pw","type":"password","value":")" +
               password + R"("}],"site":"Shop","type":"values","window":3})";
    };
    // The first answer comes before the shop exists. The bytes read just after are that state of
    // the vault, and they are later put back.
    EXPECT_EQ(host.Ask(fillShop), noMatch);
    std::u16string vaultPath;
    ASSERT_TRUE(VaultPaths::GetDatabasePath(vaultPath));
    const std::string vault = platform::ToAnsi(vaultPath);
    const std::string before = testing_support::ReadFile(vault);
    {
        SiteTable table;
        table.Open();
        table.Load(u"");
        ASSERT_TRUE(table.InsertEntry(u"Shop", u"https://shop.example/", u"0",
                                      FieldList{u"text", u"login", u"carol", u"password", u"pw", u"first"}));
    }
    // The same host process now finds the shop, so it reread the vault after the insert.
    EXPECT_EQ(host.Ask(fillShop), shopFound);
    EXPECT_EQ(host.Ask(Release("Shop", "https://shop.example/cart")), shopValues("first"));
    {
        SiteTable table;
        table.Open();
        table.Load(u"");
        // Only the password changes. The next release must return the new value, not a value kept
        // from the earlier read.
        ASSERT_TRUE(table.UpdateCredentials(u"Shop", u"carol", u"second"));
    }
    EXPECT_EQ(host.Ask(Release("Shop", "https://shop.example/cart")), shopValues("second"));
    // Another file in the vault's place: the one without the shop.
    const std::string replacement = vault + ".new";
    // The old bytes are written beside the vault and renamed over it. The vault is replaced as a
    // whole file in one step, with no partial state between.
    testing_support::WriteFile(replacement, before);
    ASSERT_EQ(std::rename(replacement.c_str(), vault.c_str()), 0);
    // After the replacement the shop is gone but Bank remains, so the host reads the new file and
    // not the one it had open.
    EXPECT_EQ(host.Ask(fillShop), noMatch);
    EXPECT_EQ(host.Ask(R"({"type":"fill","window":3,"address":"https://bank.example/login"})"),
              R"({"result":"site","site":"Bank","type":"fill","window":3})");
    const int status = host.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FillProtocolTest, OnlyOurExtensionsAreAnswered)
{
    // One fill for Bank per caller. Only callers in our form get the site, and every other caller
    // gets the refused frame and exit status 1.
    const std::string fill = Frames({R"({"type":"fill","window":3,"address":"https://bank.example/"})"});
    const std::string refused =
        Frames({R"({"error":"refused","message":"This host answers only the Orvanta extensions.","type":"error"})"});
    // A caller comes in one of two forms: a single origin argument, or a manifest path followed by
    // the add-on id. The refused cases check the wrong id, a bare id, and an id in the wrong
    // argument position.
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool answered;
    } callers[] = {
        {"Chromium, our origin", {kHost, kChromiumCaller}, true},
        {"Firefox, our add-on",
         {kHost, "/home/u/.mozilla/native-messaging-hosts/org.orvanta.quickpick.json",
          std::string(browserhost::kFirefoxExtensionId)},
         true},
        {"no caller", {kHost}, false},
        {"another extension's origin", {kHost, "chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, false},
        {"our id without the origin's form", {kHost, std::string(browserhost::kChromiumExtensionId)}, false},
        {"another add-on", {kHost, "/path/manifest.json", "other@example.org"}, false},
        {"our add-on id in the wrong place", {kHost, std::string(browserhost::kFirefoxExtensionId)}, false},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunWithInput(c.args, fill);
        if (c.answered) {
            EXPECT_EQ(run.output, Frames({R"({"result":"site","site":"Bank","type":"fill","window":3})"}));
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
        } else {
            EXPECT_EQ(run.output, refused);
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
        }
    }
}

TEST_F(FillProtocolTest, LoggedOffRunsTheLogonToolFirst)
{
    // The host in a program folder of its own, beside a stand-in logon tool whose exit code the case chooses.
    const std::filesystem::path folder = home_.Root() + "/programs";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kHost, folder / "quickpick-host");
    std::filesystem::copy_file(ORVANTA_TEST_BIN_DIR "/test_child", folder / "Unlocker");
    const std::string host = (folder / "quickpick-host").string();
    // With the published key cleared, nobody is logged on, so a release must first start the logon
    // tool.
    ASSERT_TRUE(SessionKeyMapping::Clear());
    const struct {
        const char* name;
        const char* exitCode;
        std::string reply;
    } cases[] = {
        {"the logon fails", "1", ErrorFrame("logged-off", "Nobody is logged on: the logon did not succeed.")},
        // Exit code 0 from a tool that published nothing: the values still cannot be read.
        {"the logon says yes but publishes nothing", "0", ErrorFrame("logged-off", "Nobody is logged on.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("ORVANTA_TEST_EXIT_Unlocker", c.exitCode, 1);
        const HostRun run = RunWithInput({host, kChromiumCaller}, Frames({Release("Bank", "https://bank.example/")}));
        EXPECT_EQ(run.output, Frames({c.reply}));
    }
    ::unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    // Matching needs nobody logged on: it reads names and addresses only.
    const HostRun match = RunWithInput({host, kChromiumCaller},
                                       Frames({R"({"type":"fill","window":3,"address":"https://bank.example/"})"}));
    // Matching reads only names and addresses, so it succeeds without any key being published.
    EXPECT_EQ(match.output, Frames({R"({"result":"site","site":"Bank","type":"fill","window":3})"}));
}

// Saving a submitted login: every field of the message bounded, the never list, the logon, and the answers that
// need no question. Offscreen nobody can be asked: a login that needs the question is refused with no-display,
// and nothing is stored. No value sent ever shows in a reply or the log.
class SaveProtocolTest : public FillProtocolTest {
protected:
    // Each case's message through a host of its own, its reply as given; what the hosts logged.
    template <typename Cases>
    std::string RepliesLogged(const Cases& cases)
    {
        // All hosts in the loop write to one log file, which is read back after the last case so
        // that values can be searched for across every case.
        const std::string log = home_.Root() + "/host.log";
        ::setenv("ORVANTA_HOST_LOG", log.c_str(), 1);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Each message goes to a fresh host as a single frame, so one case's refusal cannot
            // affect the next.
            const HostRun run = RunWithInput({kHost, kChromiumCaller}, Frames({c.message}));
            EXPECT_EQ(run.output, Frames({c.reply}));
        }
        ::unsetenv("ORVANTA_HOST_LOG");
        return testing_support::ReadFile(log);
    }

    static std::string Input(const std::string& type, const std::string& name, const std::string& value,
                             const std::string& visible = "true")
    {
        // An input object with an empty id. The visible value is written raw, not quoted, so a
        // case can pass "\"yes\"" to make it a string instead of a boolean.
        return R"({"type":")" + type + R"(","name":")" + name + R"(","id":"","value":")" + value + R"(","visible":)" +
               visible + "}";
    }
    static std::string Save(const std::string& address, const std::vector<std::string>& inputs,
                            const std::string& extra = {})
    {
        std::string list;
        for (const auto& input : inputs)
            list += (list.empty() ? "" : ",") + input;
        // Inputs are joined with commas. Extra text is placed just before the closing brace, so it
        // must start with a comma, as in ,"top":... or ,"submit":....
        return R"({"type":"save","window":3,"address":")" + address + R"(","inputs":[)" + list + "]" + extra + "}";
    }
    static std::string Saved(const std::string& result, const std::string& site = {})
    {
        return R"({"result":")" + result + "\"" + (site.empty() ? "" : R"(,"site":")" + site + "\"") +
               R"(,"type":"saved","window":3})";
    }
    // Counts the stored sites through a fresh table, so it shows what the hosts actually wrote to
    // the vault.
    static std::size_t SiteCount()
    {
        SiteTable table;
        table.Open();
        table.LoadForReading(u"");
        return table.Count();
    }
};

// Each value a case sends holds this mark, so that the log and the replies can be searched for any of them.
const std::string kMark = "v4LuE";

TEST_F(SaveProtocolTest, RefusesEveryFieldOutOfBounds)
{
    const std::string user = Input("text", "user", kMark + "user");
    const std::string pass = Input("password", "pw", kMark + "pw");
    const auto bad = [](const std::string& message) { return ErrorFrame("bad-message", message); };
    const std::string badAddress = "The address is no http or https address of at most 2048 characters.";
    const std::string badInput = "An input's name or id is no string or longer than 256 characters.";
    const std::string badValue = "An input's value is missing, no string or longer than 1024 characters.";
    const std::string badSubmit = "submit is no object of a name and a label of at most 256 characters.";
    // Allowing one over the limit of 100 inputs.
    std::vector<std::string> manyInputs(101, pass);
    const struct {
        const char* name;
        std::string message;
        std::string reply;
    } cases[] = {
        {"no address", R"({"type":"save","window":3,"inputs":[]})", bad(badAddress)},
        {"a data: address", Save("data:text/html,x", {user, pass}), bad(badAddress)},
        {"a file: address", Save("file:///tmp/login.html", {user, pass}), bad(badAddress)},
        {"an address over 2048 characters", Save("https://bank.example/" + std::string(2028, 'a'), {user, pass}),
         bad(badAddress)},
        {"an http address without a host", Save("http:///x", {user, pass}),
         bad("The address is no http or https address.")},
        {"a top that is no web address", Save("https://bank.example/", {user, pass}, R"(,"top":"about:blank")"),
         bad("top is no http or https address of at most 2048 characters.")},
        {"no inputs", R"({"type":"save","window":3,"address":"https://bank.example/"})",
         bad("The message has no inputs.")},
        {"inputs no list", R"({"type":"save","window":3,"address":"https://bank.example/","inputs":{}})",
         bad("The message has no inputs.")},
        {"101 inputs", Save("https://bank.example/", manyInputs), bad("The form has more than 100 inputs.")},
        {"an input no object", Save("https://bank.example/", {user, "\"" + kMark + "\""}),
         bad("An input is no object.")},
        {"a type over 32 characters", Save("https://bank.example/", {Input(std::string(33, 't'), "u", kMark)}),
         bad("An input's type is missing or longer than 32 characters.")},
        {"a name over 256 characters", Save("https://bank.example/", {Input("text", std::string(257, 'n'), kMark)}),
         bad(badInput)},
        {"an id no string",
         Save("https://bank.example/", {R"({"type":"text","id":7,"value":")" + kMark + R"(","visible":true})"}),
         bad(badInput)},
        {"a value over 1024 characters",
         Save("https://bank.example/", {Input("text", "u", kMark + std::string(1020, 'x'))}), bad(badValue)},
        {"a value no string",
         Save("https://bank.example/", {R"({"type":"text","name":"u","value":12345,"visible":true})"}), bad(badValue)},
        {"visible no boolean", Save("https://bank.example/", {Input("text", "u", kMark, "\"yes\"")}),
         bad("An input's visible is no boolean.")},
        {"a label over 256 characters",
         Save("https://bank.example/", {user, pass},
              R"(,"submit":{"name":"go","label":")" + std::string(257, 'l') + "\"}"),
         bad(badSubmit)},
        {"submit no object", Save("https://bank.example/", {user, pass}, R"(,"submit":"go")"), bad(badSubmit)},
        // At the bounds: read, and then refused as too long for the vault's value buffers.
        {"a value of 1024 characters",
         Save("https://bank.example/", {user, Input("password", "pw", kMark + std::string(1019, 'x'))}),
         ErrorFrame("failed", "The form's fields are too long to be stored.")},
    };
    // No mark may show in any reply or in the log. The site count stays at the five stored in
    // SetUp, so no refused message stored anything.
    EXPECT_EQ(RepliesLogged(cases).find(kMark), std::string::npos);
    EXPECT_EQ(SiteCount(), 5u);
}

TEST_F(SaveProtocolTest, AnswersWithoutAQuestionWhereNoneIsNeeded)
{
    // The entry is written with the port. The https address without a port in the first case must
    // still match it.
    ASSERT_TRUE(NeverSaveList::Add("https://blocked.example:443"));
    {
        SiteTable table;
        table.Open();
        table.LoadForReading(u"");
        // Four triples: domain, user, password. A changed password could not keep the domain
        // field, so that change is refused before anyone would be asked.
        const FieldList corp = {u"text", u"domain", u"CORP", u"text", u"user", u"gil", u"password", u"pw", u"g1"};
        ASSERT_TRUE(table.InsertEntry(u"Corp", u"https://corp.example/", u"0", Plain(corp)));
    }
    const std::string alice = Input("text", "user", "alice");
    const struct {
        const char* name;
        std::string message;
        std::string reply;
    } cases[] = {
        {"the origin is on the never list",
         Save("https://blocked.example/login", {Input("text", "user", kMark), Input("password", "pw", kMark)}),
         Saved("blocked")},
        {"the never list counts the frame's origin, not the tab's",
         Save("https://bank.example/login", {alice, Input("password", "pw", R"(s3cret\"q\\)")},
              R"(,"top":"https://blocked.example/")"),
         Saved("unchanged", "Bank")},
        {"the values of a stored site",
         Save("https://bank.example/login?next=1#top", {alice, Input("password", "pass", R"(s3cret\"q\\)")},
              R"(,"submit":{"name":"go","label":"Log in"})"),
         Saved("unchanged", "Bank")},
        {"no password input", Save("https://bank.example/", {Input("text", "q", kMark)}), Saved("no-login")},
        {"a hidden password input",
         Save("https://bank.example/", {Input("text", "u", kMark), Input("password", "pw", kMark, "false")}),
         Saved("no-login")},
        {"an empty password input",
         Save("https://bank.example/", {Input("text", "u", kMark), Input("password", "pw", "")}), Saved("no-login")},
        {"a new login needs the question: nobody to ask offscreen",
         Save("https://new.example/", {Input("text", "u", kMark), Input("password", "pw", kMark)}),
         ErrorFrame("no-display", "There is no display to ask on.")},
        {"a stored login with a domain field, the same values",
         Save("https://corp.example/",
              {Input("text", "domain", "CORP"), Input("text", "user", "gil"), Input("password", "pw", "g1")}),
         Saved("unchanged", "Corp")},
        // The change would write the user name into the domain field: refused before anyone is asked.
        {"a changed password the change cannot keep the other fields for",
         Save("https://corp.example/",
              {Input("text", "domain", "CORP"), Input("text", "user", "gil"), Input("password", "pw", kMark)}),
         ErrorFrame("failed", "The stored login has more fields than a password change here can keep: change it "
                              "in the editor.")},
        {"a changed password needs the question too",
         Save("https://bank.example/login", {alice, Input("password", "pass", kMark)}),
         ErrorFrame("no-display", "There is no display to ask on.")},
    };
    // Besides the replies checked per case, at least one unchanged result must show in the log,
    // and no sent value may.
    const std::string written = RepliesLogged(cases);
    EXPECT_NE(written.find(R"("result":"unchanged")"), std::string::npos) << written;
    for (const std::string& secret : {kMark, std::string("s3cret"), std::string("alice")})
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    // Six sites: the five from SetUp and Corp. No answer given here stored anything new.
    EXPECT_EQ(SiteCount(), 6u);
    // The never list holds only the entry added above. Answering blocked did not add to it.
    EXPECT_EQ(NeverSaveList::Origins(), std::vector<std::string>{"https://blocked.example:443"});
}

TEST_F(SaveProtocolTest, LoggedOffRunsTheLogonToolAndSavesNothingWhenItIsCancelled)
{
    const std::filesystem::path folder = home_.Root() + "/programs";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kHost, folder / "quickpick-host");
    std::filesystem::copy_file(ORVANTA_TEST_BIN_DIR "/test_child", folder / "Unlocker");
    const std::string host = (folder / "quickpick-host").string();
    const std::string started = home_.Root() + "/started.log";
    ASSERT_TRUE(SessionKeyMapping::Clear());
    ::setenv("ORVANTA_TEST_EXIT_Unlocker", "1", 1);
    ::setenv("ORVANTA_TEST_LOG", started.c_str(), 1);
    // A new login with a visible, non-empty password, so the host needs the logon before it could
    // save.
    const std::string login = Save("https://new.example/", {Input("text", "u", kMark), Input("password", "pw", kMark)});
    const HostRun run = RunWithInput({host, kChromiumCaller}, Frames({login}));
    EXPECT_EQ(run.output, Frames({ErrorFrame("logged-off", "Nobody is logged on: the logon did not succeed.")}));
    EXPECT_EQ(testing_support::ReadFile(started).rfind("Unlocker", 0), 0u);
    // Nothing to save: no logon is asked for.
    std::filesystem::remove(started);
    const HostRun nothing =
        RunWithInput({host, kChromiumCaller}, Frames({Save("https://new.example/", {Input("text", "q", kMark)})}));
    EXPECT_EQ(nothing.output, Frames({Saved("no-login")}));
    EXPECT_FALSE(std::filesystem::exists(started));
    ::unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    ::unsetenv("ORVANTA_TEST_LOG");
    // Still only the five sites from SetUp: the cancelled logon stored nothing.
    EXPECT_EQ(SiteCount(), 5u);
}

} // namespace
