#pragma once
// The text of one master key edit of a dialog. It is read from the edit into room reserved up front (so reading
// leaves no reallocated, unwiped copies behind), and wiped on every way out: by the guard Read() returns when a
// handler ends, by Clear() when the edit has done its work, and by the destructor when the dialog goes.
//
//   ui::SecretField key_{*this, IDC_MASTERKEY};      // a member of the dialog
//   void DoDataExchange(CDataExchange& dx) { ...; key_.Exchange(dx); }
//   void OnOK() { const auto wipe = key_.Read(); Use(key_.Text()); key_.Clear(); GotoDlgCtrl(IDC_MASTERKEY); }
#include <string>

#include "platform/Secure.h"

namespace ui {

class CDialog;
struct CDataExchange;

class SecretField {
public:
    SecretField(CDialog& dialog, int id);
    ~SecretField(); // Clear(), without calling the dialog's change handlers
    SecretField(const SecretField&) = delete;
    SecretField& operator=(const SecretField&) = delete;

    // The data exchange of the dialog's DoDataExchange (into the reserved room, the old text wiped first).
    void Exchange(CDataExchange& dx);
    // Reads the edit alone; the text is wiped when the returned guard goes, whichever way the handler ends.
    [[nodiscard]] ScopedWipe<std::u16string> Read();
    const std::u16string& Text() const { return text_; }

    // The text read; the edit keeps what was typed.
    void WipeText();
    // The text read, and the edit emptied together with its undo history. Does nothing to an edit not (or no
    // longer) made.
    void Clear();

private:
    CDialog& dialog_;
    int id_;
    std::u16string text_;
};

} // namespace ui
