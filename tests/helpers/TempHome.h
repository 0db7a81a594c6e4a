#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for the life of the object, with the vault's
// data folder (Documents/Orvanta) already made, and puts everything back afterwards.
#include <map>
#include <optional>
#include <string>

namespace testing_support {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Root() const { return root_; } // the temporary folder
    std::string Home() const { return root_ + "/home"; }
    std::string Documents() const { return Home() + "/Documents"; }
    std::string DataFolder() const { return Documents() + "/Orvanta"; } // holds Orvanta.dbx and Orvanta.ini
    std::string VaultFile() const { return DataFolder() + "/Orvanta.dbx"; }
    std::string ConfigHome() const { return root_ + "/config"; }
    std::string DataHome() const { return root_ + "/data"; }
    std::string SystemConfig() const { return root_ + "/etc-xdg"; }
    std::string RuntimeDir() const { return root_ + "/run"; }

private:
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Writes a file whole (creating its folder); reads one whole.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

} // namespace testing_support
