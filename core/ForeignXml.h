#pragma once
// Reading a KeePass 2 XML file (KeePassXC's "export -f xml"): <KeePassFile><Root><Group>..., groups nested, each
// entry's fields as <String><Key>Title</Key><Value>...</Value></String>. Entries of the recycle bin (the group
// named by Meta/RecycleBinUUID, and the groups inside it) and the old versions kept under <History> are left out.
// The document type declaration is never read: no entity of the file is expanded, none is fetched.
#include <string_view>

#include "core/ForeignLogin.h"

namespace ForeignXml {

// NotRecognised for XML whose root element is not KeePassFile; Malformed for a file that does not parse.
ForeignReading Read(std::string_view bytes);

} // namespace ForeignXml
