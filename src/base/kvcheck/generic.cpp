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
#include <vector>

namespace {

// The limits of the project settings; a negative one switches its test off. Each is read when a rule first needs
// it: most entities have no file or array of their own to hold against one.
class Limits {
public:
    explicit Limits(const KvRoot& entity) : entity_(entity) {}

    std::int32_t EntityName() { return Read(entityName_, &KvProjectSettings::GetSemEntityNameLen); }
    std::int32_t FileName() { return Read(fileName_, &KvProjectSettings::GetSemFileNameLen); }
    std::int32_t DisplayName() { return Read(displayName_, &KvProjectSettings::GetSemDisplayNameLen); }
    std::int32_t Description() { return Read(description_, &KvProjectSettings::GetSemDescriptionLen); }
    std::int32_t ArraySize() { return Read(arraySize_, &KvProjectSettings::GetSemMaxArraySize); }
    std::int32_t AxisSize() { return Read(axisSize_, &KvProjectSettings::GetSemMaxAxisSize); }

private:
    using Getter = bool (KvProjectSettings::*)(std::int32_t&, KvIMode*) const;

    std::int32_t Read(std::optional<std::int32_t>& limit, Getter getter) {
        if (!limit) {
            std::int32_t value = -1;
            if (Settings())
                (settings_.*getter)(value, nullptr);
            limit = value;
        }
        return *limit;
    }
    bool Settings() {
        if (!found_)
            found_ = entity_.GetProjectSettings(settings_);
        return *found_;
    }

    const KvRoot& entity_;
    KvProjectSettings settings_;
    std::optional<bool> found_;
    std::optional<std::int32_t> entityName_, fileName_, displayName_, description_, arraySize_, axisSize_;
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
bool TypeChainEnds(const KvBase& base, Findings& findings) {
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
bool OnlyIndexGroups(std::string text) {
    while (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos)
            break;
        text.erase(0, close + 1);
    }
    return text.empty();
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

bool KvEntity::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    if (findings.Level(kvCheckBasic)) {
        SchemaIsConsistent(*this, findings);
        CommentKindsAreDistinct(*this, findings);
    }
    if (findings.Level(kvCheckLimits)) {
        Limits limits(*this);
        NameFitsTheLimit(*this, limits, findings);
        FileNamesAreValid(*this, limits, findings);
        DisplayNameFitsTheLimit(*this, limits, findings);
        DescriptionFitsTheLimit(*this, limits, findings);
        if (IsKindOf(KvVorl::base)) {
            const KvBase base(GetEntityPtr(), true);
            if (!TypeChainEnds(base, findings))
                return false;
            ArraySizesFitTheLimit(base, limits, findings);
            if (IsKindOf(KvVorl::axis))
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
    return KvVorl::IsValidCName(std::string(InstanceName().Text()), *this, *this);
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
