#pragma once
// Wiping secrets: every buffer that held a master key, a session key or plaintext is cleansed once done with.
// Every layer uses these, so they live here, beside the system call that does the wiping.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Overwrites the bytes in a way the compiler may not leave out.
void SecureWipe(void* data, std::size_t size);
void SecureWipe(std::u16string& text); // the whole capacity, then cleared
void SecureWipe(std::string& text);
void SecureWipe(std::vector<std::uint8_t>& bytes);

// A list of texts (a field list, encoded items): each one wiped, then the list cleared.
template <class Text>
void SecureWipe(std::vector<Text>& items)
{
    for (Text& item : items)
        SecureWipe(item);
    items.clear();
}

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

template <std::size_t N>
void SecureWipe(SecureArray<N>& buffer)
{
    SecureWipe(buffer.data(), N);
}

// Wipes what it was given when the scope ends, on every path out of it: a string, a byte vector, a list of
// texts or a SecureArray that holds a secret for the length of one operation.
template <class T>
class ScopedWipe {
public:
    explicit ScopedWipe(T& target) : target_(target) {}
    ~ScopedWipe() { SecureWipe(target_); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    T& target_;
};
