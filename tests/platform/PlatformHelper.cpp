// Plays another process of the suite for the platform tests:
//   hold NAME SIZE              creates the block, prints "ready" (or "failed"), holds it until stdin closes
//   write NAME SIZE OFFSET HEX  writes bytes into an open block; exit 1 when there is none
//   read NAME SIZE COUNT        prints the first COUNT bytes in hex, or "none" (exit 1)
//   regwrite PREFIX COUNT       sets COUNT values PREFIX0.. under HKEY_CURRENT_USER\software\Race
//   fds FILE                    writes the numbers of its open descriptors above 2 into FILE
//   exit NAME SIZE HOW          creates the block, writes 01 ff into it, prints "ready"; when stdin closes it
//                               ends by HOW ("exit" or "quick_exit") with the block still held
//   nodump                      disables core dumps, prints the dumpable flag and the core size limits
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/ProcessSafety.h"
#include "platform/Registry.h"
#include "platform/SharedBlock.h"
#include "platform/Text.h"

namespace {

std::size_t Number(const char* text)
{
    return static_cast<std::size_t>(std::strtoul(text, nullptr, 10));
}

int Hold(const std::string& name, std::size_t size)
{
    auto block = platform::SharedBlock::Create(platform::FromNative(name), size);
    std::cout << (block ? "ready" : "failed") << std::endl;
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return block ? 0 : 1;
}

int Write(const std::string& name, std::size_t size, std::size_t offset, const std::string& hex)
{
    auto block = platform::SharedBlock::Open(platform::FromNative(name), size);
    if (!block)
        return 1;
    for (std::size_t i = 0; i + 1 < hex.size() && offset < size; i += 2, ++offset)
        block->data()[offset] = static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
    return 0;
}

int Read(const std::string& name, std::size_t size, std::size_t count)
{
    auto block = platform::SharedBlock::Open(platform::FromNative(name), size);
    if (!block) {
        std::cout << "none" << std::endl;
        return 1;
    }
    for (std::size_t i = 0; i < count && i < size; ++i)
        std::printf("%02x", block->data()[i]);
    std::printf("\n");
    return 0;
}

int RegWrite(const std::string& prefix, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto name = platform::FromNative(prefix + std::to_string(i));
        if (!platform::RegSetValue(platform::Hive::CurrentUser, u"software\\Race", name,
                                   platform::RegValue::Dword(static_cast<std::uint32_t>(i))))
            return 1;
    }
    return 0;
}

int ExitHolding(const std::string& name, std::size_t size, const std::string& how)
{
    auto block = platform::SharedBlock::Create(platform::FromNative(name), size);
    if (!block)
        return 1;
    block->data()[0] = 0x01;
    block->data()[1] = 0xff;
    std::cout << "ready" << std::endl;
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    static auto* leftOpen = block.release(); // never destroyed: only the exit path may wipe it
    (void)leftOpen;
    if (how == "quick_exit")
        std::quick_exit(0);
    std::exit(0);
}

int NoDump()
{
    platform::DisableCoreDumps();
    struct rlimit core {};
    ::getrlimit(RLIMIT_CORE, &core);
    std::cout << ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) << ' ' << core.rlim_cur << ' ' << core.rlim_max << std::endl;
    return 0;
}

int Fds(const std::string& file)
{
    std::string list;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 1;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != own)
            list += std::to_string(fd) + "\n";
    }
    ::closedir(dir);
    std::ofstream(file) << list;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && argc == 4)
        return Hold(argv[2], Number(argv[3]));
    if (command == "write" && argc == 6)
        return Write(argv[2], Number(argv[3]), Number(argv[4]), argv[5]);
    if (command == "read" && argc == 5)
        return Read(argv[2], Number(argv[3]), Number(argv[4]));
    if (command == "regwrite" && argc == 4)
        return RegWrite(argv[2], Number(argv[3]));
    if (command == "fds" && argc == 3)
        return Fds(argv[2]);
    if (command == "exit" && argc == 5)
        return ExitHolding(argv[2], Number(argv[3]), argv[4]);
    if (command == "nodump" && argc == 2)
        return NoDump();
    std::cerr << "usage: see the top of PlatformHelper.cpp\n";
    return 64;
}
