/*
 * Only the project name resolves; every other id gives an empty text.
 */
#include "toolbarbutton/Resources.h"

namespace quickpick {

std::u16string LoadResourceString(int id)
{
    return id == IDS_PROJNAME ? u"Quickpick" : u"";
}

} // namespace quickpick
