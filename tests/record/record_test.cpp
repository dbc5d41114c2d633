// The standing record: a fixed set of damaged projects taken through the whole library (open, the check in its
// levels and modes, repair, every object's values, conversion and address, print, save and open again), with
// every message and every answer written to a text that must equal, byte for byte, the record kept beside this
// file. A change that alters the text alters what the library says or does. The projects are made from the
// reference project of the benchmark at a small size, damaged in fixed ways, and from the kept fuzz corpora;
// nothing in them depends on the clock or on a random seed.
//
// A change that means to alter the record regenerates it: VORL_RECORD=write (scripts/record) writes the texts
// into the tree instead of comparing them. When a text differs, the test names the first line that differs and
// leaves the whole text beside the test program as NAME.actual.

#include "ormside.h"
#include "reference.h"
#include "whole.h"

#include "kestrin/filesystem.h"
#include "vorl/vorl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = JbFileSystem;

std::string Real(double value) {
    if (std::isnan(value))
        return "nan"; // the sign of a NaN is not the same on every compiler
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string Yes(bool b) { return b ? "true" : "false"; }

/// A digest of a long text (its size and FNV-1a hash), so that the record names a change without holding
/// every printed entity and saved file whole.
std::string Digest(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char buffer[17];
    for (int i = 15; i >= 0; --i, hash >>= 4)
        buffer[i] = "0123456789abcdef"[hash & 15];
    buffer[16] = '\0';
    return std::to_string(text.size()) + " bytes " + buffer;
}

/// The text of one run: every message and question in order, every answer in the order it was asked. The
/// scratch directory's path is written as "<dir>", so that the text is the same wherever the test runs.
class Transcript : public JbNotification {
public:
    explicit Transcript(std::string directory) : directory_(std::move(directory)) {}

    /// While set, errors and warnings are refused, as an application does by default; else everything is
    /// accepted, so that the check and repair go as far as a damaged project lets them.
    bool refuse = false;

    int Message(int significance, int module, std::uint32_t id, const std::string& text, int) override {
        Line("  message " + std::to_string(significance) + " " + std::to_string(module) + "/" + std::to_string(id) +
             " " + text);
        return refuse ? significance : jbInformation;
    }
    std::uint32_t ChooseAction(int significance, int module, std::uint32_t id, const std::string& text,
                               std::uint32_t defaultAction, const char* const*, std::uint32_t, bool, bool) override {
        Line("  question " + std::to_string(significance) + " " + std::to_string(module) + "/" + std::to_string(id) +
             " " + text + " -> " + std::to_string(defaultAction));
        return defaultAction;
    }
    int AssertNotify(bool, int) override {
        Line("  assert");
        return jbInformation;
    }
    [[noreturn]] void Terminate(int significance, int module, std::uint32_t id, const std::string& text) override {
        Line("  terminate " + std::to_string(significance) + " " + std::to_string(module) + "/" + std::to_string(id) +
             " " + text);
        throw JbTerminate(module, id, text);
    }

    void Line(const std::string& text) {
        out_ += Hidden(text);
        out_ += '\n';
    }
    /// `text` with the scratch directory written as "<dir>": a file may name it too, as a unit's path.
    std::string Hidden(std::string text) const {
        for (std::size_t at = 0; !directory_.empty() && (at = text.find(directory_, at)) != std::string::npos;)
            text.replace(at, directory_.size(), "<dir>");
        return text;
    }
    /// Runs `step`; an exception that the library raised is written in its place.
    template <class Step> void Guarded(Step&& step) {
        try {
            step();
        } catch (JbException* e) {
            JbExceptionHolder hold(e);
            // Without the place in the source, which moves with every edit of the file that raised it.
            Line("  raised " + std::to_string(e->Module()) + "/" + std::to_string(e->Code()) + " " + e->Text());
        } catch (const JbTerminate&) {
            Line("  terminated");
        }
    }
    const std::string& Text() const { return out_; }

private:
    std::string directory_;
    std::string out_;
};

/// Removes a scratch directory with everything in it when the test ends.
struct Removed {
    std::string directory;
    ~Removed() {
        fs::EmptyDirectory(directory);
        fs::RemoveDirectory(directory);
    }
};

std::string Name(const KvRoot& entity) { return entity.IsValid() ? entity.GetRepName() : std::string("(none)"); }

std::string Names(const KvINames& names) {
    std::string text;
    for (std::uint32_t i = 0; i < names.Size(); ++i)
        text += " " + names.Get(i).Str();
    return text;
}

/// The elements of a value shown whole; those beyond are digested.
constexpr std::int32_t elementsShown = 8;

/// An internal value, its text, its physical value and that converted back with each rounding.
std::string Converted(const KvIConversion& conv, double internal) {
    double phys = conv.HexToPhys(internal);
    return Real(internal) + " \"" + conv.HexToString(internal) + "\" " + Real(phys) + " " +
           Real(conv.PhysToHex(phys, 0)) + " " + Real(conv.PhysToHex(phys, 1)) + " " + Real(conv.PhysToHex(phys, -1));
}

void RecordValues(Transcript& t, const KvInstrEntity& entity) {
    KvIConversion conv;
    bool usable = true;
    bool has = entity.GetSemIConversion(conv, &usable);
    t.Line("  conversion " + Yes(has) + " usable " + Yes(usable) + " kind " + conv.GetKind().Str() + " real " +
           Yes(conv.IsReal()) + " formula " + Yes(conv.HasFormula()) + " inverse " + Yes(conv.HasInverseFormula()) +
           " slope " + std::to_string(conv.Slope()));
    std::string format;
    bool hasFormat = entity.GetSemIFormat(format, true, KvNumFormat::FormatReal);
    KvPhysUnit unit;
    bool hasUnit = entity.GetSemPhysUnit(unit);
    KvBase type;
    bool hasType = entity.GetSemElemType(type);
    t.Line("  format " + Yes(hasFormat) + " \"" + format + "\" unit " + Yes(hasUnit) + " " + Name(unit) + " type " +
           Yes(hasType) + " " + Name(type));
    for (bool cLayout : {false, true}) {
        KvIValues values;
        bool hasValues = entity.GetSemIValues(values, cLayout, nullptr, true);
        t.Line("  values " + std::string(cLayout ? "c " : "") + Yes(hasValues) + " dim " +
               std::to_string(values.GetDim()) + " size " + std::to_string(values.GetSize()) + " internal " +
               std::to_string(values.GetInternalSize()) +
               (values.IsString() ? " text \"" + values.GetString() + "\"" : ""));
        if (values.IsString())
            continue;
        std::int32_t count = std::min(values.GetInternalSize(), fuzz::elementsConverted);
        std::string rest;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string line = Converted(conv, values.GetInternalElem(i));
            if (i < elementsShown)
                t.Line("    " + line);
            else
                rest += line + "\n";
        }
        if (!rest.empty())
            t.Line("    the others " + Digest(rest));
    }
    double lower = 0, upper = 0;
    bool hasLower = entity.GetSemLowerLimit(lower), hasUpper = entity.GetSemUpperLimit(upper);
    t.Line("  limits " + Yes(hasLower) + " " + Real(lower) + " " + Yes(hasUpper) + " " + Real(upper));
    if (hasLower && hasUpper)
        t.Line("    internal " + Real(conv.PhysToHex(lower, 0)) + " " + Real(conv.PhysToHex(upper, 1)));
}

void RecordLayout(Transcript& t, const KvBase& base) {
    KvNavigator navigator(base);
    std::uint32_t address = 0;
    std::int32_t bit = 0;
    bool hasAddress = navigator.CalculateAddress(address, bit);
    t.Line("  address " + Yes(hasAddress) + " " + std::to_string(address) + " bit " + std::to_string(bit) + " \"" +
           navigator.GetRepName() + "\" \"" + navigator.GetDisplayPathName(true) + "\"");
    std::int32_t d1 = 0, d2 = 0, d3 = 0;
    std::int32_t dims = navigator.GetSemIntArraySize(d1, d2, d3);
    std::uint32_t bytes = 0, bits = 0;
    bool hasSize = base.CalculateSize(bytes, bits);
    std::string size = Yes(hasSize) + " " + std::to_string(bytes) + " " + std::to_string(bits);
    bytes = bits = 0;
    bool hasOffset = base.CalculateOffset(bytes, bits, kvAppend, -1);
    t.Line("  array " + std::to_string(dims) + " " + std::to_string(d1) + " " + std::to_string(d2) + " " +
           std::to_string(d3) + " size " + size + " offset " + Yes(hasOffset) + " " + std::to_string(bytes) + " " +
           std::to_string(bits));
}

void RecordDefine(Transcript& t, const KvCDefine& define) {
    JbSymbol kind;
    define.GetTypeOfValue(kind);
    std::int32_t integer = 0;
    double real = 0;
    std::string text;
    bool hasInteger = define.GetIntValue(integer), hasReal = define.GetRealValue(real),
         hasText = define.GetStringValue(text);
    t.Line("  define " + kind.Str() + " " + Yes(hasInteger) + " " + std::to_string(integer) + " " + Yes(hasReal) + " " +
           Real(real) + " " + Yes(hasText) + " \"" + text + "\"");
    KvValExpression expression;
    if (define.GetExpressionValue(expression) && expression.IsKindOf(KvVorl::valExpression)) {
        KvValExpression::EValType type = KvValExpression::ValTypeNone;
        double value = expression.CalculateValue(type);
        t.Line("  expression \"" + expression.ToString() + "\" " + Real(value) + " type " + std::to_string(type));
    }
}

/// A file's ordered members, in their order.
void RecordMembers(Transcript& t, const KvCFile& file) {
    std::string text = "  members";
    KvCFileMembers members;
    if (file.GetMemberList(members))
        for (std::uint32_t i = 0; i < members.Size(); ++i)
            text += " " + Name(members.Get(i));
    t.Line(text);
}

/// Which entities a run reads and checks one by one: those of the predefined unit are the same in every project
/// of a corpus, and are read in the first run alone.
enum class Scope { all, ownUnits };

/// The defined entities of the project, in database order, within `scope`.
std::vector<KvRoot> Entities(KvManager& manager, Scope scope) {
    std::vector<KvRoot> entities = fuzz::Entities(manager);
    if (scope == Scope::ownUnits)
        entities.erase(std::remove_if(entities.begin(), entities.end(),
                                      [](const KvRoot& e) {
                                          const JbUnit* unit = e.GetEntityPtr()->DefaultUnit();
                                          return unit && unit->Name().Str() == "@PreDefs";
                                      }),
                       entities.end());
    return entities;
}

/// Every defined entity: its name, its printed text, and by its kind its values with their conversion, its
/// address and layout, a define's value.
void ReadEverything(Transcript& t, KvManager& manager, Scope scope) {
    for (const KvRoot& entity : Entities(manager, scope)) {
        t.Line("entity " + Name(entity));
        t.Guarded([&] {
            std::string text;
            KvTransaction::Print(entity, text, true);
            t.Line("  print " + Digest(t.Hidden(text)));
        });
        if (entity.IsKindOf(KvVorl::instrEntity))
            t.Guarded([&] { RecordValues(t, KvInstrEntity(entity.GetEntityPtr())); });
        if (entity.IsKindOf(KvVorl::base))
            t.Guarded([&] { RecordLayout(t, KvBase(entity.GetEntityPtr())); });
        if (entity.IsKindOf(KvVorl::cDefine))
            t.Guarded([&] { RecordDefine(t, KvCDefine(entity.GetEntityPtr())); });
        if (entity.IsKindOf(KvVorl::cFile))
            t.Guarded([&] { RecordMembers(t, KvCFile(entity.GetEntityPtr())); });
    }
}

/// The check of each entity alone at `level`: its answer and the attributes it blamed.
void CheckEach(Transcript& t, KvManager& manager, std::int32_t level, Scope scope) {
    t.Line("check each, level " + std::to_string(level));
    for (const KvRoot& root : Entities(manager, scope)) {
        if (!root.IsKindOf(KvVorl::entity))
            continue;
        KvEntity entity(root.GetEntityPtr());
        t.Line("entity " + Name(entity));
        t.Guarded([&] {
            KvINames names;
            bool passed = entity.CheckVirtual(level, names, KvICheckOptions(), std::string());
            t.Line("  passed " + Yes(passed) + Names(names));
        });
    }
}

void CheckAll(Transcript& t, KvManager& manager, const std::string& what, std::int32_t level,
              const KvICheckOptions& options, bool place) {
    t.Line("check all, " + what);
    t.Guarded([&] { t.Line("  answer " + std::to_string(manager.CheckAll(level, nullptr, options, place))); });
}

/// The saved files of the project, one line each, in name order.
void RecordFiles(Transcript& t, const std::string& path) {
    fuzz::Files files = fuzz::ReadFiles(path);
    std::sort(files.begin(), files.end());
    for (const auto& [name, content] : files)
        t.Line("  file " + name + " " + Digest(t.Hidden(content)));
}

/// Takes the project at `path` through the library.
void TakeThrough(Transcript& t, const std::string& path, Scope scope) {
    KvManager manager(&t);
    bool opened = false;
    t.Line("open");
    t.Guarded([&] { opened = fuzz::Open(manager, path); });
    t.Line("  answer " + Yes(opened));
    if (!opened)
        return;
    ReadEverything(t, manager, scope);

    const std::int32_t both = kvCheckBasic | kvCheckLimits;
    CheckAll(t, manager, "basic", kvCheckBasic, KvICheckOptions(), false);
    KvICheckOptions verbose;
    verbose.AddOption("Verbose", 1);
    CheckAll(t, manager, "basic and limits, verbose", both, verbose, false);
    CheckAll(t, manager, "basic and limits, quiet members", both, KvICheckOptions(false, KvICheckOptions::quietMembers),
             false);
    t.refuse = true;
    CheckAll(t, manager, "basic and limits, errors refused", both, KvICheckOptions(), false);
    t.refuse = false;
    CheckEach(t, manager, both | kvCheckDependents, scope);

    KvICheckOptions repair(true);
    repair.AddOption("ReleaseDeletedEntities", 1);
    repair.AddOption("DeleteUndefinedEntities", 127);
    CheckAll(t, manager, "repair", both, repair, true);
    CheckAll(t, manager, "after repair", both, KvICheckOptions(), false);
    ReadEverything(t, manager, scope);

    bool saved = false;
    t.Line("save");
    t.Guarded([&] { saved = manager.UserSave(); });
    t.Line("  answer " + Yes(saved));
    RecordFiles(t, path);
    KvManager reopened(&t);
    bool opens = false;
    t.Line("open again");
    t.Guarded([&] { opens = fuzz::Open(reopened, path); });
    t.Line("  answer " + Yes(opens));
    if (opens) {
        std::string content;
        for (const std::string& text : fuzz::Content(reopened))
            content += text;
        t.Line("  content " + Digest(t.Hidden(content)));
    }
}

std::string RecordDirectory() { return VORL_RECORD_DIRECTORY; }

/// Compares `text` with the record `name`, or writes it there when VORL_RECORD is "write".
void Compare(const std::string& name, const std::string& text) {
    std::string path = RecordDirectory() + "/" + name + ".txt";
    const char* mode = std::getenv("VORL_RECORD");
    if (mode && std::string_view(mode) == "write") {
        ASSERT_TRUE(fs::WriteFileSynced(path, text)) << path;
        return;
    }
    std::string record;
    ASSERT_TRUE(fs::ReadFile(path, record)) << "no record " << path << "; VORL_RECORD=write makes it";
    if (record == text)
        return;
    fs::WriteFileSynced(name + ".actual", text);
    std::size_t line = 1, at = 0;
    while (at < record.size() && at < text.size() && record[at] == text[at])
        line += record[at++] == '\n';
    auto LineAt = [](const std::string& s, std::size_t pos) {
        std::size_t begin = s.rfind('\n', pos == 0 ? 0 : pos - 1);
        begin = begin == std::string::npos || pos == 0 ? 0 : begin + 1;
        return s.substr(begin, s.find('\n', begin) - begin);
    };
    ADD_FAILURE() << name << " differs from its record at line " << line << "\n  record: " << LineAt(record, at)
                  << "\n  now:    " << LineAt(text, at) << "\nthe whole text is in " << name << ".actual";
}

/// The inputs of a kept fuzz corpus, by name.
std::vector<std::pair<std::string, std::string>> Corpus(const std::string& target) {
    fuzz::Files inputs = fuzz::ReadFiles(std::string(VORL_FUZZ_CORPUS) + "/" + target);
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(Record, ProjectCorpus) {
    // The inputs of the project target, each laid over a new project as that target lays it.
    fuzz::Site site("record_project", [](KvManager&) {});
    Removed removed{site.Path().substr(0, site.Path().rfind('/'))};
    Transcript t(removed.directory);
    t.Line("== the new project");
    site.Lay({});
    TakeThrough(t, site.Path(), Scope::all);
    for (const auto& [name, input] : Corpus("project")) {
        t.Line("== " + name);
        site.Lay(fuzz::Split(input));
        TakeThrough(t, site.Path(), Scope::ownUnits);
    }
    Compare("project_corpus", t.Text());
}

/// One change of a file's text: the `occurrence`-th (from 1) `from` becomes `to`.
struct Edit {
    const char* file;
    std::string from, to;
    int occurrence = 1;
};

struct Damage {
    const char* name;
    std::vector<Edit> edits;
    /// The unit written with a byte-order mark and CRLF line ends, which the reader takes as the plain form.
    bool markedAndCrlf = false;
};

const char* const unit = "Unit_000.tfa";

// Faults that the reader reports: each project alone, since most of them keep it from opening.
const Damage readerDamages[] = {
    {"an attribute that the kind lacks", {{unit, "    lowerLimit = 14.75\n", "    lowerLimits = 14.75\n"}}},
    {"a kind that the schema lacks", {{unit, "calFunction FN_Eng_0003 {}", "calFunctions FN_Eng_0003 {}"}}},
    {"a reference to a kind that the schema lacks", {{unit, "&physUnit:Hz", "&physicalUnit:Hz", 3}}},
    {"a block left open", {{unit, "}\nonline FuelRat_m000005 {", "online FuelRat_m000005 {"}}},
    {"a stray byte", {{unit, "    byteOffset = 15728640\n", "    byteOffset = 15728640\x01\n"}}},
    {"a text left open", {{unit, "\"X*0.122+14.75\"", "\"X*0.122+14.75"}}},
    {"a byte-order mark and CRLF line ends", {}, true},
    {"a unit named by the description and missing",
     {{"@ProDat.tfa", "@unit Unit_000 {\n}\n", "@unit Unit_000 {\n}\n@unit Missing {\n}\n"}}},
};

// Faults that the checks find: many in one project, each on objects of its own.
const Damage checkDamages{
    "faults of the content",
    {
        // A conversion that many objects use is gone: they refer to a placeholder.
        {unit,
         "conversion CV_AirSpd_0001 {\n    kind = &conversionKind:formula\n    formula = \"X*0.122+14.75\"\n"
         "    inverseFormula = \"(X-14.75)/0.122\"\n    rangeMin = 0\n    rangeMax = 255\n}\n",
         ""},
        {unit, "formula = \"X*0.777-11.25\"", "formula = \"X*0.777-\""},
        {unit, "coefficients = 0, 1, 17.25, 0, 0, 0.237", "coefficients = 0, 0, 0, 0, 0, 0"},
        {unit, "            int = 51\n", "            int = 0\n"},
        {unit, "    upperLimit = 45.86\n", "    upperLimit = 1e9\n"},
        {unit, "    lowerLimit = -0.75\n    upperLimit = 220.33\n",
         "    lowerLimit = 220.33\n    upperLimit = -0.75\n"},
        {unit, "            value = 250\n", "            value = 1000000\n"},
        {unit, "    byteOffset = 8390608\n", "    byteOffset = 1\n"},
        {unit, "    elemType = &numberType:\"signed long\"\n", "    elemType = &numberType:\"no such type\"\n", 3},
        {unit, "    elemType = &numberType:\"unsigned char\"\n", "", 5},
        {unit, "    mappingScheme = &mappingSchemeOnline:1\n", "", 7},
        {unit, "    numFormat = &numFormat:%4.3f\n", "    numFormat = &numFormat:\"%4.3q\"\n", 4},
        {unit, "    physUnit = &physUnit:\"1/mA\"\n", "    physUnit = &physUnit:\"no unit\"\n", 2},
        {unit, "    memoryRegion = &memRegion:CalRom\n", "    memoryRegion = &memRegion:CoreRam\n", 9},
        {unit, "    calFunction = &calFunction:FN_Eng_0001\n", "    calFunction = &conversion:CV_EngSpd_0000\n", 3},
        {unit, "            value = 8\n", "            value = 0\n"},
        {unit, "            value = 8\n", "            value = 100000\n", 2},
        {unit, "                    entity = &axis:LamOfs_x000962\n",
         "                    entity = &parameter:TrqFlw_c000500\n"},
        {unit, "                    entity = &axis:CltVolt_x000964\n", "", 1},
        {unit, "            value = \"coolant level, adapted (Prs) for cylinder bank 1, item 0\"\n",
         "            value = \"" + std::string(3000, 'x') + "\"\n"},
    }};

/// Applies the edits of `damage` to `files`; false when a text to change is not there.
bool Apply(const Damage& damage, fuzz::Files& files, std::string& missing) {
    for (const Edit& edit : damage.edits) {
        auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == edit.file; });
        std::size_t at = std::string::npos;
        if (file != files.end()) {
            at = 0;
            for (int n = 0; n < edit.occurrence && at != std::string::npos; ++n)
                at = file->second.find(edit.from, n == 0 ? 0 : at + 1);
        }
        if (at == std::string::npos) {
            missing = std::string(edit.file) + ": " + edit.from;
            return false;
        }
        file->second.replace(at, edit.from.size(), edit.to);
    }
    return true;
}

void MarkedAndCrlf(fuzz::Files& files) {
    for (auto& [name, text] : files) {
        if (name != unit)
            continue;
        std::string crlf = "\xEF\xBB\xBF";
        for (char c : text) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        text = std::move(crlf);
    }
}

/// Every fifth measurement and parameter of `content`, with every axis and map: each kind of object, every
/// shared entity, a few hundred objects in all.
bench::Content Sample(bench::Content content) {
    std::vector<bench::Object> kept;
    std::vector<std::uint32_t> index(content.objects.size());
    std::uint32_t nth = 0;
    for (std::size_t i = 0; i < content.objects.size(); ++i) {
        bench::Object& o = content.objects[i];
        bool scalar = o.kind == bench::ObjectKind::online || o.kind == bench::ObjectKind::parameter;
        if (scalar && nth++ % 5 != 0)
            continue;
        index[i] = static_cast<std::uint32_t>(kept.size());
        for (std::uint32_t& axis : o.axes)
            axis = index[axis]; // the axes of a map come before it
        kept.push_back(std::move(o));
    }
    content.objects = std::move(kept);
    return content;
}

TEST(Record, ReferenceProject) {
    // A sample of the reference project of the benchmark, in one unit, written through the benchmark's own code.
    Removed written{fuzz::ScratchDirectory("record_reference")};
    std::string error;
    ASSERT_TRUE(bench::WriteProject(Sample(bench::MakeContent(bench::objectsPerUnit)), VORL_EMPTY_PROJECT,
                                    written.directory + "/project", error))
        << error;
    fuzz::Files reference = fuzz::ReadFiles(written.directory + "/project");
    reference.erase(
        std::remove_if(reference.begin(), reference.end(), [](const auto& f) { return f.first == "@Lock"; }),
        reference.end());
    fuzz::Site site("record_reference", reference);
    Removed removed{site.Path().substr(0, site.Path().rfind('/'))};
    Transcript t(removed.directory);

    t.Line("== the reference project");
    site.Lay({});
    TakeThrough(t, site.Path(), Scope::all);

    std::vector<const Damage*> damages{&checkDamages};
    for (const Damage& damage : readerDamages)
        damages.push_back(&damage);
    for (const Damage* damage : damages) {
        t.Line(std::string("== ") + damage->name);
        fuzz::Files files = reference;
        std::string missing;
        ASSERT_TRUE(Apply(*damage, files, missing)) << damage->name << ": not found: " << missing;
        if (damage->markedAndCrlf)
            MarkedAndCrlf(files);
        site.Lay(files);
        TakeThrough(t, site.Path(), Scope::ownUnits);
    }
    Compare("reference_project", t.Text());
}

/// A project of the calibration organisation, made through the library: components whose log files clash, C
/// files whose ordered member lists lie out of order, lack members or hold strays or are still to be sorted, an
/// editor list whose members do not all name it, and a function with local functions.
void Organise(KvManager& manager) {
    JbEntityManager& database = manager.GetJbManager();
    auto Add = [&](JbSymbol kind, const std::string& name) {
        return database.AddEntity({kind, JbSymbol::Intern(name)});
    };
    const char* const logFiles[] = {"engine.log", "ENGINE.LOG", "air.log",     "",          "fuel/rail.log",
                                    "air.log",    "ign.log",    "Engine.log2", "lambda.log"};
    for (std::size_t i = 0; i < std::size(logFiles); ++i) {
        KvCalComponent component(Add(KvVorl::calComponent, "component" + std::to_string(i)));
        if (*logFiles[i])
            component.SetLogFile(logFiles[i]);
    }

    // Sections in trees of a top section with local ones; three members in four lie in one.
    std::vector<KvSourceSection> sections;
    for (int tree = 0; tree < 3; ++tree) {
        KvSourceSection top(Add(KvVorl::sourceSection, "section" + std::to_string(tree)));
        sections.push_back(top);
        for (int local = 0; local < 3; ++local) {
            KvSourceSection inner(
                top.GetEntityPtr()->AddEntity({KvVorl::sourceSection, JbSymbol::Intern("l" + std::to_string(local))}));
            top.GetMembers().Add(inner);
            sections.push_back(inner);
        }
    }
    KvCFile ordered(Add(KvVorl::cFile, "ordered.c"));
    ordered.SetKeepOrderInDatabase(true);
    KvCFile other(Add(KvVorl::cFile, "other.c"));
    // Keeps an order but has no list yet: the first synchronisation sorts its members.
    KvCFile unsorted(Add(KvVorl::cFile, "unsorted.c"));
    unsorted.SetKeepOrderInDatabase(true);
    KvCFile header(Add(KvVorl::cFile, "header.h"));
    header.SetIsHeader(true);
    header.SetPragma("SEGMENT");
    header.SetKeepOrderInDatabase(true);
    std::vector<KvBase> members;
    for (std::uint32_t i = 0; i < 40; ++i) {
        // Names out of their order of creation, so that a sort by name has work to do.
        KvBase member(Add(i % 5 == 0 ? KvVorl::cTag : KvVorl::cBase, "m" + std::to_string((i * 17) % 41)));
        member.SetDefFile(i % 8 == 7 ? other : i % 3 == 1 ? unsorted : ordered);
        if (i % 4 != 3)
            member.GetSourceSections(KvVorl::defFile).Add(sections[(i * 7) % sections.size()]);
        if (i % 10 == 4)
            member.SetDeclFile(header);
        members.push_back(member);
    }
    KvCDefine define(Add(KvVorl::cDefine, "LIMIT"));
    define.SetDefFile(ordered);
    ordered.SynchronizeMemberList(7, nullptr);
    header.SynchronizeMemberList(7, nullptr);
    KvCFileMembers list = ordered.GetMemberList();
    for (std::uint32_t step = 0; step < 6; ++step)
        ordered.MoveSemMember(step * 3, kvAppend);
    list.Remove(2);
    list.AddBase(members[7]); // defined in the other file
    other.GetMemberList().AddBase(members[0]);

    KvEditorList editorList(Add(KvVorl::editorList, "view"));
    for (std::uint32_t i = 0; i < 12; ++i) {
        KvInstrEntity instr(Add(i % 3 == 0 ? KvVorl::online : KvVorl::parameter, "v" + std::to_string(i)), true);
        instr.AddSemEditorList(editorList, kvAppend);
        if (i % 5 == 4)
            instr.GetEntityPtr()->RemoveAttribute(KvVorl::editorList); // held by the list, naming none
    }
    KvCalFunction function(Add(KvVorl::calFunction, "f"));
    for (std::uint32_t i = 0; i < 5; ++i) {
        KvCalFunction local(
            function.GetEntityPtr()->AddEntity({KvVorl::calFunction, JbSymbol::Intern("local" + std::to_string(i))}));
        local.SetHidden(i % 2 == 0);
        if (i != 3)
            function.GetMembers().Add(local);
    }
}

TEST(Record, Organisation) {
    fuzz::Site site("record_organisation", Organise);
    Removed removed{site.Path().substr(0, site.Path().rfind('/'))};
    Transcript t(removed.directory);
    t.Line("== the calibration organisation");
    site.Lay({});
    TakeThrough(t, site.Path(), Scope::ownUnits);
    t.Line("== every C file synchronised");
    // The synchronisation alone, each of its steps on the files as they were made: first reporting, then
    // mending.
    for (std::int32_t flags : {1, 2, 4, 7}) {
        site.Lay({});
        KvManager manager(&t);
        ASSERT_TRUE(fuzz::Open(manager, site.Path()));
        t.Line("synchronise " + std::to_string(flags));
        for (const KvRoot& entity : Entities(manager, Scope::ownUnits)) {
            if (!entity.IsKindOf(KvVorl::cFile))
                continue;
            KvCFile file(entity.GetEntityPtr());
            t.Line("file " + Name(file));
            bool consistent = true;
            t.Guarded([&] { file.SynchronizeMemberList(flags, &consistent); });
            t.Line("  consistent " + Yes(consistent));
            RecordMembers(t, file);
            t.Guarded([&] { file.SynchronizeMemberList(flags, nullptr); });
            RecordMembers(t, file);
        }
    }
    Compare("organisation", t.Text());
}

} // namespace
