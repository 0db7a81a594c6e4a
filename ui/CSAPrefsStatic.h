#pragma once
// The caption band of the page host: the selected page's title in bold Verdana at the left and a fixed text at
// the right, both on a shaded band.
#include <QWidget>
#include <string>

namespace ui {

class CSAPrefsStatic : public QWidget {
    Q_OBJECT
public:
    explicit CSAPrefsStatic(QWidget* parent = nullptr);

    void SetWindowText(const std::u16string& text);
    std::u16string GetWindowText() const { return text_; }
    void SetConstantText(const std::u16string& text);
    std::u16string ConstantText() const { return constantText_; }

    static constexpr int kTextIndent = 5;   // pixels from the band's left edge
    static constexpr int kTitleHeight = 14; // pixels, bold "Verdana"
    static constexpr int kTitleWeight = 700;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::u16string text_;
    std::u16string constantText_;
};

} // namespace ui
