// An application of another project, built against Vorl as installed or as a subdirectory. It makes a project
// from the library's empty project, saves and reopens it, and catches the library's exceptions by their types,
// as thrown inside the library's binaries, so that a shared build which lost their identity fails here.
//
//     vorl_adopter [--data DIR] DIRECTORY [DATA]
//
// DIRECTORY must not exist yet. DATA, when given, is where the library's data must have been found: an
// installation must not fall back to the sources it was built from. With --data the program first tells the
// library where its data lies, as an application does whose installation was moved after the link.

#include "kestrin/global.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class Console : public JbNotification {
public:
    int Message(int, int module, std::uint32_t id, const std::string& text, int) override {
        std::printf("  [%d/%u] %s\n", module, static_cast<unsigned>(id), text.c_str());
        return jbInformation;
    }
};

int passes = 0;
int failures = 0;

void Expect(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
    ++(holds ? passes : failures);
}

bool Within(const std::string& path, const std::string& directory) {
    const std::filesystem::path inside = std::filesystem::weakly_canonical(path);
    const std::filesystem::path outer = std::filesystem::weakly_canonical(directory);
    auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inside.begin(), inside.end());
    return end == outer.end();
}

void ExpectData(const std::string& expected) {
    std::string empty;
    std::string install;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    JbGlobal::GetCorvaneInstallDirectory(install);
    std::printf("empty project: %s\n", empty.c_str());
    Expect(std::filesystem::is_regular_file(empty + "/@Schema.tfa"), "the empty project is found");
    Expect(std::filesystem::is_directory(install + "/Examples & Templates/DB Migration"),
           "the migration templates are found");
    if (!expected.empty())
        Expect(Within(empty, expected), "the data lies in " + expected);
}

// The library's kind check throws from inside the library, and the ormlib layer throws for a removed entity.
void ExpectExceptionsCaughtByType(KvManager& manager, const KvConversion& conversion) {
    try {
        conversion.As<KvPhysUnit>();
        Expect(false, "a bad cast throws");
    } catch (JbSchemaException* e) {
        JbExceptionHolder holder(e);
        Expect(e->Module() == 66 && e->Code() == 1030, "a bad cast is caught as JbSchemaException*: " + e->Text());
        Expect(typeid(*e) == typeid(JbSchemaException), "its dynamic type is JbSchemaException");
    }
    manager.GetJbManager().RemoveEntity({KvConversion::Kind(), conversion.GetEntityPtr()->Name()});
    try {
        conversion.GetKind();
        Expect(false, "a removed entity throws when read");
    } catch (JbException* e) {
        JbExceptionHolder holder(e);
        Expect(dynamic_cast<JbDeletedObjectException*>(e) != nullptr,
               "a removed entity is caught as JbException* of type JbDeletedObjectException");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--data") {
        JbGlobal::SetCorvaneInstallDirectory(args[1]);
        JbGlobal::SetCorvaneEmptyDirectory(args[1] + "/empty");
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: %s [--data DIR] DIRECTORY [DATA]\n", argv[0]);
        return 2;
    }
    const std::string path = args[0];
    ExpectData(args.size() == 2 ? args[1] : "");

    Console console;
    {
        KvManager manager(&console);
        Expect(manager.New(path), "a new project is made in " + path);
        if (failures)
            return 1;
        JbEntityPtr entity = manager.GetJbManager().AddEntity({KvConversion::Kind(), JbSymbol::Intern("Linear")});
        entity->RecursiveSetToUnit(manager.GetJbManager().AddUnit(JbSymbol::Intern("Engine")), false);
        KvConversion(entity).SetKind(KvVorl::rationalFunction);
        Expect(manager.UserSave(), "the project is saved");
    }
    KvManager manager(&console);
    Expect(manager.Open(path), "the project opens again");
    KvConversion linear(manager.GetJbManager().Entity({KvConversion::Kind(), JbSymbol::Intern("Linear")}));
    Expect(linear.IsValid() && linear.GetKind() == KvVorl::rationalFunction, "the saved conversion is read back");
    if (linear.IsValid())
        ExpectExceptionsCaughtByType(manager, linear);

    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
