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

// Where the empty project and the migration templates lie. A binary of the build tree uses the sources' data;
// an installed one the data beside it (<prefix>/share/vorl, found from the binary that holds the library, so
// that an installation may be moved), else the data of the configured prefix.
std::string DataDirectory() {
    const std::string source = VORL_SOURCE_DATA_DIR;
    Dl_info info{};
    std::string self;
    if (dladdr(reinterpret_cast<void*>(&DataDirectory), &info) && info.dli_fname)
        self = info.dli_fname;
    if (self.rfind(VORL_BUILD_DIR "/", 0) == 0 && JbFileSystem::IsDirectory(source))
        return source;
    auto slash = self.rfind('/');
    if (slash != std::string::npos) {
        std::string beside = self.substr(0, slash) + "/../" VORL_DATA_SUBDIR;
        if (JbFileSystem::IsDirectory(beside + "/empty"))
            return beside;
    }
    const std::string installed = VORL_INSTALLED_DATA_DIR;
    return JbFileSystem::IsDirectory(installed) ? installed : source;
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
