#pragma once
// The button's own dual interface: IDispatch and nothing more.
#include "platform/com/Dispatch.h"

namespace quickpick {

class IORVAIEButton : public com::IDispatch {
public:
    static constexpr com::IID uuid{0xF2A1DB42, 0x49E3, 0x46D0, {0x80, 0x9A, 0xEB, 0xE0, 0xD5, 0xB8, 0x13, 0x20}};
};

} // namespace quickpick
