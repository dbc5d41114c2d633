// The checks of C types that must stay near-linear in the size of one type: an enum with many enumerators and
// a struct type with many instances.

#include "types.h"
#include "project.h"

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/layout.h"
#include "vorl/vorl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using bench::NewProject;
using bench::Project;

// Returns the raw entity pointer, which the callers wrap in the handle of the matching kind.
JbEntityPtr AddTop(Project& project, JbSymbol kind, const std::string& name) {
    return project.manager.GetJbManager().AddEntity({kind, JbSymbol::Intern(name)});
}

// Checks the type and each of its dependents at levels 1 and 2, as the whole-project check reaches them.
void CheckEach(benchmark::State& state, Project& project, KvBase& type, std::vector<KvBase>& dependents) {
    // With false the check only reports. A check that repairs could change the project, and later
    // iterations would then time other work than the first.
    const KvICheckOptions options(false);
    for (auto _ : state) {
        KvINames names;
        bool passed = type.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, std::string());
        // The call stands left of && so that each dependent is checked even after one has failed.
        // The other way round, a first failure would skip the rest.
        for (KvBase& dependent : dependents)
            passed = dependent.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, std::string()) && passed;
        // SkipWithError marks the run as failed but does not leave the loop, so the break has to.
        if (!passed) {
            state.SkipWithError(project.notification.messages.c_str());
            break;
        }
    }
}

// Builds the project before the loop over the state, so its cost stays out of the time. No
// enumerator is given a value here: it follows from the place in the tag's list, so the order of
// the AddBase calls counts.
void CheckEnum(benchmark::State& state, std::uint32_t enumerators, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    KvCTag tag(AddTop(*project, KvVorl::cTag, "Colours"));
    tag.SetKind(KvVorl::kv_enum);
    KvBaseMembers members = tag.GetMembers();
    std::vector<KvBase> all;
    for (std::uint32_t i = 0; i < enumerators; ++i) {
        KvBase enumerator(AddTop(*project, KvVorl::cEnumerator, "colour" + std::to_string(i)));
        members.AddBase(enumerator);
        all.push_back(enumerator);
    }
    CheckEach(state, *project, tag, all);
}

// Members and instances are both cBase entities. x and y are added below the tag's own entity and
// entered in its member list, while the instances are top-level and refer to the tag as their
// type.
void CheckTypeInstances(benchmark::State& state, std::uint32_t instances, std::string directory) {
    auto project = NewProject(directory);
    if (!project) {
        state.SkipWithError("cannot make the project");
        return;
    }
    const KvBase integer(project->manager.GetJbManager().Entity({KvVorl::numberType, JbSymbol::Intern("int")}));
    KvCTag tag(AddTop(*project, KvVorl::cTag, "Point"));
    tag.SetKind(KvVorl::kv_struct);
    for (const char* name : {"x", "y"}) {
        KvBase member(tag.GetEntityPtr()->AddEntity({KvVorl::cBase, JbSymbol::Intern(name)}));
        member.SetType(integer);
        tag.GetMembers().AddBase(member);
    }
    KvMemRegion ram(AddTop(*project, KvVorl::memRegion, "RAM"));
    ram.SetRegionType(KvVorl::ramData);
    std::vector<KvBase> all;
    for (std::uint32_t i = 0; i < instances; ++i) {
        KvBase instance(AddTop(*project, KvVorl::cBase, "point" + std::to_string(i)));
        instance.SetType(tag);
        instance.SetMemoryRegion(ram);
        all.push_back(instance);
    }
    CheckEach(state, *project, tag, all);
}

} // namespace

void bench::RegisterTypes(std::uint32_t objects, const std::string& work, double minTime, int repetitions) {
    auto setUp = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime);
        if (repetitions > 1)
            b->Repetitions(repetitions)->DisplayAggregatesOnly(true);
    };
    const std::string size = std::to_string(objects);
    // Both counts are whole-number quotients: 100,000 objects give 1,000 enumerators here and
    // 20,000 instances below.
    setUp(benchmark::RegisterBenchmark(("check enum/ormlib/" + size).c_str(), CheckEnum, objects / 100,
                                       work + "/enum-" + size));
    setUp(benchmark::RegisterBenchmark(("check type instances/ormlib/" + size).c_str(), CheckTypeInstances, objects / 5,
                                       work + "/instances-" + size));
}
