#pragma once
// A named block of shared memory that lives while a creator runs. It is a file named after the block in the
// user's runtime folder ($XDG_RUNTIME_DIR, owner-only 0700; without it a private 0700 folder of our own),
// created 0600 without following links and mapped shared. Creators hold a shared lock for as long as they
// run; a block that no running creator holds counts as not existing, and the first creator of a new
// generation starts from all zero. The last creator to end wipes the contents, also when its process ends by
// exit() or quick_exit() with the creator still alive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SharedBlock {
public:
    // Creates the block, or joins an existing one that a running creator holds (its contents are kept).
    static std::unique_ptr<SharedBlock> Create(const std::u16string& name, std::size_t size);
    // The same; on failure `whyNot` names the path and the reason ("/tmp/orvanta-1000: not a folder of ...").
    static std::unique_ptr<SharedBlock> Create(const std::u16string& name, std::size_t size, std::string& whyNot);
    // Opens the block for the moment of one operation; null when no running creator holds it, or when the
    // file's owner, type or mode is not what a creator makes.
    static std::unique_ptr<SharedBlock> Open(const std::u16string& name, std::size_t size);

    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }

    // Zeroes every block this process created and still maps, other creators or not. Async-signal-safe: for a
    // crash handler, when nothing else of the process can be trusted to run.
    static void WipeCreatedAfterCrash() noexcept;

    // The block's file (tests look at its mode).
    static std::u16string PathOf(const std::u16string& name);

private:
    SharedBlock(int fd, std::uint8_t* data, std::size_t size, bool creator);
    int fd_;
    std::uint8_t* data_;
    std::size_t size_;
    bool creator_;
};

} // namespace platform
