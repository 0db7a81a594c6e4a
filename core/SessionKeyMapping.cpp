#include "core/SessionKeyMapping.h"

#include <atomic>
#include <cstring>
#include <openssl/crypto.h>

namespace {

constexpr std::size_t kKeyOffset = 1;
constexpr std::size_t kKeySize = 16;

SessionKeyMapping::Handle OpenBlock()
{
    return platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize);
}

} // namespace

SessionKeyMapping::Handle SessionKeyMapping::Create()
{
    return platform::SharedBlock::Create(kName, kSize);
}

SessionKeyMapping::Handle SessionKeyMapping::Create(std::string& whyNot)
{
    return platform::SharedBlock::Create(kName, kSize, whyNot);
}

bool SessionKeyMapping::IsHeld()
{
    return OpenBlock() != nullptr;
}

bool SessionKeyMapping::IsLoggedOn()
{
    auto block = OpenBlock();
    return block && block->data()[0] != 0;
}

std::uint8_t SessionKeyMapping::ReadSessionKey(std::uint8_t* key)
{
    auto block = OpenBlock();
    if (!block)
        return 0;
    const std::uint8_t flag = block->data()[0];
    std::memcpy(key, block->data() + kKeyOffset, kKeySize);
    return flag;
}

bool SessionKeyMapping::Publish(const std::uint8_t* key)
{
    auto block = OpenBlock();
    if (!block)
        return false;
    // The key goes in before the flag, so that a reader that sees the flag also sees the key.
    std::memcpy(block->data() + kKeyOffset, key, kKeySize);
    std::atomic_thread_fence(std::memory_order_release);
    block->data()[0] = 1;
    return true;
}

bool SessionKeyMapping::Clear()
{
    auto block = OpenBlock();
    if (!block)
        return false;
    OPENSSL_cleanse(block->data(), block->size());
    return true;
}
