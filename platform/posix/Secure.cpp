#include "platform/Secure.h"

#include <string.h>

void SecureWipe(void* data, std::size_t size)
{
    if (data && size)
        ::explicit_bzero(data, size);
}

// Growing to the capacity first makes the whole allocation part of the string (no reallocation happens), so
// bytes left behind by an earlier, longer content are wiped as well.
void SecureWipe(std::u16string& text)
{
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

void SecureWipe(std::string& text)
{
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}

void SecureWipe(std::vector<std::uint8_t>& bytes)
{
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}
