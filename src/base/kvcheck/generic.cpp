// The rules that every entity keeps, and the tests that the kinds' checks share: file names, C identifiers
// and the re-check of referrers.

#include "kvcheck/basecheck.h"

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/entity.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/wrappers.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The limits of the project settings, each read when a rule first needs it: most entities have no file or array of
// their own to hold against one.
struct kvcheck::LimitsOfTheRun::Reads {
    const JbEntityManager* database = nullptr;
    std::uint64_t changes = ormlib::ChangeCount(); // when they were read
    std::optional<bool> found;
    KvProjectSettings settings;
    std::optional<std::int32_t> entityName, fileName, displayName, description, arraySize, axisSize;
};

namespace {

using LimitReads = kvcheck::LimitsOfTheRun::Reads;

// The limits that the run under way on this thread reads once for every entity of its database.
thread_local LimitReads* runLimits = nullptr;

// The limits for the check of one entity; a negative one switches its test off. Within a run that changes nothing
// they are the run's, else the entity's check reads its own.
class Limits {
public:
    explicit Limits(const KvRoot& entity) : entity_(entity), reads_(OfTheRun(entity) ? *runLimits : own_) {}
    Limits(const Limits&) = delete;
    Limits& operator=(const Limits&) = delete;

    std::int32_t EntityName() { return Read(reads_.entityName, &KvProjectSettings::GetSemEntityNameLen); }
    std::int32_t FileName() { return Read(reads_.fileName, &KvProjectSettings::GetSemFileNameLen); }
    std::int32_t DisplayName() { return Read(reads_.displayName, &KvProjectSettings::GetSemDisplayNameLen); }
    std::int32_t Description() { return Read(reads_.description, &KvProjectSettings::GetSemDescriptionLen); }
    std::int32_t ArraySize() { return Read(reads_.arraySize, &KvProjectSettings::GetSemMaxArraySize); }
    std::int32_t AxisSize() { return Read(reads_.axisSize, &KvProjectSettings::GetSemMaxAxisSize); }

private:
    using Getter = bool (KvProjectSettings::*)(std::int32_t&, KvIMode*) const;

    static bool OfTheRun(const KvRoot& entity) {
        const JbEntity* e = entity.GetEntityPtr().get();
        if (!runLimits || !e || runLimits->database != e->GetManager())
            return false;
        // A change of the database during the run, by whoever a message reached, makes what was read stale.
        if (runLimits->changes != ormlib::ChangeCount()) {
            const JbEntityManager* database = runLimits->database;
            *runLimits = LimitReads();
            runLimits->database = database;
        }
        return true;
    }
    std::int32_t Read(std::optional<std::int32_t>& limit, Getter getter) {
        if (!limit) {
            std::int32_t value = -1;
            if (Settings())
                (reads_.settings.*getter)(value, nullptr);
            limit = value;
        }
        return *limit;
    }
    bool Settings() {
        if (!reads_.found)
            reads_.found = entity_.GetProjectSettings(reads_.settings);
        return *reads_.found;
    }

    const KvRoot& entity_;
    LimitReads own_;
    LimitReads& reads_;
};

std::int32_t Length(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

void SchemaIsConsistent(const KvEntity& entity, Findings& findings) {
    findings.And(entity.CheckSchemaConsistency(findings.Names(), findings.Name(), true));
}

JbSymbol CommentKindAt(const JbConstAttributePtr& comments, std::uint32_t pos) {
    JbSymbol kind;
    if (const JbEntity* comment = comments->EntityAt(pos))
        KvCommentVal(JbEntityPtr(const_cast<JbEntity*>(comment)), true).GetEnum(KvVorl::kind, kind);
    return kind;
}

// The list is read afresh after each removal: a repair of a list seen only through the template leaves the own
// copy in its place.
void CommentKindsAreDistinct(KvEntity& entity, Findings& findings) {
    const JbEntity& e = *entity.GetEntityPtr();
    auto comments = [&e] { return e.ConstAttribute(KvVorl::comments); };
    if (!comments())
        return;
    for (std::uint32_t d = 0; d + 1 < comments()->Size(); ++d) {
        const JbSymbol kind = CommentKindAt(comments(), d);
        for (std::uint32_t i = d + 1; i < comments()->Size();) {
            if (CommentKindAt(comments(), i) != kind) {
                ++i;
                continue;
            }
            if (findings.Repair()) {
                findings.Error(Msg::DuplicateCommentKind, kind.Text(), "-> superfluous comment deleted");
                entity.RemoveValue(KvVorl::comments, i);
            } else {
                findings.Error(Msg::DuplicateCommentKind, kind.Text(), "using first comment only")
                    .Blame(KvVorl::comments);
                ++i;
            }
        }
    }
}

void NameFitsTheLimit(const KvEntity& entity, Limits& limits, Findings& findings) {
    const std::string name(entity.InstanceName().Text());
    const std::int32_t limit = limits.EntityName();
    if (limit >= 0 && Length(name) > limit)
        findings.Error(Msg::NameTooLong, Length(name), limit).Blame(KvVorl::name);
}

// The file names that an entity stands for: a C file's own name, a component's log file, the unit an
// entity-type default names.
void FileNamesAreValid(KvEntity& entity, Limits& limits, Findings& findings) {
    std::string file;
    JbSymbol attribute;
    if (entity.TypeName() == KvVorl::cFile) {
        file = entity.InstanceName().Text();
        attribute = KvVorl::name;
    } else if (entity.IsKindOf(KvVorl::calComponent) &&
               KvCalComponent(entity.GetEntityPtr(), true).GetSemLogFile(file)) {
        attribute = KvVorl::logFile;
    } else if (entity.TypeName() == KvVorl::entityTypeDefault &&
               KvEntityTypeDefault(entity.GetEntityPtr(), true).GetSemDefaultUnit(file)) {
        attribute = KvVorl::defaultUnit;
    } else {
        return;
    }
    if (!entity._CheckFileNameLen(file, limits.FileName(), findings.Name())) {
        findings.Names().Add(attribute);
        findings.Fail();
    }
}

void DisplayNameFitsTheLimit(const KvEntity& entity, Limits& limits, Findings& findings) {
    std::string text;
    const std::int32_t limit = limits.DisplayName();
    if (limit >= 0 && entity.GetMlString(KvVorl::displayName, text) && Length(text) > limit)
        findings.Error(Msg::DisplayNameTooLong, Length(text), limit, text).Blame(KvVorl::displayName);
}

void DescriptionFitsTheLimit(const KvEntity& entity, Limits& limits, Findings& findings) {
    std::string text;
    const std::int32_t limit = limits.Description();
    if (limit >= 0 && entity.GetMlString(KvVorl::description, text) && Length(text) > limit)
        findings.Error(Msg::DescriptionTooLong, Length(text), limit).Blame(KvVorl::description);
}

// A type chain that leads back to itself has no sizes to speak of.
bool TheTypeChainEnds(const KvBase& base, Findings& findings) {
    // The dispatch follows every link of the chain, the walk here one of them: where that ended, so does this.
    std::int32_t steps = 0;
    if (kvcheck::TakeChainEndsFound(base) || base.CheckCycle(steps))
        return true;
    findings.Error(Msg::TypeCycle);
    return false;
}

void ArraySizesFitTheLimit(const KvBase& base, Limits& limits, Findings& findings) {
    KvBaseArraySize sizes;
    if (!base.GetArraySize(sizes))
        return;
    for (std::uint32_t i = 0; i < sizes.Size(); ++i) {
        const std::int32_t size = sizes.GetSemInteger(i);
        const std::int32_t dimension = static_cast<std::int32_t>(i);
        if (limits.ArraySize() >= 0 && size > limits.ArraySize())
            findings.Error(Msg::ArraySizeTooBig, size, limits.ArraySize(), dimension + 1).Blame(KvVorl::arraySize);
        if (size < 1)
            findings.Error(Msg::ArraySizeBelowOne, size, dimension).Blame(KvVorl::arraySize);
    }
}

void AxisSizeFitsTheLimit(const KvBase& axis, Limits& limits, Findings& findings) {
    std::int32_t size = 0;
    if (!axis.As<KvAxis>().GetSemAxisSize(size))
        return;
    if (limits.AxisSize() >= 0 && size > limits.AxisSize())
        findings.Error(Msg::AxisSizeTooBig, size, limits.AxisSize()).Blame(KvVorl::axisSize);
    if (size < 1)
        findings.Error(Msg::AxisSizeBelowOne, size).Blame(KvVorl::axisSize);
}

// The base name of a path: without drive, directory and extension, and at most 255 characters, as the file
// systems that the projects come from split their paths.
std::string BaseName(const std::string& file) {
    std::size_t begin = file.size() >= 2 && file[1] == ':' ? 2 : 0;
    const std::size_t separator = file.find_last_of("/\\");
    if (separator != std::string::npos && separator >= begin)
        begin = separator + 1;
    std::string base = file.substr(begin);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    if (base.size() > 255)
        base.resize(255);
    return base;
}

std::string CodeText(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "%#.2x", static_cast<unsigned>(c));
    return text;
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Array elements are named by their indices alone ("[2][3]"); such a name needs no identifier.
bool OnlyIndexGroups(std::string_view text) {
    while (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            break;
        text.remove_prefix(close + 1);
    }
    return text.empty();
}

// Whether the test below finds nothing in the characters alone: a letter, an underscore or a blank first, then
// letters, digits and underscores. Nearly every name is such, and needs neither a look at its entity nor a copy.
bool IsIdentifier(std::string_view text) {
    if (text.empty())
        return false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (!IsLetter(first) && first != '_' && first != ' ')
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return IsLetter(u) || IsDigit(u) || u == '_';
    });
}

// Built-in number types are named by the language, and an anonymous tag's name is never written out.
bool NeedsNoIdentifier(const KvRoot& subject) {
    if (!subject.IsValid())
        return false;
    if (subject.IsKindOf(KvVorl::numberType))
        return subject.GetBoolean(KvVorl::builtin);
    return subject.IsKindOf(KvVorl::cTag) && subject.GetBoolean(KvVorl::anonymous);
}

bool IsMembership(JbSymbol attribute) {
    return attribute == KvVorl::parent || attribute == KvVorl::members || attribute == KvVorl::compoundMembers ||
           attribute == KvVorl::calMembers || attribute == KvVorl::memberList;
}

// The entities whose referrers are being re-checked on this thread, innermost last.
thread_local std::vector<const JbEntity*> recheckUnderWay;

class RecheckMark {
public:
    explicit RecheckMark(const JbEntity* entity) { recheckUnderWay.push_back(entity); }
    ~RecheckMark() { recheckUnderWay.pop_back(); }
    RecheckMark(const RecheckMark&) = delete;
    RecheckMark& operator=(const RecheckMark&) = delete;
};

} // namespace

kvcheck::LimitsOfTheRun::LimitsOfTheRun(const JbEntityManager& database, bool changesNothing) : previous_(runLimits) {
    // A run that may change the settings reads them afresh for each entity, and so does a run around it after it.
    if (!changesNothing) {
        if (runLimits) {
            const JbEntityManager* outer = runLimits->database;
            *runLimits = LimitReads();
            runLimits->database = outer;
        }
        runLimits = nullptr;
        return;
    }
    reads_ = std::make_unique<Reads>();
    reads_->database = &database;
    runLimits = reads_.get();
}

kvcheck::LimitsOfTheRun::~LimitsOfTheRun() { runLimits = previous_; }

bool KvEntity::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    return kvcheck::EntityCheck(*this, level, names, options, name);
}

bool kvcheck::EntityCheck(KvEntity& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                          const std::string& name) {
    Findings findings = Findings::Borrowing(entity, level, names, options, name);
    if (findings.Level(kvCheckBasic)) {
        SchemaIsConsistent(entity, findings);
        CommentKindsAreDistinct(entity, findings);
    }
    if (findings.Level(kvCheckLimits)) {
        Limits limits(entity);
        NameFitsTheLimit(entity, limits, findings);
        FileNamesAreValid(entity, limits, findings);
        DisplayNameFitsTheLimit(entity, limits, findings);
        DescriptionFitsTheLimit(entity, limits, findings);
        if (entity.IsKindOf(KvVorl::base)) {
            const KvBase base(entity.GetEntityPtr(), true);
            if (!TheTypeChainEnds(base, findings))
                return false;
            ArraySizesFitTheLimit(base, limits, findings);
            if (entity.IsKindOf(KvVorl::axis))
                AxisSizeFitsTheLimit(base, limits, findings);
        }
    }
    return findings.Passed();
}

bool KvVorl::IsValidFileName(const std::string& file) {
    return !file.empty() && file.find_first_of("/*?\"<>|") == std::string::npos;
}

bool KvEntity::_CheckFileNameLen(const std::string& file, std::int32_t limit, const std::string& name) {
    if (!KvVorl::IsValidFileName(file) && !SemError(Msg::FileNameInvalidChars, name, file))
        return false;
    if (limit <= 0)
        return true;
    const std::string base = BaseName(file);
    if (Length(base) <= limit)
        return true;
    return SemError(Msg::FileNameTooLong, name, base, Length(base), limit);
}

bool KvVorl::IsValidCName(const std::string& text, const KvRoot& reporter, const KvRoot& subject) {
    if (IsIdentifier(text))
        return true;
    auto fault = [&](unsigned char c) {
        const std::string code = CodeText(c);
        return reporter.SemError(Msg::InvalidCName, text, static_cast<char>(c), code);
    };
    if (text.empty())
        return reporter.SemError(Msg::InvalidCName, text, ' ', "00");
    if (OnlyIndexGroups(text) || NeedsNoIdentifier(subject))
        return true;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (!IsLetter(first) && first != '_' && first != ' ')
        return fault(first);
    bool ok = true;
    bool blank = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            blank = true;
        } else if (!IsLetter(c) && !IsDigit(c) && c != '_') {
            ok = fault(c);
            break;
        }
    }
    if (blank)
        ok = fault(' ') && ok;
    return ok;
}

bool KvEntity::CNameCheck(const std::string&) const {
    const std::string_view name = InstanceName().Text();
    return IsIdentifier(name) || KvVorl::IsValidCName(std::string(name), *this, *this);
}

bool KvEntity::CallInvCheck(const KvICheckOptions& options) const {
    const JbEntity* self = GetEntityPtr().get();
    if (std::find(recheckUnderWay.begin(), recheckUnderWay.end(), self) != recheckUnderWay.end())
        return true;
    RecheckMark mark(self);
    KvINames names;
    bool passed = true;
    for (RevRefIterator it = RevRefBegin(); it != RevRefEnd(); it.Next()) {
        JbConstAttributePtr attribute = it.ConstAttribute();
        if (attribute && IsMembership(attribute->Name()))
            continue;
        KvEntity referrer(it.Entity(), true);
        passed = referrer.CheckVirtual(kvCheckBasic | kvCheckLimits | kvCheckDependents | kvCheckReferrers, names,
                                       options, std::string()) &&
                 passed;
    }
    return passed;
}
