#pragma once
// Wiping secrets: every buffer that held a master key, a session key or plaintext is cleansed once done with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void SecureWipe(void* data, std::size_t size);
void SecureWipe(std::u16string& text); // the whole capacity, then cleared
void SecureWipe(std::string& text);
void SecureWipe(std::vector<std::uint8_t>& bytes);

// A fixed-size byte buffer that wipes itself when it goes.
template <std::size_t N>
struct SecureArray {
    std::array<std::uint8_t, N> bytes{};
    SecureArray() = default;
    SecureArray(const SecureArray&) = default;
    SecureArray& operator=(const SecureArray&) = default;
    ~SecureArray() { SecureWipe(bytes.data(), N); }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return N; }
};

// Wipes a string when the scope ends (for locals that hold a master key).
class ScopedWipe {
public:
    explicit ScopedWipe(std::u16string& text) : text_(text) {}
    ~ScopedWipe() { SecureWipe(text_); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    std::u16string& text_;
};
