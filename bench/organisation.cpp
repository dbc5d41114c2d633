// The checks of the calibration organisation that must stay near-linear in the size of one list: a function with
// many local functions, a project with many calibration components, an editor list with many members, and a C
// file with many ordered members. Beside them the lopsided projects of the conversions: one conversion that every
// measurement uses, and an enumeration with thousands of enumerators.

#include "organisation.h"
#include "project.h"

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/vorl.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using bench::NewProject;
using bench::Project;

JbEntityPtr Add(const JbEntityPtr& scope, JbSymbol kind, const std::string& name) {
    return scope->AddEntity({kind, JbSymbol::Intern(name)});
}

void CheckLocalFunctions(benchmark::State& state, std::uint32_t functions, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    JbEntityPtr root = project->manager.GetJbManager().AddEntity({KvVorl::calFunction, JbSymbol::Intern("f")});
    KvCalFunction function(root);
    KvAttributeArray<KvCalFunction> members = function.GetMembers();
    for (std::uint32_t i = 0; i < functions; ++i) {
        KvCalFunction local(Add(root, KvVorl::calFunction, "local" + std::to_string(i)));
        local.SetHidden(true);
        members.Add(local);
    }
    const KvICheckOptions options(false);
    for (auto _ : state) {
        KvINames names;
        if (!function.ImplCheck(kvCheckBasic | kvCheckLimits, names, options, std::string())) {
            state.SkipWithError(project->notification.messages.c_str());
            break;
        }
    }
}

void CheckLogFiles(benchmark::State& state, std::uint32_t components, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    std::vector<KvCalComponent> all;
    for (std::uint32_t i = 0; i < components; ++i) {
        const std::string name = "component" + std::to_string(i);
        all.emplace_back(project->manager.GetJbManager().AddEntity({KvVorl::calComponent, JbSymbol::Intern(name)}));
        all.back().SetLogFile(name + ".log");
    }
    for (auto _ : state) {
        std::map<std::string, KvCalComponent> seen;
        for (const KvCalComponent& component : all)
            if (!component.CheckLogFiles(seen)) {
                state.SkipWithError(project->notification.messages.c_str());
                return;
            }
    }
}

// An editor list of `members` parameters and measurements, each naming the list; `repair` times the repairing
// synchronisation both ways, else the check.
void SynchronizeEditorList(benchmark::State& state, std::uint32_t members, std::string directory, bool repair) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    JbEntityManager& database = project->manager.GetJbManager();
    KvEditorList list(database.AddEntity({KvVorl::editorList, JbSymbol::Intern("view")}));
    for (std::uint32_t i = 0; i < members; ++i) {
        const JbSymbol kind = i % 4 == 0 ? KvVorl::online : KvVorl::parameter;
        KvInstrEntity member(database.AddEntity({kind, JbSymbol::Intern("v" + std::to_string(i))}), true);
        member.AddSemEditorList(list, kvAppend);
    }
    const KvICheckOptions options(false);
    for (auto _ : state) {
        if (repair) {
            list.SynchronizeMemberList(nullptr);
            list.SynchronizeMembers();
            continue;
        }
        KvINames names;
        if (!list.ImplCheck(kvCheckBasic | kvCheckLimits, names, options, std::string())) {
            state.SkipWithError(project->notification.messages.c_str());
            break;
        }
    }
}

void CheckEditorList(benchmark::State& state, std::uint32_t members, std::string directory) {
    SynchronizeEditorList(state, members, std::move(directory), false);
}

void RepairEditorList(benchmark::State& state, std::uint32_t members, std::string directory) {
    SynchronizeEditorList(state, members, std::move(directory), true);
}

// A C file that keeps the order of `members` members, each defined in it. Its sections are twenty trees of a
// top section with five local ones; three members in four lie in one of those 120 sections, the fourth in none.
struct SectionedFile {
    std::unique_ptr<Project> project;
    KvCFile file;
};

SectionedFile MakeSectionedFile(std::uint32_t members, const std::string& directory) {
    SectionedFile made{NewProject(directory), KvCFile()};
    if (!made.project)
        return made;
    JbEntityManager& database = made.project->manager.GetJbManager();
    made.file = KvCFile(database.AddEntity({KvVorl::cFile, JbSymbol::Intern("big.c")}));
    made.file.SetKeepOrderInDatabase(true);
    std::vector<KvSourceSection> sections;
    for (int tree = 0; tree < 20; ++tree) {
        KvSourceSection top(database.AddEntity({KvVorl::sourceSection, JbSymbol::Intern("s" + std::to_string(tree))}));
        sections.push_back(top);
        for (int local = 0; local < 5; ++local) {
            KvSourceSection inner(
                top.GetEntityPtr()->AddEntity({KvVorl::sourceSection, JbSymbol::Intern("l" + std::to_string(local))}));
            top.GetMembers().Add(inner);
            sections.push_back(inner);
        }
    }
    for (std::uint32_t i = 0; i < members; ++i) {
        KvBase member(database.AddEntity({KvVorl::cBase, JbSymbol::Intern("m" + std::to_string(i))}));
        member.SetDefFile(made.file);
        if (i % 4 != 3)
            member.GetSourceSections(KvVorl::defFile).Add(sections[(i * 7) % sections.size()]);
    }
    return made;
}

// "check C file" times the check of a file whose list is in order; "sort C file" builds the list anew with the
// repairing synchronisation, which sorts it by kind and name and then along the sections.
void SortCFile(benchmark::State& state, std::uint32_t members, std::string directory, bool rebuild) {
    SectionedFile made = MakeSectionedFile(members, directory);
    if (!made.project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    made.file.SynchronizeMemberList(7, nullptr);
    const KvICheckOptions options(false);
    for (auto _ : state) {
        if (rebuild) {
            made.file.GetEntityPtr()->RemoveAttribute(KvVorl::memberList);
            made.file.SynchronizeMemberList(7, nullptr);
            continue;
        }
        KvINames names;
        if (!made.file.ImplCheck(kvCheckBasic | kvCheckLimits, names, options, std::string()) ||
            !made.project->notification.messages.empty()) {
            state.SkipWithError(made.project->notification.messages.c_str());
            break;
        }
    }
    if (made.file.MemberListSize() != members)
        state.SkipWithError("the list does not hold every member");
}

void CheckCFile(benchmark::State& state, std::uint32_t members, std::string directory) {
    SortCFile(state, members, std::move(directory), false);
}

void RebuildCFile(benchmark::State& state, std::uint32_t members, std::string directory) {
    SortCFile(state, members, std::move(directory), true);
}

// Every measurement names the one formula conversion and has limits, so that each reads it through the probe
// of its limits; what each costs must not grow with the number of the others.
void ReadSharedConversion(benchmark::State& state, std::uint32_t users, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    JbEntityManager& database = project->manager.GetJbManager();
    KvRoot type;
    if (!project->manager.GetDefinition(type, KvVorl::numberType, JbSymbol::Intern("unsigned short"))) {
        state.SkipWithError("the empty project has no unsigned short");
        return;
    }
    KvConversion conversion(database.AddEntity({KvVorl::conversion, JbSymbol::Intern("shared")}));
    conversion.SetKind(KvVorl::formula);
    conversion.SetFormula("X * 0.25 - 40");
    conversion.SetInverseFormula("(X + 40) / 0.25");
    std::vector<KvOnline> all;
    for (std::uint32_t i = 0; i < users; ++i) {
        all.emplace_back(database.AddEntity({KvVorl::online, JbSymbol::Intern("m" + std::to_string(i))}));
        all.back().SetEntity(KvVorl::elemType, type.GetEntityPtr());
        all.back().SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
        all.back().SetReal(KvVorl::lowerLimit, -40 + static_cast<double>(i % 100));
        all.back().SetReal(KvVorl::upperLimit, 1000);
    }
    for (auto _ : state) {
        double sum = 0;
        for (const KvOnline& m : all) {
            KvIConversion conv;
            m.GetSemIConversion(conv);
            sum += conv.HexToPhys(400);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// An enumeration of `enumerators` members, shown as texts: the conversion of a measurement of that type lists
// them all once.
void ConvertThroughEnum(benchmark::State& state, std::uint32_t enumerators, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    JbEntityManager& database = project->manager.GetJbManager();
    KvCTag tag(database.AddEntity({KvVorl::cTag, JbSymbol::Intern("state")}));
    tag.SetKind(KvVorl::kv_enum);
    for (std::uint32_t i = 0; i < enumerators; ++i) {
        KvCEnumerator e(database.AddEntity({KvVorl::cEnumerator, JbSymbol::Intern("STATE_" + std::to_string(i))}));
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
    }
    KvOnline m(database.AddEntity({KvVorl::online, JbSymbol::Intern("m")}));
    m.SetEntity(KvVorl::elemType, tag.GetEntityPtr());
    for (auto _ : state) {
        KvIConversion conv;
        KvVorl::BuildIConversion(conv, 0, 4294967295.0, m, KvConversion(), true, 0, nullptr, "");
        if (conv.Size() != enumerators) {
            state.SkipWithError("the conversion does not list every enumerator");
            break;
        }
        benchmark::DoNotOptimize(conv.HexToString(enumerators / 2));
    }
}

} // namespace

void bench::RegisterOrganisation(std::uint32_t objects, const std::string& work, double minTime, int repetitions) {
    auto setUp = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime);
        if (repetitions > 1)
            b->Repetitions(repetitions)->DisplayAggregatesOnly(true);
    };
    const std::string size = std::to_string(objects);
    setUp(benchmark::RegisterBenchmark(("check local functions/ormlib/" + size).c_str(), CheckLocalFunctions,
                                       objects / 10, work + "/functions-" + size));
    setUp(benchmark::RegisterBenchmark(("check log files/ormlib/" + size).c_str(), CheckLogFiles, objects / 100,
                                       work + "/components-" + size));
    setUp(benchmark::RegisterBenchmark(("check editor list/ormlib/" + size).c_str(), CheckEditorList, objects / 10,
                                       work + "/editorlist-check-" + size));
    setUp(benchmark::RegisterBenchmark(("repair editor list/ormlib/" + size).c_str(), RepairEditorList, objects / 10,
                                       work + "/editorlist-repair-" + size));
    setUp(benchmark::RegisterBenchmark(("check C file/ormlib/" + size).c_str(), CheckCFile, objects / 10,
                                       work + "/cfile-check-" + size));
    setUp(benchmark::RegisterBenchmark(("sort C file/ormlib/" + size).c_str(), RebuildCFile, objects / 10,
                                       work + "/cfile-sort-" + size));
    setUp(benchmark::RegisterBenchmark(("one shared conversion/ormlib/" + size).c_str(), ReadSharedConversion,
                                       objects / 10, work + "/shared-conversion-" + size));
    setUp(benchmark::RegisterBenchmark(("enum conversion/ormlib/" + size).c_str(), ConvertThroughEnum, objects / 10,
                                       work + "/enum-" + size));
}
