// Takes a damaged project through the whole library: open, read every object, check, check with repair, read
// again, save with backups, and open what was saved. The input is a set of files laid over a new project, as
// fuzz::Split reads them; a name is taken only when it is a plain file name, so that no input writes outside
// the project.
// Whatever happens, the library may answer false and raise only the exceptions that its headers name; a
// project that it saved must open again with the same content.

#include "whole.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const fuzz::Site& TheSite() {
    static const fuzz::Site* site = new fuzz::Site("fuzz_project", [](KvManager&) {});
    return *site;
}

void CheckAll(KvManager& manager, bool repair) {
    KvICheckOptions options(repair);
    if (repair) {
        options.AddOption("ReleaseDeletedEntities", 1);
        options.AddOption("DeleteUndefinedEntities", 127);
    }
    fuzz::Answered([&] { manager.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, options, repair); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Site& site = TheSite();
    site.Lay(fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size)));
    fuzz::Quiet quiet(true);
    KvManager manager(&quiet);
    bool opened = false;
    if (!fuzz::Answered([&] { opened = fuzz::Open(manager, site.Path()); }) || !opened)
        return 0;
    fuzz::ReadEverything(manager);
    CheckAll(manager, false);
    CheckAll(manager, true);
    fuzz::ReadEverything(manager);
    fuzz::SaveAndReopen(manager, true);
    return 0;
}
