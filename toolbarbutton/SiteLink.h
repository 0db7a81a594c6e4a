#pragma once
#include <string>

namespace quickpick {

// One menu entry: the shortcut's file name as listed (extension included) and the address it holds.
struct SiteLink {
    std::u16string name;
    std::u16string address;
};

} // namespace quickpick
