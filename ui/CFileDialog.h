#pragma once
// The common file dialog: open or save mode, title, filter, initial name, default extension and flags, the
// chosen path read back after DoModal. Every choice goes through one chooser per process: the Qt file dialog,
// or the one a test installs to give the next answer itself (as platform::SetMessageHandler does for message
// boxes).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ui {

// Flags of the file dialog, with their Windows values.
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_PATHMUSTEXIST = 0x800,
                               OFN_FILEMUSTEXIST = 0x1000, OFN_LONGNAMES = 0x200000;

struct FileRequest {
    QWidget* owner = nullptr;
    bool open = true; // false: save mode
    std::u16string title;
    std::u16string filter; // "label|pattern|label|pattern||", patterns separated by ';'
    std::u16string fileName;
    std::u16string folder; // where the dialog starts: the user's documents folder unless a program says otherwise
    std::u16string defaultExtension; // without the dot, added to a typed name without extension
    std::uint32_t flags = 0;
};

// The chosen path, or nothing when the user cancelled.
using FileChooser = std::function<std::optional<std::u16string>(const FileRequest&)>;

// Installs the chooser for this process; an empty one restores the Qt file dialog.
void SetFileChooser(FileChooser chooser);

class CFileDialog {
public:
    CFileDialog(bool openFileDialog, std::u16string defaultExtension = {}, std::u16string fileName = {},
                std::uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::u16string filter = {},
                QWidget* parent = nullptr);

    void SetTitle(std::u16string title) { request_.title = std::move(title); }
    void SetFolder(std::u16string folder) { request_.folder = std::move(folder); }
    const FileRequest& Request() const { return request_; }

    int DoModal(); // IDOK with a path chosen, IDCANCEL
    std::u16string GetPathName() const { return path_; }

private:
    FileRequest request_;
    std::u16string path_;
};

// The Qt name filters of a filter text: each label with its patterns in parentheses ("Text|*.txt;*.text||" ->
// "Text (*.txt *.text)"), or the label alone when it already ends in them ("Backup(*.orva)|*.orva||" ->
// "Backup(*.orva)"), so the dialog shows the label as written.
std::u16string QtNameFilters(const std::u16string& filter);

} // namespace ui
