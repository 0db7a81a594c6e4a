#pragma once
// The import and export of other password managers' files, as the export and import commands run them.
#include <optional>
#include <string>

namespace cli {

struct ExportOptions {
    std::string file;
    std::string format = "orva";
    bool confirmed = false; // --confirm-plaintext
};

// The exit code when `file` is another manager's export (imported, or refused after saying why); nullopt when it
// is none, so that it is taken for a backup file.
std::optional<int> ImportForeign(const std::string& file);

// Writes the vault in options.format (chromium-csv or keepass-xml) once the user agrees that the file holds the
// passwords in the clear: --confirm-plaintext, or "y" typed at the terminal.
int ExportForeign(const ExportOptions& options);

} // namespace cli
