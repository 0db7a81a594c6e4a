#pragma once
// The host's hidden top-level window: the frame window every button's site reports, and so the owner the
// button names when it opens an address. The window layer hands a web address to the owner window when that
// window takes addresses (openAddress); the host takes it while a click's extension can open it itself, so
// that the chosen site opens in the browser whose button was pressed. Otherwise the desktop's handler opens it.
#include <QWidget>
#include <functional>
#include <string>

namespace browserhost {

class BrowserFrame : public QWidget {
    Q_OBJECT
public:
    using Taker = std::function<bool(const std::u16string& address)>;

    // Set for the length of one click; empty: no address is taken.
    void SetTaker(Taker taker) { taker_ = std::move(taker); }

    // true when the address was taken (the desktop's handler is then not asked).
    Q_INVOKABLE bool openAddress(const QString& address);

private:
    Taker taker_;
};

} // namespace browserhost
