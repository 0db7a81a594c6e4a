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

// The flag pairs with the key: a writer stores it after the key (release), a reader loads it before the key
// (acquire), so a reader that sees it set also sees the whole key. The byte lives in memory shared between
// processes, where only lock-free atomics on the byte itself are meaningful.
static_assert(__atomic_always_lock_free(sizeof(std::uint8_t), nullptr));

std::uint8_t LoadFlag(platform::SharedBlock& block)
{
    return __atomic_load_n(block.data(), __ATOMIC_ACQUIRE);
}

void StoreFlag(platform::SharedBlock& block, std::uint8_t flag)
{
    __atomic_store_n(block.data(), flag, __ATOMIC_RELEASE);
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
    return block && LoadFlag(*block) != 0;
}

std::uint8_t SessionKeyMapping::ReadSessionKey(std::uint8_t* key)
{
    auto block = OpenBlock();
    if (!block)
        return 0;
    const std::uint8_t flag = LoadFlag(*block);
    std::memcpy(key, block->data() + kKeyOffset, kKeySize);
    // A log-off while the key was being copied may have wiped part of it: then nobody is logged on.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (flag != 0 && LoadFlag(*block) == 0) {
        OPENSSL_cleanse(key, kKeySize);
        return 0;
    }
    return flag;
}

bool SessionKeyMapping::Publish(const std::uint8_t* key)
{
    auto block = OpenBlock();
    if (!block)
        return false;
    std::memcpy(block->data() + kKeyOffset, key, kKeySize);
    StoreFlag(*block, 1);
    return true;
}

bool SessionKeyMapping::Clear()
{
    auto block = OpenBlock();
    if (!block)
        return false;
    // The flag goes first, so that no reader takes the key being wiped for a published one.
    StoreFlag(*block, 0);
    OPENSSL_cleanse(block->data(), block->size());
    return true;
}
