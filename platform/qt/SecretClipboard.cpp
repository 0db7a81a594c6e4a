/*
 * Puts a secret text on the clipboard and primary selection, then takes it back later. Copy picks
 * a route: Qt's clipboard when a QGuiApplication exists, otherwise the wl-copy program. It places
 * the text and arms a single-shot timer whose timeout runs ClearNow. ClearNow, which Copy and the
 * destructor also call, first checks that the clipboard still holds our copy, by comparing
 * QMimeData pointers on the Qt route or SHA-256 digests of what wl-paste returns. It then clears
 * the copy and emits Finished, and Finish drops the remembered data so that a later check cannot
 * match an old copy.
 */
#include "platform/qt/SecretClipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include "platform/Secure.h"
#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {
namespace {

// Limit for each wait on a helper program, in milliseconds: starting, finishing, and the extra
// wait after a kill.
constexpr int kProcessMillis = 10000;

// A variable set to the empty string counts as unset.
bool Set(const char* name)
{
    const auto value = posix::Env(name);
    return value && !value->empty();
}

QString Program(const char* name)
{
    // Empty when the program is not on the search path, which is what ChooseRoute tests for.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a wl-clipboard program to its end (wl-copy itself forks a server and returns), feeding it `input` on
// standard input, never on the command line. Output is collected only when asked for.
bool RunTool(const QString& program, const QStringList& args, const QByteArray& input, QByteArray* output)
{
    QProcess process;
    // With no reader, the child's output goes to the null device rather than into a pipe nobody
    // drains.
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(kProcessMillis))
        return false;
    if (!input.isEmpty())
        process.write(input);
    // Closing standard input gives the program end of file, so it stops reading the text and can
    // finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(kProcessMillis)) {
        // The program overran its time: it is killed and waited for once more so it is reaped, and
        // the run counts as failed.
        process.kill();
        process.waitForFinished(kProcessMillis);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // A crash and a nonzero exit code both count as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The UTF-8 bytes of the text, in a buffer that is wiped when the caller is done with it.
QByteArray Utf8(const std::u16string& text)
{
    std::string bytes = ToAnsi(text);
    QByteArray result(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The intermediate std::string is wiped so that only the returned buffer holds the bytes.
    SecureWipe(bytes);
    return result;
}

void Wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

} // namespace

bool SecretClipboard::WantsGuiApplication()
{
    // Only non-empty values count; a set WAYLAND_DISPLAY alone does not ask for one, since
    // ChooseRoute can then use wl-copy instead.
    return Set("DISPLAY") || Set("QT_QPA_PLATFORM");
}

SecretClipboard::Route SecretClipboard::ChooseRoute()
{
    // qobject_cast fails for a plain QCoreApplication, so a console application falls through to
    // the wl-copy checks.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Route::Qt;
    // Both programs are required because wl-paste is needed later to recognise our copy before
    // clearing it.
    if (Set("WAYLAND_DISPLAY") && !Program("wl-copy").isEmpty() && !Program("wl-paste").isEmpty())
        return Route::WlCopy;
    return Route::None;
}

std::string SecretClipboard::UnavailableReason()
{
    if (Set("WAYLAND_DISPLAY"))
        return "copying is not available: this Wayland session has no X display, and wl-copy and wl-paste (package "
               "wl-clipboard) are not installed";
    return "copying is not available: there is no display (neither X nor Wayland) to hold a clipboard";
}

SecretClipboard::SecretClipboard(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SecretClipboard::ClearNow);
}

SecretClipboard::~SecretClipboard()
{
    // Before the application goes: Qt would otherwise hand a copy it still owns to a clipboard manager.
    if (pending_) {
        // Signals are blocked so that Finished reaches no receiver while the object is being
        // destroyed.
        const QSignalBlocker quiet(this);
        ClearNow();
    }
}

bool SecretClipboard::Copy(const std::u16string& text, std::uint32_t clearSeconds)
{
    // A copy still pending is cleared only if still ours, and is reported through Finished before
    // the new one is placed.
    ClearNow();
    // The route is chosen for each copy and kept, so ClearNow uses the same route even if the
    // environment changes in between.
    route_ = ChooseRoute();
    bool copied = false;
    if (route_ == Route::Qt)
        copied = CopyWithQt(text);
    else if (route_ == Route::WlCopy)
        copied = CopyWithWlCopy(text);
    if (!copied)
        return false;
    pending_ = true;
    // With clearSeconds 0 the timer fires at the next pass of the event loop; clearing by timer
    // needs a running event loop.
    timer_.start(std::chrono::seconds(clearSeconds));
    return true;
}

bool SecretClipboard::CopyWithQt(const std::u16string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const auto makeData = [&text] {
        auto* data = new QMimeData; // the clipboard takes it over
        QString copy = QString::fromStdU16String(text);
        data->setText(copy);
        SecureWipe(copy.data(), static_cast<std::size_t>(copy.size()) * sizeof(QChar));
        data->setData(QString::fromLatin1(kHintFormat), QByteArray(kHintValue));
        return data;
    };
    // The clipboard and the selection each get their own QMimeData because the clipboard takes
    // over each object it is given. A QPointer turns null once the clipboard deletes its data
    // after being replaced, which StillOursWithQt reads as not ours.
    clipboardData_ = makeData();
    clipboard->setMimeData(clipboardData_, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) {
        selectionData_ = makeData();
        clipboard->setMimeData(selectionData_, QClipboard::Selection);
    }
    return true;
}

bool SecretClipboard::CopyWithWlCopy(const std::u16string& text)
{
    QByteArray bytes = Utf8(text);
    // Only the digest is kept for the later comparison; the bytes themselves are wiped below.
    digest_ = Digest(bytes);
    const QString copy = Program("wl-copy");
    const bool copied = RunTool(copy, {}, bytes, nullptr);
    // The primary selection is a nicety: a compositor without it does not fail the copy.
    if (copied)
        static_cast<void>(RunTool(copy, {QStringLiteral("--primary")}, bytes, nullptr));
    Wipe(bytes);
    return copied;
}

bool SecretClipboard::StillOursWithQt() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboardData_)
        return false;
    // Platforms that track ownership (X11, Wayland) say so; the others hand back the data that was set.
    return clipboard->ownsClipboard() || clipboard->mimeData(QClipboard::Clipboard) == clipboardData_.data();
}

bool SecretClipboard::StillOursWithWlCopy(bool primary) const
{
    // Without --no-newline, wl-paste may append a newline, and an unchanged copy would then no
    // longer match the digest.
    QStringList args = {QStringLiteral("--no-newline")};
    if (primary)
        args << QStringLiteral("--primary");
    QByteArray pasted;
    // A failing wl-paste counts as not ours, so nothing gets cleared.
    if (!RunTool(Program("wl-paste"), args, {}, &pasted))
        return false;
    const bool ours = Digest(pasted) == digest_;
    Wipe(pasted);
    return ours;
}

void SecretClipboard::ClearNow()
{
    timer_.stop();
    if (!pending_)
        return;
    bool cleared = false;
    if (route_ == Route::Qt) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            if (StillOursWithQt()) {
                clipboard->clear(QClipboard::Clipboard);
                cleared = true;
            }
            // The selection is tested and cleared on its own and does not affect `cleared`, which
            // reports the clipboard only.
            if (selectionData_ &&
                (clipboard->ownsSelection() || clipboard->mimeData(QClipboard::Selection) == selectionData_.data()))
                clipboard->clear(QClipboard::Selection);
        }
    } else if (route_ == Route::WlCopy) {
        if (StillOursWithWlCopy(false))
            cleared = RunTool(Program("wl-copy"), {QStringLiteral("--clear")}, {}, nullptr);
        if (StillOursWithWlCopy(true))
            static_cast<void>(
                RunTool(Program("wl-copy"), {QStringLiteral("--primary"), QStringLiteral("--clear")}, {}, nullptr));
    }
    // State is forgotten whether or not anything was cleared, so further calls do nothing until
    // the next Copy.
    Finish();
    emit Finished(cleared);
}

void SecretClipboard::Finish()
{
    pending_ = false;
    // Clearing a QPointer only drops the reference; the clipboard still owns the data.
    clipboardData_.clear();
    selectionData_.clear();
    digest_.clear();
}

} // namespace platform
