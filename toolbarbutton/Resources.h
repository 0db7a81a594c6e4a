#pragma once
// The library's other resources: string 100, and icons 201 (the button) and 202 (its hot look under the
// mouse), each drawn at 48, 32 and 16 pixels in toolbarbutton/icons/<id>-<size>.png (art/toolbarbutton draws
// them). The registry names them as "<library path>,201" and "<library path>,202".
#include <string>

namespace quickpick {

inline constexpr int IDS_PROJNAME = 100;
inline constexpr int IDI_BUTTON = 201;
inline constexpr int IDI_BUTTON_HOT = 202;

// The text of a string resource; empty for an unknown number.
std::u16string LoadResourceString(int id);

} // namespace quickpick
