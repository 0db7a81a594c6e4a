// quickpick-regsvr [-u] LIBRARY: registers the toolbar button library at LIBRARY (or, with -u, unregisters
// it) by loading it and calling its DllRegisterServer (DllUnregisterServer). For installers and tests.
// Exit codes: 0 done; 1 wrong arguments; 3 the library cannot be loaded; 4 it lacks the function; 5 the
// function failed (its result is printed).
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/ProcessSafety.h"
#include "platform/Text.h"
#include "toolbarbutton/QuickpickExports.h"

int main(int argc, char** argv)
{
    platform::DisableCoreDumps();
    bool unregister = false;
    bool usable = true;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "--unregister") == 0)
            unregister = true;
        else if (!library && argv[i][0] != '-')
            library = argv[i];
        else
            usable = false;
    }
    if (!library || !usable) {
        std::fprintf(stderr, "usage: quickpick-regsvr [-u] LIBRARY\n");
        return 1;
    }
    std::string error;
    auto loaded = platform::DynamicLibrary::Open(platform::FromNative(library), error);
    if (!loaded) {
        std::fprintf(stderr, "quickpick-regsvr: %s\n", error.c_str());
        return 3;
    }
    const char* name = unregister ? quickpick::kDllUnregisterServer : quickpick::kDllRegisterServer;
    auto function = loaded->FunctionOf<quickpick::DllRegisterServerFn>(name);
    if (!function) {
        std::fprintf(stderr, "quickpick-regsvr: %s has no %s\n", library, name);
        return 4;
    }
    const com::HRESULT result = function();
    if (com::Failed(result)) {
        std::fprintf(stderr, "quickpick-regsvr: %s failed: 0x%08" PRIX32 "\n", name,
                     static_cast<std::uint32_t>(result));
        return 5;
    }
    return 0;
}
