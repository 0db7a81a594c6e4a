/*
 * Implements TempHome. The constructor makes a unique temporary root, records five environment
 * variables, builds the home and XDG folders under the root and points the variables at them. The
 * destructor restores each recorded value and deletes the root. WriteFile and ReadFile move whole
 * files as raw bytes.
 */
#include "tests/helpers/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// Every variable the constructor overrides, so the destructor restores each of them.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_RUNTIME_DIR"};
}

TempHome::TempHome()
{
    std::string pattern = (fs::temp_directory_path() / "orvanta-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Saved before any setenv, so the originals are what the destructor puts back; unset ones are
    // saved as nullopt.
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    for (const auto& folder : {DataFolder(), ConfigHome(), DataHome(), SystemConfig(), RuntimeDir()})
        fs::create_directories(folder);
    // Replaces the modes with 0700 whatever the umask.
    fs::permissions(RuntimeDir(), fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(DataFolder(), fs::perms::owner_all, fs::perm_options::replace); // as the install step makes it
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", SystemConfig().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // The error_code form keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace testing_support
