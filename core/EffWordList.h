#pragma once
// The EFF large word list (7776 words; core/wordlist/NOTICE has its origin and licence), built into the program
// so that a passphrase never depends on a file found at run time.
#include <string_view>
#include <vector>

const std::vector<std::string_view>& EffLargeWordList();
