#pragma once
// Stands in for the file dialog while it lives: each request is kept and given the next answer the test set
// (a path, or a cancel); with no answer left the dialog counts as cancelled.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/CFileDialog.h"

namespace testing_support {

class FileChooserStub {
public:
    FileChooserStub()
    {
        ui::SetFileChooser([this](const ui::FileRequest& request) -> std::optional<std::u16string> {
            requests.push_back(request);
            if (answers_.empty())
                return std::nullopt;
            std::optional<std::u16string> next = answers_.front();
            answers_.pop_front();
            return next;
        });
    }
    ~FileChooserStub() { ui::SetFileChooser({}); }
    FileChooserStub(const FileChooserStub&) = delete;
    FileChooserStub& operator=(const FileChooserStub&) = delete;

    void Answer(std::u16string path) { answers_.emplace_back(std::move(path)); }
    void Cancel() { answers_.emplace_back(std::nullopt); }

    std::vector<ui::FileRequest> requests;

private:
    std::deque<std::optional<std::u16string>> answers_;
};

} // namespace testing_support
