// The reference project made through the interface an application uses: KvTransaction::Create for every entity
// and the classes' setters for every value, timed without the save. The raw writer in ormside.cpp makes the same
// content directly in the database, for the benchmarks that open and save it.

#include "creation.h"
#include "project.h"

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/project.h"
#include "vorl/transaction.h"
#include "vorl/values.h"
#include "vorl/vorl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using bench::Content;
using bench::ConversionKind;
using bench::Object;
using bench::ObjectKind;

JbSymbol S(const std::string& text) { return JbSymbol::Intern(text); }

// Makes the content in one open project. A refusal of the library stops it, with the refused entity named in
// `Failure` and the library's own report in the project's notification.
class Creator {
public:
    // Holds references to the manager and the content, so both must outlive the Creator.
    Creator(KvManager& manager, const Content& content)
        : manager_(manager), content_(content), root_(manager.GetEntityPtr(), true) {}

    // The order matters: every later step moves its entities into units_, and Objects indexes the
    // vectors that the three earlier steps fill. The first step to fail ends the chain; what was
    // made before it stays in the project. The vectors are only appended to, so one Creator serves
    // one call.
    bool Create() { return Units() && Shared() && Conversions() && Objects(); }
    const std::string& Failure() const { return failure_; }

private:
    // A new top-level entity as an application makes it, with the defaults of the project settings, moved into
    // the content's unit.
    template <class Kind>
    bool Make(Kind& out, JbSymbol kind, const std::string& name, std::uint32_t unit, int extension = 0) {
        // The entity is created under the project root first and moved afterwards, which is why
        // Units must have run and `unit` must be an index into units_.
        KvRoot made = KvTransaction::Create(root_, kind, name, extension, KvTransaction::CM_DEFAULTS);
        // An invalid entity is not moved. A failed creation and a failed move give the same
        // message.
        if (!made.IsValid() || !units_[unit].MoveToMe(made))
            return Refused(kind, name);
        // `out` is assigned only on success. Callers pass a freshly appended element, so after a
        // failure an empty one stays at the end of their vector, which does not matter because
        // Create stops there.
        out = Kind(made.GetEntityPtr(), true);
        return true;
    }
    // One of the empty project's own entities, taken as it is, as the raw writer takes it.
    template <class Kind> bool Existing(Kind& out, JbSymbol kind, const std::string& name) {
        KvRoot found;
        // Only a lookup: the entity is neither created nor moved to another unit.
        if (!manager_.GetDefinition(found, kind, S(name))) {
            failure_ = "the empty project lacks " + kind.Str() + " " + name;
            return false;
        }
        out = Kind(found.GetEntityPtr(), true);
        return true;
    }
    // Returns false in every case, so that a caller can record the failure and leave in one
    // statement.
    bool Refused(JbSymbol kind, const std::string& name) {
        failure_ = "cannot create " + kind.Str() + " " + name;
        return false;
    }

    bool Units();
    bool Shared();
    bool Conversions();
    bool Objects();
    static void Values(KvInstrEntity& entity, const Object& o);

    KvManager& manager_;
    const Content& content_;
    KvRoot root_;
    std::string failure_;
    // This vector and those below run parallel to the lists in content_: element i wraps the
    // entity made or found for entry i, so the indexes stored in the content work here unchanged.
    std::vector<KvConfigurationUnit> units_;
    std::vector<KvNumberType> types_;
    std::vector<KvNumFormat> formats_;
    std::vector<KvPhysUnit> physUnits_;
    std::vector<KvMemRegion> regions_;
    // In the order of bench::schemeKinds, and indexed by an object's kind.
    std::vector<KvMappingScheme> schemes_;
    std::vector<KvConversion> conversions_;
    std::vector<KvCalFunction> functions_;
    // In content order; a map finds its axes here by index.
    std::vector<KvInstrEntity> objects_;
};

bool Creator::Units() {
    for (const std::string& name : content_.units) {
        // Calls Create directly because Make needs a unit to move the entity into, and none exists
        // yet.
        KvRoot unit = KvTransaction::Create(root_, KvVorl::configurationUnit, name, 0, KvTransaction::CM_DEFAULTS);
        if (!unit.IsValid())
            return Refused(KvVorl::configurationUnit, name);
        units_.emplace_back(unit.GetEntityPtr(), true);
    }
    return true;
}

bool Creator::Shared() {
    for (const bench::NumberType& t : content_.types)
        if (!Existing(types_.emplace_back(), KvVorl::numberType, t.name))
            return false;
    // Formats, physical units and memory regions all go to unit 0; the last argument is the unit's
    // index, with the extension left at its default.
    for (const std::string& f : content_.formats)
        if (!Make(formats_.emplace_back(), KvVorl::numFormat, f, 0))
            return false;
    for (const std::string& u : content_.physUnits)
        if (!Make(physUnits_.emplace_back(), KvVorl::physUnit, u, 0))
            return false;
    for (const bench::Region& r : content_.regions) {
        // The reference stays valid because regions_ does not grow again before the next turn of
        // the loop.
        KvMemRegion& region = regions_.emplace_back();
        if (!Make(region, KvVorl::memRegion, r.name, 0))
            return false;
        region.SetRegionType(S(r.regionType));
        // The casts keep the low 32 bits of start and size. A refusal here is reported as a failed
        // creation, although the region already exists.
        if (!region.SetStartAddress(static_cast<std::uint32_t>(r.start)) ||
            !region.SetByteSize(static_cast<std::uint32_t>(r.size)))
            return Refused(KvVorl::memRegion, r.name);
        region.SetDataFormat(KvVorl::intel);
    }
    // k picks both the scheme's kind and its name. Objects later picks by object kind, so the two
    // lists must follow the order of ObjectKind.
    for (std::size_t k = 0; k < content_.schemes.size(); ++k)
        if (!Existing(schemes_.emplace_back(), S(bench::schemeKinds[k]), content_.schemes[k]))
            return false;
    // Unlike the formats, functions are spread over the units, by UnitOfShared, as the conversions
    // are.
    for (std::size_t i = 0; i < content_.functions.size(); ++i)
        if (!Make(functions_.emplace_back(), KvVorl::calFunction, content_.functions[i], content_.UnitOfShared(i)))
            return false;
    return true;
}

bool Creator::Conversions() {
    // Indexed by the value of ConversionKind, so this relies on its enumerators counting from 0 in
    // the order formula, rational function, interpolation table. A new kind needs an entry here
    // and a case in the switch below.
    const int extensions[] = {KvTransaction::TE_FORMULA, KvTransaction::TE_RATIONAL_FUNCTION,
                              KvTransaction::TE_INTERPOLATION_TABLE};
    for (std::size_t i = 0; i < content_.conversions.size(); ++i) {
        const bench::Conversion& c = content_.conversions[i];
        KvConversion& conversion = conversions_.emplace_back();
        // The extension is fixed at creation and must match the case below that fills it.
        if (!Make(conversion, KvVorl::conversion, c.name, content_.UnitOfShared(i),
                  extensions[static_cast<std::size_t>(c.kind)]))
            return false;
        switch (c.kind) {
        case ConversionKind::formula:
            conversion.SetFormula(c.formula);
            conversion.SetInverseFormula(c.inverse);
            // A formula's limits go to the range setters, a rational function's to the physical
            // ones; a table takes none from the content.
            conversion.SetRangeMin(c.lower);
            conversion.SetRangeMax(c.upper);
            break;
        case ConversionKind::rationalFunction: {
            // The table is never handed back, so the code counts on Set writing through to the
            // conversion. A number's position in the list is its coefficient's index.
            KvCoefficientsTable coefficients = conversion.GetCoefficients();
            for (std::size_t p = 0; p < c.numbers.size(); ++p)
                coefficients.Set(c.numbers[p], static_cast<std::uint32_t>(p));
            conversion.SetPhysMin(c.lower);
            conversion.SetPhysMax(c.upper);
            break;
        }
        case ConversionKind::interpolationTable: {
            // A new table comes with the rows of the creation defaults: they are overwritten, the rest added.
            KvIntRealTable table = conversion.GetIntRealTable();
            // The numbers are pairs: {0, 10, 5, 20} gives row 0 = (0, 10) and row 1 = (5, 20).
            // Testing p + 1 leaves out an unpaired last number and also holds for an empty list,
            // where size() - 1 would wrap around.
            for (std::size_t p = 0; p + 1 < c.numbers.size(); p += 2) {
                const auto row = static_cast<std::uint32_t>(p / 2);
                // The size is read anew for each pair. With one default row, pair 0 overwrites it
                // and pair 1 is added; the size is then 2, so pair 2 is added too.
                if (row < table.Size())
                    table.Set(c.numbers[p], c.numbers[p + 1], row);
                else
                    table.Add(c.numbers[p], c.numbers[p + 1]);
            }
            break;
        }
        }
    }
    return true;
}

bool Creator::Objects() {
    // One allocation up front, so that growing the vector does not move the earlier wrappers
    // inside the timed part.
    objects_.reserve(content_.objects.size());
    for (const Object& o : content_.objects) {
        KvInstrEntity& e = objects_.emplace_back();
        // A refused description counts as a refused object. When Make itself failed, Refused only
        // writes the same text again.
        if (!Make(e, S(bench::KindName(o.kind)), o.name, o.unit) || !e.SetDescription(o.description))
            return Refused(S(bench::KindName(o.kind)), o.name);
        // The results of these setters are not tested here; any message they cause reaches the
        // project's notification, which CreateAndCheck requires to be empty.
        e.SetElemType(types_[o.type]);
        e.SetConversion(conversions_[o.conversion]);
        e.SetNumFormat(formats_[o.format]);
        e.SetPhysUnit(physUnits_[o.physUnit]);
        e.SetMemoryRegion(regions_[o.region]);
        e.SetMappingScheme(schemes_[static_cast<std::size_t>(o.kind)]);
        e.SetCalFunction(functions_[o.function]);
        e.SetByteOffset(o.address);
        e.SetLowerLimit(o.lower);
        e.SetUpperLimit(o.upper);
        // A second wrapper on the same entity, to reach the setter of the axis class.
        if (o.kind == ObjectKind::axis)
            KvAxis(e.GetEntityPtr(), true).SetAxisSize(static_cast<std::int32_t>(bench::axisPoints));
        if (o.kind == ObjectKind::map) {
            KvMap map(e.GetEntityPtr(), true);
            // The axes are indexes into objects_, which holds only what has been made so far, so
            // they must come before their map in the content: a map at index 12 can use axes 3 and
            // 7, but not 13.
            map.SetXAxis(KvAxis(objects_[o.axes[0]].GetEntityPtr(), true));
            map.SetYAxis(KvAxis(objects_[o.axes[1]].GetEntityPtr(), true));
        }
        // Values takes whatever is neither parameter nor axis for a map, so objects without values
        // must not reach it.
        if (!o.values.empty())
            Values(e, o);
    }
    return true;
}

// A parameter's value as a scalar, an axis's points as a row, a map's values row by row.
void Creator::Values(KvInstrEntity& entity, const Object& o) {
    const auto points = static_cast<std::int32_t>(bench::axisPoints);
    // The shape follows from the kind alone, so the content must hold 1, points or points * points
    // values.
    KvIValues values = o.kind == ObjectKind::parameter ? KvIValues()
                       : o.kind == ObjectKind::axis    ? KvIValues(1, points, 1, 1)
                                                       : KvIValues(2, points, points, 1);
    // A flat index: were axisPoints 8, a map's value 10 would be row 1, column 2.
    for (std::size_t i = 0; i < o.values.size(); ++i)
        values.SetInternalElem(o.values[i], static_cast<std::int32_t>(i));
    entity.SetSemIValues(values, false);
}

// Counts what the check reports and keeps the first few texts, for the benchmark's error.
struct Findings : JbNotification {
    std::uint64_t count = 0;
    std::string first;
    int Message(int, int, std::uint32_t id, const std::string& text, int) override {
        // The count before the increment decides: messages 1 to 5 add their text, the sixth and
        // later are only counted.
        if (count++ < 5)
            first += std::to_string(id) + " " + text + "\n";
        return jbInformation;
    }
};

// Creates the content once and checks it at levels 1 and 2, as the reference project is checked; empty when
// the creation reported nothing and the created project passes with no finding.
std::string CreateAndCheck(const Content& content, const std::string& directory) {
    auto project = bench::NewProject(directory);
    if (!project)
        return "cannot make the project";
    Creator creator(project->manager, content);
    if (!creator.Create())
        return creator.Failure() + "\n" + project->notification.messages;
    // Create can succeed and messages still be there, so this is a test of its own.
    if (!project->notification.messages.empty())
        return "the creation reported:\n" + project->notification.messages;
    Findings findings;
    // Keeps the findings apart from the creation's messages.
    project->manager.SetNotification(&findings);
    project->manager.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, KvICheckOptions(), false);
    // Must be restored before returning: `findings` is destroyed before `project`, and the manager
    // would be left pointing at it.
    project->manager.SetNotification(&project->notification);
    if (findings.count == 0)
        return {};
    return "the created project has " + std::to_string(findings.count) + " findings, the first:\n" + findings.first;
}

// Shared by all calls of one registered benchmark. The library calls the function several times,
// to settle the iterations and for repetitions, and the check should run once.
struct Setup {
    bool done = false;
    std::string failure;
};

void CreateReference(benchmark::State& state, const Content* content, std::string directory,
                     std::shared_ptr<Setup> setup) {
    if (!setup->done) {
        // A directory of its own, apart from the one the timed projects use.
        setup->failure = CreateAndCheck(*content, directory + "-checked");
        // Set after a failure too: later calls then skip with the stored text instead of checking
        // again.
        setup->done = true;
    }
    if (!setup->failure.empty()) {
        state.SkipWithError(setup->failure.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto project = bench::NewProject(directory);
        if (!project) {
            state.SkipWithError("cannot make the project");
            break;
        }
        state.ResumeTiming();
        Creator creator(project->manager, *content);
        const bool created = creator.Create();
        // Stops the clock before the result is looked at, so that neither the error text nor
        // closing the project is timed.
        state.PauseTiming();
        if (!created) {
            const std::string error = creator.Failure() + "\n" + project->notification.messages;
            state.SkipWithError(error.c_str());
            break;
        }
        // Destroyed here, while the clock stands, and not at the end of the scope, when it runs
        // again.
        project.reset();
        state.ResumeTiming();
    }
}

} // namespace

void bench::RegisterCreation(const Content* content, const std::string& work, double minTime, int repetitions) {
    // At 10000 objects the name is "create/ormlib/10000" and the directory "created-10000" under
    // `work`. The table in main.cpp finds the time by this name, so the two must agree.
    const std::string size = std::to_string(content->objects.size());
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(("create/ormlib/" + size).c_str(), CreateReference, content,
                                     work + "/created-" + size, std::make_shared<Setup>());
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime);
    if (repetitions > 1)
        b->Repetitions(repetitions)->DisplayAggregatesOnly(true);
}
