#pragma once
// The page host: a tree of page titles on the left (1000), a caption band with the selected page's title
// above the page area (1002), and the page area itself, given by the hidden frame 1001. Pages are added before
// the window exists, created the first time they are shown, and kept (hidden) until the host closes. The window
// has no OK or Cancel button and Escape does not close it: only the close box does.
#include <QColor>
#include <QIcon>
#include <string>
#include <vector>

#include "ui/CDialog.h"
#include "ui/CTreeCtrl.h"

namespace ui {

class CSAPrefsStatic;
class CSAPrefsSubDlg;

class CSAPrefsDialog : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_PAGE_TREE = 1000, IDC_PAGE_FRAME = 1001, IDC_CAPTION_BAR = 1002 };
    static constexpr int kImageListBitmap = 130;         // 16 x 16 images side by side, one per page
    static constexpr QRgb kImageMaskColour = 0xFF008080; // RGB(0,128,128)
    static constexpr int kFrameInset = 2;                // pixels between the frame 1001 and a page

    explicit CSAPrefsDialog(QWidget* parent = nullptr);
    ~CSAPrefsDialog() override;

    static const DialogTemplate& DialogTemplate102();

    // Appends a page (owned by the caller, who keeps it alive as long as the host). false once the window exists.
    bool AddPage(CSAPrefsSubDlg& page, const std::u16string& title);
    void SetTitle(const std::u16string& title) { title_ = title; }
    void SetConstantText(const std::u16string& text) { constantText_ = text; }
    void SetValidateBeforeChangingPages(bool validate) { validateBeforeChanging_ = validate; }

    // The index of the page on show (-1 before the first), the page object and whether it has its window yet.
    int CurrentPage() const { return current_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CSAPrefsSubDlg& Page(int index) const { return *pages_.at(static_cast<std::size_t>(index)).page; }
    bool PageCreated(int index) const;
    // The rectangle every page is placed in (host client coordinates, margins of a skinned frame included).
    QRect PageRect() const;
    CTreeCtrl* Tree() const;
    CSAPrefsStatic* CaptionBar() const;

    bool OnInitDialog() override;
    void OnCancel() override; // every created page's cancel handling, then the host closes
    void ShowPage(int index);

protected:
    QWidget* CreateDlgItem(const ControlTemplate& control) override;
    // The look of the host, applied once after page 0 is shown; the plain kit has none.
    virtual void ApplyLook() {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct PageRecord {
        CSAPrefsSubDlg* page = nullptr;
        int templateId = 0;
        std::u16string title;
        HTREEITEM item = nullptr;
    };

    void LoadImages();
    void OnTreeSelChanged();
    void PlaceCurrentPage();
    int PageOfItem(HTREEITEM item) const;

    std::vector<PageRecord> pages_;
    std::vector<QIcon> images_;
    std::u16string title_;
    std::u16string constantText_;
    bool validateBeforeChanging_ = false;
    bool windowExists_ = false;
    int current_ = -1;
    bool showPending_ = false;
};

} // namespace ui
