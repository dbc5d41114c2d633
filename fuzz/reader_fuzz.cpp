// Feeds bytes to the readers of the database's text files: as a unit file of a small project, (when the first
// byte is 'S') as a schema, or (when it is 'D') as the project description. A unit that opens must save, reopen
// and save again to the same bytes; a description that opens must save and open again.

#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "ormlib/manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* const schema = R"(version 4.1.0.0
kind root {
    description  text 0..1
}
kind mlString : root {
    value        text 0..1
}
kind entity : root {
    comments     ref 0..* -> mlString
    number       integer 0..1
    limits       real 0..2
    names        text 0..*
    type         ref 0..1 -> entity
    members      ref 0..* -> entity
}
kind item : entity { }
kind group : entity { }
)";

struct Quiet : JbNotification {
    int Message(int significance, int, std::uint32_t, const std::string&, int) override { return significance; }
};

std::string Directory() {
    static std::string dir = [] {
        char pattern[] = "/tmp/fuzz_reader.XXXXXX";
        std::string d = mkdtemp(pattern);
        JbFileSystem::WriteFileSynced(d + "/@Schema.tfa", schema);
        JbFileSystem::WriteFileSynced(d + "/@ProDat.tfa", "@unit A {\n}\n");
        return d;
    }();
    return dir;
}

bool Open(JbEntityManager& manager, JbProjectDescription& description, const std::string& dir) {
    return description.Load(dir, "@ProDat.tfa", "@Schema.tfa") && description.InitializeManager(manager) &&
           manager.OpenUnits(false);
}

} // namespace

// A project of its own, made anew for each input: a description may name any files, which a save then writes.
void Description(const std::string& text) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz_description.XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    JbFileSystem::EmptyDirectory(dir);
    JbFileSystem::EmptyDirectory(dir + "@work");
    JbFileSystem::WriteFileSynced(dir + "/@Schema.tfa", schema);
    JbFileSystem::WriteFileSynced(dir + "/@ProDat.tfa", text);
    JbFileSystem::WriteFileSynced(dir + "/A.tfa", "item x {\n    number = 1\n}\n");
    {
        Quiet quiet;
        JbEntityManager manager(JbSymbol::Intern("theManager"), nullptr, &quiet, nullptr);
        JbProjectDescription description(&manager);
        if (!Open(manager, description, dir))
            return;
        if (!manager.FastSave(true, true))
            return; // a read-only or unfitting unit refuses, which is right
        description.UpdateDescription(manager);
        if (!description.Save(true))
            return;
    }
    Quiet quiet;
    JbEntityManager manager(JbSymbol::Intern("theManager"), nullptr, &quiet, nullptr);
    JbProjectDescription description(&manager);
    if (!Open(manager, description, dir))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (!input.empty() && input[0] == 'S') {
        JbMetaEntityManager m;
        std::string error;
        m.Load(std::string_view(input).substr(1), "@Schema.tfa", error);
        return 0;
    }
    if (!input.empty() && input[0] == 'D') {
        Description(input.substr(1));
        return 0;
    }
    std::string dir = Directory();
    JbFileSystem::WriteFileSynced(dir + "/A.tfa", input);
    JbFileSystem::RemoveFile(dir + "/@unknown.tfa");
    std::string first;
    {
        Quiet quiet;
        JbEntityManager manager(JbSymbol::Intern("theManager"), nullptr, &quiet, nullptr);
        JbProjectDescription description(&manager);
        if (!Open(manager, description, dir))
            return 0;
        if (manager.Unit(JbSymbol::Intern("A"))->Flags() & JbUnit::flagUnfit)
            return 0;
        if (!manager.FastSave(true, false))
            std::abort();
        JbFileSystem::ReadFile(dir + "/A.tfa", first);
    }
    Quiet quiet;
    JbEntityManager manager(JbSymbol::Intern("theManager"), nullptr, &quiet, nullptr);
    JbProjectDescription description(&manager);
    if (!Open(manager, description, dir) || !manager.FastSave(true, false))
        std::abort();
    std::string second;
    JbFileSystem::ReadFile(dir + "/A.tfa", second);
    if (first != second)
        std::abort();
    return 0;
}
