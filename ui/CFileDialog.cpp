/*
 * CFileDialog gathers one FileRequest in its constructor: owner, mode, default extension, name,
 * flags, filter and the user's documents folder as the start. DoModal copies the process-wide
 * chooser under a mutex and asks it, or ChooseWithQt when none is installed. An empty answer or no
 * answer gives IDCANCEL; otherwise the path is stored for GetPathName and IDOK returned.
 * QtNameFilters turns the pipe-separated filter text into the ";;"-joined list that ChooseWithQt
 * splits into Qt name filters.
 */
#include "ui/CFileDialog.h"

#include <QFileDialog>
#include <mutex>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "ui/DialogTemplate.h"

namespace ui {

namespace {

// Guards only the installed chooser; the function-local static is built on first use.
std::mutex& ChooserMutex()
{
    static std::mutex mutex;
    return mutex;
}

FileChooser& Chooser()
{
    static FileChooser chooser;
    return chooser;
}

// Nothing when the user cancels or no file is selected; otherwise the first selected file, since
// both file modes allow just one.
std::optional<std::u16string> ChooseWithQt(const FileRequest& request)
{
    QFileDialog dialog(request.owner, QString::fromStdU16String(request.title));
    // The same dialog on every desktop, and one a test can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt confirms an overwrite only when OFN_OVERWRITEPROMPT is set; the other OFN flags are not
    // consulted here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // An empty filter text leaves the dialog's own default filter.
    if (const QString filters = QString::fromStdU16String(QtNameFilters(request.filter)); !filters.isEmpty())
        dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    // Not the program's working folder (for the tray agent's tools, wherever the agent was started from).
    if (!request.folder.empty() && platform::KindOf(request.folder) == platform::PathKind::Folder)
        dialog.setDirectory(QString::fromStdU16String(request.folder));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdU16String(request.defaultExtension));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdU16String(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdU16String();
}

} // namespace

void SetFileChooser(FileChooser chooser)
{
    std::lock_guard<std::mutex> lock(ChooserMutex());
    // An empty chooser makes DoModal fall back to ChooseWithQt.
    Chooser() = std::move(chooser);
}

CFileDialog::CFileDialog(bool openFileDialog, std::u16string defaultExtension, std::u16string fileName,
                         std::uint32_t flags, std::u16string filter, QWidget* parent)
{
    request_.owner = parent;
    request_.open = openFileDialog;
    request_.defaultExtension = std::move(defaultExtension);
    request_.fileName = std::move(fileName);
    request_.flags = flags;
    request_.filter = std::move(filter);
    // When no documents folder is found the folder stays empty, and ChooseWithQt then skips
    // setDirectory.
    request_.folder = platform::DocumentsFolder().value_or(std::u16string());
}

int CFileDialog::DoModal()
{
    // Copied under the lock and called outside it: the mutex is not recursive, so a chooser
    // calling SetFileChooser would otherwise deadlock, and a modal dialog would hold the lock.
    FileChooser chooser;
    {
        std::lock_guard<std::mutex> lock(ChooserMutex());
        chooser = Chooser();
    }
    const std::optional<std::u16string> chosen = chooser ? chooser(request_) : ChooseWithQt(request_);
    // An empty string from a chooser also counts as a cancel.
    if (!chosen || chosen->empty())
        return IDCANCEL;
    path_ = *chosen;
    return IDOK;
}

// Trace of "Text|*.txt;*.text||": labelEnd 4, patternEnd 17, patterns "*.txt *.text", start 18;
// there the next '|' is at start, so the "||" end marker stops the loop.
std::u16string QtNameFilters(const std::u16string& filter)
{
    std::u16string result;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t labelEnd = filter.find(u'|', start);
        // Also stops on a trailing label with no '|' after it, which is dropped.
        if (labelEnd == std::u16string::npos || labelEnd == start)
            break;
        std::size_t patternEnd = filter.find(u'|', labelEnd + 1);
        // The last pair may omit its closing '|'.
        if (patternEnd == std::u16string::npos)
            patternEnd = filter.size();
        std::u16string patterns = filter.substr(labelEnd + 1, patternEnd - labelEnd - 1);
        for (char16_t& c : patterns)
            if (c == u';')
                c = u' ';
        if (!result.empty())
            result += u";;";
        const std::u16string label = filter.substr(start, labelEnd - start);
        const std::u16string shown = u"(" + patterns + u")";
        // The label must be strictly longer than "(patterns)": "Backup(*.orva)" (14) ends in
        // "(*.orva)" (8), so it stands alone.
        const bool labelShowsPatterns =
            label.size() > shown.size() && label.compare(label.size() - shown.size(), shown.size(), shown) == 0;
        result += labelShowsPatterns ? label : label + u" " + shown;
        // After a pair without its closing '|', start becomes size + 1 and the loop ends.
        start = patternEnd + 1;
    }
    return result;
}

} // namespace ui
