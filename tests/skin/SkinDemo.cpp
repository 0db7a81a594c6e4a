// Shows the setup tool's dialog with a theme, or grabs it to a PNG file.
// skin_demo [--theme FILE] [--sizable] [--inactive] [--focus ID] [--grab FILE]
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "platform/Text.h"
#include "skin/ApplySkin.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"
#include "tests/skin/SetupTemplate.h"
#include "ui/CDialog.h"

namespace {

// Applies the theme during its own initialisation, after the base class has made the controls. It
// keeps the skin objects as members so they live as long as the dialog.
class DemoDialog : public ui::CDialog {
public:
    DemoDialog(std::uint32_t extraStyle, std::u16string themePath)
        : ui::CDialog(skin_test::SetupTemplate(extraStyle)), themePath_(std::move(themePath))
    {
    }

    bool OnInitDialog() override
    {
        ui::CDialog::OnInitDialog();
        SetIcon(QIcon(QStringLiteral(ORVANTA_BIN_DIR "/icon/fav.ico")));
        // A theme that fails to load is reported, but the dialog still shows with the standard
        // look.
        if (!ApplySkin(*this, themePath_, skinWin_, bitmap_))
            std::fprintf(stderr, "theme not loaded: the standard look is shown\n");
        EnableDlgItem(ui::IDOK, false); // as the setup tool starts
        return true;
    }

    CSkinWin& Skin() { return skinWin_; }

private:
    std::u16string themePath_;
    CSkinWin skinWin_;
    CMyBitmap bitmap_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::u16string themePath = platform::FromNative(ORVANTA_BIN_DIR "/skin/normalstyle/theme.ini");
    QString grab;
    std::uint32_t extraStyle = 0;
    bool inactive = false;
    int focus = 0;
    const QStringList args = app.arguments();
    // Options that take a value consume the next argument only when there is one. Any other
    // argument, or a value option at the end, prints the usage and exits with 2.
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--theme") && hasValue)
            themePath = args[++i].toStdU16String();
        else if (arg == QLatin1String("--grab") && hasValue)
            grab = args[++i];
        else if (arg == QLatin1String("--focus") && hasValue)
            focus = args[++i].toInt();
        else if (arg == QLatin1String("--sizable"))
            extraStyle = ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX;
        else if (arg == QLatin1String("--inactive"))
            inactive = true;
        else {
            std::fprintf(stderr, "usage: skin_demo [--theme FILE] [--sizable] [--inactive] [--focus ID] "
                                 "[--grab FILE]\n");
            return 2;
        }
    }

    DemoDialog dialog(extraStyle, themePath);
    // Without --grab the dialog runs modally, and its result is the exit code.
    if (grab.isEmpty())
        return dialog.DoModal();

    dialog.Create(nullptr);
    dialog.show();
    // The event loop runs for 100 ms with the window shown; only after it returns are focus and
    // activity set and the grab taken.
    QTimer::singleShot(100, &app, &QApplication::quit);
    app.exec();
    // An id that names no control is ignored.
    if (focus != 0 && dialog.GetDlgItem(focus))
        dialog.GetDlgItem(focus)->setFocus();
    dialog.Skin().SetActive(!inactive);
    // A failed write exits with 1.
    if (!dialog.grab().save(grab)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(grab));
        return 1;
    }
    return 0;
}
