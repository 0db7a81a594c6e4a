#pragma once
// Copying a user name or password for pasting elsewhere. The text goes onto the clipboard and the primary
// selection, marked "x-kde-passwordManagerHint: secret" so that clipboard managers keep it out of their history,
// and is cleared again after a delay, when the copy is replaced by a new one, and when this object goes (the
// end of the program) -- each time only if the clipboard still holds our copy: a text someone copied meanwhile
// is left alone. The copied text is never written anywhere else.
//
// With a Qt application the copy goes through Qt (X11, or Wayland when Qt runs on it). Without one, on a Wayland
// session without X, it goes through the wl-copy and wl-paste programs (package wl-clipboard), which offer plain
// text only (no hint). Otherwise copying is not available and Copy says so.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <string>

class QMimeData;

namespace platform {

class SecretClipboard : public QObject {
    Q_OBJECT
public:
    enum class Route { Qt, WlCopy, None };

    // The format name and value of the hint.
    static constexpr const char* kHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char* kHintValue = "secret";

    // Whether a program without windows should make a QGuiApplication to copy: there is an X display (or a Qt
    // platform was chosen explicitly).
    static bool WantsGuiApplication();
    // Where a copy goes in this process as it is now.
    static Route ChooseRoute();
    // Why copying is not available here (for Route::None), one line.
    static std::string UnavailableReason();

    explicit SecretClipboard(QObject* parent = nullptr);
    ~SecretClipboard() override;
    SecretClipboard(const SecretClipboard&) = delete;
    SecretClipboard& operator=(const SecretClipboard&) = delete;

    // Copies `text`, clearing it after `clearSeconds`. A copy still pending is cleared first. false when copying
    // is not available or failed (UnavailableReason says why for the former).
    [[nodiscard]] bool Copy(const std::u16string& text, std::uint32_t clearSeconds);
    // Clears now, if the clipboard still holds our copy; forgets the copy either way. Emits Finished when a copy
    // was pending.
    void ClearNow();
    bool Pending() const { return pending_; }

signals:
    // The copy is over: `cleared` when it was still there and has been cleared, false when another text had
    // taken its place.
    void Finished(bool cleared);

private:
    bool CopyWithQt(const std::u16string& text);
    bool CopyWithWlCopy(const std::u16string& text);
    bool StillOursWithQt() const;
    bool StillOursWithWlCopy(bool primary) const;
    void Finish();

    Route route_ = Route::None;
    bool pending_ = false;
    QTimer timer_;
    QPointer<QMimeData> clipboardData_;
    QPointer<QMimeData> selectionData_;
    QByteArray digest_; // of the text handed to wl-copy: enough to recognise it, not to recover it
};

} // namespace platform
