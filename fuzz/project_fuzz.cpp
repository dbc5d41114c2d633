// Takes a damaged project through the whole library: open, read every object, check, check with repair, read
// again, save with backups, and open what was saved. The input is a set of files laid over a new project:
//
//     @@ @ProDat.tfa
//     ...the description...
//     @@ Engine.tfa
//     ...a unit...
//
// A line "@@ NAME" starts the file NAME of the project directory; what stands before the first such line is
// ignored. A name is taken only when it is a plain file name, so that no input writes outside the project.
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

bool PlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '@' && c != '_' && c != '-' && c != '.' && c != ' ')
            return false;
    }
    return true;
}

fuzz::Files Split(std::string_view input) {
    fuzz::Files files;
    std::size_t at = 0;
    bool taking = false;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        std::size_t next = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(at, next - at);
        if (line.substr(0, 3) == "@@ ") {
            std::string_view name = line.substr(3);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.remove_suffix(1);
            taking = PlainFileName(name);
            if (taking)
                files.emplace_back(std::string(name), std::string());
        } else if (taking) {
            files.back().second.append(line);
        }
        at = next;
    }
    return files;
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
    site.Lay(Split(std::string_view(reinterpret_cast<const char*>(data), size)));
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
