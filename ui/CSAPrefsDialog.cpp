/*
 * Builds the page host from its fixed template and runs it. Pages registered with AddPage before
 * OnInitDialog each get one tree item, and item i gets icon i cut from a strip bitmap. ShowPage
 * makes a page's window the first time it is chosen, places it inside the hidden frame, and later
 * only hides and shows it. A tree click goes through OnTreeSelChanged, which may validate the page
 * on show and put the selection back; otherwise it posts the switch. The destructor detaches
 * created pages, because the caller owns them.
 */
#include "ui/CSAPrefsDialog.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

#include "ui/CSAPrefsStatic.h"
#include "ui/CSAPrefsSubDlg.h"
#include "ui/ControlFactory.h"
#include "ui/Resources.h"

namespace ui {

namespace {
// The frame leaves this out: it only marks the page area and is hidden in OnInitDialog.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// The edge of one square in the image strip and the tree's icon size.
constexpr int kImageSize = 16;
} // namespace

const DialogTemplate& CSAPrefsDialog::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CSAPrefsDialog::IDD,
        u"",
        kModalDialogStyle,
        u"MS Shell Dlg",
        8,
        354,
        218,
        {
            {IDC_PAGE_TREE, kTreeClass, u"", kChild | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_SHOWSELALWAYS, 7, 9,
             91, 195},
            {IDC_PAGE_FRAME, kStaticClass, u"", WS_CHILD | SS_LEFT, 101, 30, 239, 181},
            {IDC_CAPTION_BAR, kStaticClass, u"", kChild | SS_LEFT, 101, 12, 236, 12},
        },
    };
    return dialog;
}

CSAPrefsDialog::CSAPrefsDialog(QWidget* parent) : CDialog(DialogTemplate102(), parent)
{
    OnSelChanged(IDC_PAGE_TREE, [this] { OnTreeSelChanged(); });
}

CSAPrefsDialog::~CSAPrefsDialog()
{
    // The pages belong to the caller: take them out of the widget tree before it is torn down.
    for (const PageRecord& record : pages_) {
        // A page counts as created once it is a child of the host, so a page never shown is left
        // alone.
        if (record.page->parentWidget() == this)
            record.page->setParent(nullptr);
    }
}

bool CSAPrefsDialog::AddPage(CSAPrefsSubDlg& page, const std::u16string& title)
{
    // Refused after OnInitDialog, because tree items are made from pages_ only there.
    if (windowExists_)
        return false;
    // item stays null until OnInitDialog inserts the tree item.
    pages_.push_back({&page, page.TemplateId(), title, nullptr});
    return true;
}

QWidget* CSAPrefsDialog::CreateDlgItem(const ControlTemplate& control)
{
    // The tree and the band are built as the host's own classes so that Tree() and CaptionBar()
    // find them as those types.
    if (control.id == IDC_PAGE_TREE) {
        auto* tree = new CTreeCtrl(this);
        TagControl(*tree, control);
        return tree;
    }
    if (control.id == IDC_CAPTION_BAR) {
        auto* band = new CSAPrefsStatic(this);
        TagControl(*band, control);
        return band;
    }
    return CDialog::CreateDlgItem(control);
}

CTreeCtrl* CSAPrefsDialog::Tree() const
{
    return GetDlgItemAs<CTreeCtrl>(IDC_PAGE_TREE);
}

CSAPrefsStatic* CSAPrefsDialog::CaptionBar() const
{
    return GetDlgItemAs<CSAPrefsStatic>(IDC_CAPTION_BAR);
}

bool CSAPrefsDialog::PageCreated(int index) const
{
    const CSAPrefsSubDlg& page = Page(index);
    return page.parentWidget() == this;
}

QRect CSAPrefsDialog::PageRect() const
{
    const QWidget* frame = GetDlgItem(IDC_PAGE_FRAME);
    // Before the controls exist this is the empty rectangle.
    if (!frame)
        return {};
    // Example: a frame at (150, 45), 358 x 272, gives a page at (152, 47), 354 x 268.
    return frame->geometry().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
}

void CSAPrefsDialog::LoadImages()
{
    const QPixmap strip = LoadBitmapResource(kImageListBitmap);
    images_.clear();
    // With no bitmap, images_ stays empty and the items get no icons.
    if (strip.isNull())
        return;
    QPixmap masked = strip;
    // Pixels of kImageMaskColour become transparent.
    masked.setMask(QBitmap::fromImage(strip.toImage().createMaskFromColor(kImageMaskColour, Qt::MaskInColor)));
    // A partial square at the right end is dropped: a 40-pixel strip gives two icons (x = 0 and
    // 16; 32 + 16 > 40).
    for (int x = 0; x + kImageSize <= masked.width(); x += kImageSize)
        images_.emplace_back(masked.copy(x, 0, kImageSize, kImageSize));
}

bool CSAPrefsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before the tree is filled, so AddPage refuses pages from here on.
    windowExists_ = true;
    CTreeCtrl* tree = Tree();
    // Items highlight under the mouse.
    tree->setMouseTracking(true);
    tree->setAttribute(Qt::WA_Hover);
    GetDlgItem(IDC_PAGE_FRAME)->hide();

    setWindowTitle(QString::fromStdU16String(title_));
    LoadImages();
    tree->setIconSize(QSize(kImageSize, kImageSize));
    CaptionBar()->SetConstantText(constantText_);

    {
        // Blocked so that inserting items raises no selection notification ahead of ShowPage(0).
        const QSignalBlocker quiet(tree);
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            PageRecord& record = pages_[i];
            record.item = tree->InsertItem(record.title);
            // Icons go by position, and pages beyond the last image get none.
            if (i < images_.size())
                record.item->setIcon(0, images_[i]);
        }
    }
    if (!pages_.empty())
        ShowPage(0);
    ApplyLook();
    PlaceCurrentPage(); // a skinned frame moves the client area
    return false;       // the page has the focus
}

int CSAPrefsDialog::PageOfItem(HTREEITEM item) const
{
    // A linear search that returns -1 for null or for an item that belongs to no page.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].item == item)
            return static_cast<int>(i);
    }
    return -1;
}

void CSAPrefsDialog::PlaceCurrentPage()
{
    // With no page shown yet (-1) there is nothing to place.
    if (current_ >= 0)
        Page(current_).setGeometry(PageRect());
}

void CSAPrefsDialog::ShowPage(int index)
{
    // Out-of-range indexes, -1 included, are ignored.
    if (index < 0 || index >= PageCount())
        return;
    CSAPrefsStatic* band = CaptionBar();
    band->SetWindowText({});
    // Showing the current page again does not hide it first.
    if (current_ >= 0 && current_ != index)
        Page(current_).hide();

    PageRecord& record = pages_[static_cast<std::size_t>(index)];
    band->SetWindowText(record.title);
    // The first showing builds the page window inside the host.
    if (!PageCreated(index))
        record.page->Create(this);
    current_ = index;
    PlaceCurrentPage();
    // The focus goes back to the page's control that last had it (at first, the page's initial control).
    QWidget* last = record.page->focusWidget();
    record.page->show();
    if (last && last != record.page)
        last->setFocus();
    else
        record.page->setFocus();

    CTreeCtrl* tree = Tree();
    // The selection is set only when it differs, and with signals blocked, so a call from code
    // does not re-enter OnTreeSelChanged.
    if (tree->GetSelectedItem() != record.item) {
        const QSignalBlocker quiet(tree);
        tree->SelectItem(record.item);
    }
}

void CSAPrefsDialog::OnTreeSelChanged()
{
    CTreeCtrl* tree = Tree();
    const int wanted = PageOfItem(tree->GetSelectedItem());
    // An item with no page, or the page already shown (as after the reselection below), ends here.
    if (wanted < 0 || wanted == current_)
        return;
    // The page on show keeps its data, or keeps the selection when it cannot.
    if (validateBeforeChanging_ && current_ >= 0 && Page(current_).isVisible()) {
        // Taken before validation so that the focus can be restored after the tree is reselected.
        QWidget* hadFocus = focusWidget();
        if (!Page(current_).UpdateData(true)) {
            const QSignalBlocker quiet(tree);
            tree->SelectItem(pages_[static_cast<std::size_t>(current_)].item);
            if (hadFocus)
                hadFocus->setFocus();
            return;
        }
    }
    // After the tree's own handling of the click, as a posted message would run.
    if (showPending_)
        return;
    showPending_ = true;
    QTimer::singleShot(0, this, [this] {
        showPending_ = false;
        // Read again, because the selection may have moved since the post.
        const int page = PageOfItem(Tree()->GetSelectedItem());
        if (page >= 0 && page != current_)
            ShowPage(page);
    });
}

void CSAPrefsDialog::OnCancel()
{
    // Pages that were never shown are skipped.
    for (int i = 0; i < PageCount(); ++i) {
        if (PageCreated(i))
            Page(i).OnCancel();
    }
    CDialog::OnCancel();
}

void CSAPrefsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the close box alone closes the host
        return;
    }
    // Every other key, Enter included, gets the dialog's usual handling.
    CDialog::keyPressEvent(event);
}

} // namespace ui
