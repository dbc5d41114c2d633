// The check of interface data at the size of the reference project: every tenth object holds a proxy for the
// one template, with runs, a nested tagged struct, an absent element, an enumeration and a smart variable, so
// that each proxy's check walks every rule of the element check once.

#include "ifdata.h"

#include "ormside.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <benchmark/benchmark.h>

namespace {

JbSymbol S(const std::string& text) { return JbSymbol::Intern(text); }

// Works on a wrapper taken by value and returns it, so that the caller can chain the setters a
// single leaf needs.
KvIfDataElementType Leaf(KvIfDataElementType type, const char* name, const KvNumberType& number) {
    type.SetName(name);
    type.SetAmlDataType().SetNumberType(number);
    return type;
}

//   CHANNEL  leaf, at most 2 in a run        EVENT  blocked tagged struct of ID (an enumeration) and RATE
//   OPTIONAL blocked struct, absent          ADDR   leaf for the smart variable dbAddressOf
KvIfDataTemplate Grammar(bench::Database& db) {
    JbEntityManager& m = db.manager;
    // The number type and, below, the smart variable are looked up in the opened project; the
    // enumeration, block and template are added to it.
    const KvNumberType number(m.Entity({KvVorl::numberType, S("unsigned char")}));
    KvIfDataElementAmlDataTypeEnum kinds(m.AddEntity({KvVorl::ifDataElementAmlDataTypeEnum, S("EventKinds")}));
    for (const char* text : {"CYCLIC", "ONCHANGE"}) {
        auto member = kinds.GetMembers().Add();
        member.SetEnumerator(text);
        // The member is already in the list, so size minus one is its own position: CYCLIC gets 0,
        // ONCHANGE 1.
        member.SetValue(static_cast<std::int32_t>(kinds.GetMembers().Size()) - 1);
    }
    KvIfDataBlock block(m.AddEntity({KvVorl::ifDataBlock, S("Objects")}));
    std::uint32_t scope = 0;
    // Gives the four kinds the scope positions 0 to 3, so that one block serves them all.
    for (JbSymbol kind : {KvVorl::online, KvVorl::parameter, KvVorl::axis, KvVorl::kv_map})
        block.SetKind(kind, scope++);
    // AddData adds its instances in the order the types are added here; change both together.
    auto types = block.GetElementTypes();
    Leaf(types.Add(), "CHANNEL", number).SetMaxOccursOfElement(2);
    KvIfDataElementType event = types.Add();
    event.SetName("EVENT");
    event.SetFormat(KvVorl::blockedTaggedStruct);
    KvIfDataElementType id = event.GetSubElements().Add();
    id.SetName("ID");
    id.SetAmlDataType().SetAmlDataTypeEnum(kinds);
    // Filled by GetAmlDataType below, to reach the data type that Leaf has already set up. Without
    // the unbounded count, RATE could not take the three values AddData gives it.
    KvIfDataElementAmlDataType rate;
    Leaf(event.GetSubElements().Add(), "RATE", number).GetAmlDataType(rate);
    rate.SetMaxOccursOfValue(KvVorl::unbounded);
    KvIfDataElementType optional = types.Add();
    optional.SetName("OPTIONAL");
    optional.SetFormat(KvVorl::blockedStruct);
    Leaf(optional.GetSubElements().Add(), "X", number);
    KvSmartVariable address(m.Entity({KvVorl::smartVariable, S("dbAddressOf")}));
    Leaf(types.Add(), "ADDR", number).SetApplicableSmartVariable(address);

    KvIfDataTemplate templ(m.AddEntity({KvVorl::ifDataTemplate, S("XCP")}));
    templ.SetDeviceIdent("ECU");
    templ.AddBlock(block);
    return templ;
}

// Appends instead of replacing, so repeated calls on one instance build up a list, as for RATE.
void Text(KvIfDataElementInstance instance, const char* text) { instance.GetValue().SetString(text, kvAppend); }

void AddData(KvBase object, const KvIfDataTemplate& templ, const KvSmartVariable& address) {
    KvIfDataProxy proxy = object.GetIfData().Add();
    proxy.SetTemplate(templ);
    auto data = proxy.GetElementInstances();
    KvIfDataElementInstance first = data.Add();
    Text(first, "1");
    // The count stands on the first instance of the run and covers the next one too; 2 is also the
    // most that CHANNEL allows.
    first.SetInstanceCount(2);
    Text(data.Add(), "2");
    KvIfDataElementInstance event = data.Add();
    Text(event.GetSubElements().Add(), "CYCLIC");
    KvIfDataElementInstance rate = event.GetSubElements().Add();
    for (const char* value : {"10", "20", "30"})
        Text(rate, value);
    // OPTIONAL is absent but still takes its place between EVENT and ADDR, with a count of 0.
    data.Add().SetInstanceCount(0);
    KvValSmartVariable use = data.Add().GetValue().SetValSmartVariable(0);
    use.SetSmartVariable(address);
    // The variable refers to the very object that carries the proxy.
    use.SetEntityValue(object);
}

void CheckWithInterfaceData(benchmark::State& state, const bench::Content* content, std::string project) {
    // Opened anew in each call, so Grammar adds its entities to a project that does not hold them
    // yet. Nothing here saves, so the project on disk stays as it was for the other benchmarks.
    bench::Database db;
    if (!db.Open(project)) {
        state.SkipWithError(db.notification.messages.c_str());
        return;
    }
    const KvIfDataTemplate templ = Grammar(db);
    // Looked up again because Grammar returns only the template.
    const KvSmartVariable address(db.manager.Entity({KvVorl::smartVariable, S("dbAddressOf")}));
    std::uint64_t carriers = 0;
    // Takes indexes 0, 10, 20 and so on: 10000 objects give 1000 carriers, and 25 would give 3.
    for (std::size_t i = 0; i < content->objects.size(); i += 10) {
        const bench::Object& o = content->objects[i];
        AddData(KvBase(db.manager.Entity({S(bench::KindName(o.kind)), S(o.name)})), templ, address);
        ++carriers;
    }
    bench::Counting counting;
    // Set after the data is in place, so that only messages of the check are counted.
    db.project.SetNotification(&counting);
    for (auto _ : state) {
        // Starts from zero in each iteration, so the counter below shows the findings of one
        // check, not their sum.
        counting.findings = 0;
        int answer = db.project.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, KvICheckOptions(), false);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["findings"] = static_cast<double>(counting.findings);
    state.counters["carriers"] = static_cast<double>(carriers);
}

} // namespace

// Keeps the address of `content`, which must therefore outlive the run; the path is copied.
void bench::RegisterInterfaceData(const Content& content, const std::string& project, double minTime, int repetitions) {
    // The table in main.cpp looks the time up under this name.
    const std::string name = "check with interface data/ormlib/" + std::to_string(content.objects.size());
    auto* b = benchmark::RegisterBenchmark(name.c_str(), CheckWithInterfaceData, &content, project);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime);
    if (repetitions > 1)
        b->Repetitions(repetitions)->DisplayAggregatesOnly(true);
}
