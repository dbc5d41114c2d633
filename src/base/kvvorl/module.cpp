// The library's statics and what happens when it is loaded: the vocabulary is interned first, then the version
// is registered and the default directories are set. Both run before any static initialiser of default
// priority, so that an application's own statics find them ready; they live in one source so that a static
// link never leaves them out.

#include "vorl/vocabulary.h"

#include "kestrin/filesystem.h"
#include "kestrin/global.h"

#include <dlfcn.h>
#include <memory>
#include <string>

namespace KvVorl {

#define VORL_WORD(constant, text) JbSymbol constant;
#include "vorl/vocabulary.def"
#undef VORL_WORD

JbSymbol null;
std::int32_t Max_Type_Level = 200;

} // namespace KvVorl

namespace {

struct Vocabulary {
    Vocabulary() {
        JbSymbolSpace& space = JbSymbol::GlobalSpace();
#define VORL_WORD(constant, text) KvVorl::constant.Init(space, text);
#include "vorl/vocabulary.def"
#undef VORL_WORD
        KvVorl::null = JbSymbol::m_nullSym;
    }
};

// Interned ahead of every static initialiser of default priority, ours and the application's.
__attribute__((init_priority(101))) const Vocabulary vocabulary;

const std::string moduleFile = "Vorl.DLL";
const std::string moduleName = "Vorl";

// Where the empty project and the migration templates lie. A binary of the build tree (of Vorl or of a project
// that builds it as a subdirectory) takes the sources' data, so that a stale installation never stands in for it.
// An installed library takes the data beside the file that holds this code, reached through the path from the
// library directory to the data directory, so that a moved installation keeps working; a program linked with the
// static library is that file, so when the data is not beside it, the prefix configured at build time is used.
// An application whose data lies elsewhere sets the directories itself (JbGlobal).
std::string BinaryHoldingThisCode() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&BinaryHoldingThisCode), &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    return JbFileSystem::Absolute(info.dli_fname);
}

std::string DataDirectory() {
    std::string source = VORL_SOURCE_DATA_DIR;
    const std::string self = BinaryHoldingThisCode();
    if (self.rfind(VORL_BUILD_DIR "/", 0) == 0 && JbFileSystem::IsDirectory(source))
        return source;
    if (auto slash = self.rfind('/'); slash != std::string::npos) {
        std::string beside = self.substr(0, slash) + "/" VORL_DATA_FROM_LIBDIR;
        if (JbFileSystem::IsDirectory(beside + "/empty"))
            return beside;
    }
    const std::string installed = VORL_INSTALLED_DATA_DIR;
    return JbFileSystem::IsDirectory(installed + "/empty") ? installed : source;
}

struct Module {
    std::unique_ptr<JbVersionRecord> version;
    Module() {
        Jb_Versions::Register(moduleFile, VORL_VERSION);
        version = Jb_Versions::FindDLL(moduleFile);
        std::string data = DataDirectory();
        JbGlobal::SetDefaultDirectories(data, data + "/empty");
    }
};

__attribute__((init_priority(102))) Module module;

} // namespace

// A static library names this in the link options it gives its users, so that this file, and with it the
// directories above, is in every program, whatever the program calls first.
extern "C" const char vorl_module = 0;
