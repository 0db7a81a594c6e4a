#pragma once
// One INI file, read and written a string value at a time.
#include <string>

class CIniHelper {
public:
    explicit CIniHelper(std::u16string path) : path_(std::move(path)) {}
    virtual ~CIniHelper() = default;

    std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& defaultValue) const;
    [[nodiscard]] bool WriteString(const std::u16string& section, const std::u16string& key,
                                   const std::u16string& value) const;
    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
};
