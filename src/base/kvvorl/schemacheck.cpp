// The schema-consistency check and the pieces that every check shares: value texts, attributes that must stay
// empty, and the words that name attributes and kinds.

#include "vorl/errorfunction.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/values.h"

#include "kvvorl/library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

std::string KvVorl::FormatValue(double quoted, bool asReal) {
    char buffer[64];
    if (asReal) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, quoted, std::chars_format::general, 15);
        return std::string(buffer, r.ptr);
    }
    // A 32-bit value in messages is signed or unsigned: the range runs from the most negative signed value to
    // the largest unsigned one, so that the limits of an unsigned long are quoted as they are.
    bool negative = quoted < 0.0;
    std::uint32_t magnitude = 0;
    if (!std::isnan(quoted)) {
        double limit = negative ? 2147483648.0 : 4294967295.0;
        magnitude = static_cast<std::uint32_t>(std::min(std::trunc(std::fabs(quoted)), limit));
    }
    std::string out = negative ? "-" : "";
    // The alternate form gives zero no prefix.
    if (magnitude != 0)
        out += "0x";
    auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, 16);
    return out.append(buffer, r.ptr);
}

std::string KvVorl::FormatHexValue(double quoted) { return FormatValue(quoted, false); }

std::string KvVorl::FormatRealValue(double quoted) { return FormatValue(quoted, true); }

std::string KvVorl::GetKindDisplayWord(JbSymbol kindName) {
    if (kindName == KvVorl::mappingScheme)
        return "representation model";
    if (kindName == KvVorl::calFunction)
        return "function";
    if (kindName == KvVorl::calGroup)
        return "group";
    if (kindName == KvVorl::calComponent)
        return "component";
    return kindName.Str();
}

namespace {

// Calls `unmet(meta, attribute)` for each attribute that the kind of `e` asks values of and whose values fall short
// (`attribute` is null where `e` has none), until it answers false; answers whether it never did. The database's
// test decides: too many values, or one of a kind the attribute does not take, fall short like too few.
template <class Unmet> bool EachUnmetRequirement(const JbEntity& e, Unmet unmet) {
    const JbMetaEntity* kind = e.Meta();
    for (auto it = kind->AttributeBegin(); it != kind->AttributeEnd(); ++it) {
        const JbMetaAttribute& meta = **it;
        if (meta.MinCount() <= 0)
            continue;
        JbConstAttributePtr a = e.ConstAttribute(meta.Name());
        if (!(a && a->SchemaConsistency()) && !unmet(meta, a))
            return false;
    }
    return true;
}

// Whether `e` and every defined entity below it hold the values their kinds ask for, read without a handle, so
// that walking the many children of one owner writes nothing to them. A removed entity is left to the check
// itself, which refuses it.
bool Consistent(const JbEntity& e) {
    if (e.IsDeleted() ||
        !EachUnmetRequirement(e, [](const JbMetaAttribute&, const JbConstAttributePtr&) { return false; }))
        return false;
    for (auto it = e.EntityBegin(), end = e.EntityEnd(); it != end; ++it)
        if (!it->IsUndefined() && !Consistent(**it))
            return false;
    return true;
}

} // namespace

bool KvRoot::CheckSchemaConsistency(KvINames& names, const std::string& nameText, bool report) const {
    const JbEntity& e = Alive();
    bool ok = true;
    // The message quotes the count the attribute has.
    EachUnmetRequirement(e, [&](const JbMetaAttribute& meta, const JbConstAttributePtr& a) {
        names += meta.Name();
        if (!report) {
            ok = false;
            return true;
        }
        const std::int32_t count = a ? static_cast<std::int32_t>(a->Size()) : 0;
        ok = SemError(Msg::TooFewValues, nameText, KvVorl::GetKindDisplayWord(meta.Name()), meta.MinCount(), count) &&
             ok;
        return true;
    });
    // A placeholder child is only a name that something refers to: it has no values to check.
    for (auto it = e.EntityBegin(), end = e.EntityEnd(); it != end; ++it)
        if (!it->IsUndefined() && !Consistent(**it))
            ok = KvRoot(JbEntityPtr(*it), true).CheckSchemaConsistency(names, nameText, report) && ok;
    return ok;
}

namespace {

JbSymbol At(const KvINames& list, std::size_t i) { return list.Get(static_cast<std::uint32_t>(i)); }
std::size_t Count(const KvINames& list) { return list.Size(); }
JbSymbol At(std::span<const JbSymbol> list, std::size_t i) { return list[i]; }
std::size_t Count(std::span<const JbSymbol> list) { return list.size(); }

template <class List>
bool NoneOfThemSet(const KvRoot& holder, const List& mustStayEmpty, KvINames& names, const std::string& nameText) {
    const JbEntity& e = *holder.GetEntityPtr();
    e.CheckAlive();
    // Nearly every entity keeps these attributes empty: its name is made for a message only.
    std::string made;
    auto shownName = [&]() -> const std::string& {
        if (nameText.empty() && made.empty())
            made = holder.GetRepName();
        return nameText.empty() ? made : nameText;
    };
    bool ok = true;
    bool fromTemplate = false;
    if (holder.GetSemIsTemplate(fromTemplate) && fromTemplate) {
        names += KvVorl::isTemplate;
        ok = holder.SemError(Msg::MustNotHaveValue, shownName(), KvVorl::isTemplate.Text());
    }
    for (std::size_t i = 0; i < Count(mustStayEmpty); ++i) {
        JbSymbol attribute = At(mustStayEmpty, i);
        if (!e.Meta()->HasAttribute(attribute))
            continue;
        // Only a value is reported: an application can take values away, but not an attribute, so a finding
        // about an empty attribute could never be cleared.
        JbConstAttributePtr a = e.ConstAttribute(attribute);
        if (!a || a->Empty())
            continue;
        names += attribute;
        ok = holder.SemError(Msg::MustNotHaveValue, shownName(), attribute.Text()) && ok;
    }
    return ok;
}

} // namespace

bool KvVorl::CheckAttributesNotSet(const KvRoot& holder, const KvINames& mustStayEmpty, KvINames& names,
                                   const std::string& nameText) {
    return NoneOfThemSet(holder, mustStayEmpty, names, nameText);
}

bool kvvorl::AttributesNotSet(const KvRoot& holder, std::span<const JbSymbol> mustStayEmpty, KvINames& names,
                              const std::string& nameText) {
    return NoneOfThemSet(holder, mustStayEmpty, names, nameText);
}

// ---------------------------------------------------------------------------------------------------------------
// The sink of the formula library

KvIErrorFunction::KvIErrorFunction(KvManager* manager, std::string context, std::string attribute, bool silent)
    : manager_(manager), context_(std::move(context)), attribute_(std::move(attribute)), silent_(silent) {}

KvIErrorFunction::~KvIErrorFunction() = default;

void KvIErrorFunction::SetManager(KvManager* manager, std::string context, std::string attribute) {
    manager_ = manager;
    context_ = std::move(context);
    attribute_ = std::move(attribute);
}

int KvIErrorFunction::GetErrorCount() const { return errorCount_; }

int KvIErrorFunction::SetErrorCount(int count) { return std::exchange(errorCount_, count); }

std::string KvIErrorFunction::ReportText(const std::string& text, int line, int pos) const {
    std::string out;
    if (!context_.empty())
        out.append(context_).append(": ");
    if (!attribute_.empty())
        out.append(" attribute ").append(attribute_).append(": ");
    if (line == 1)
        out.append("Pos: ").append(std::to_string(pos)).append(": ");
    else if (line > 1)
        out.append("Line: ").append(std::to_string(line)).append(", Pos: ").append(std::to_string(pos)).append(": ");
    return out.append(text);
}

bool KvIErrorFunction::KindDecides(bool isWarning) {
    if (!isWarning)
        ++errorCount_;
    return isWarning;
}

bool KvIErrorFunction::Error(bool isWarning, int code, std::string text, int line, int pos) {
    JbNotification* notification = silent_ || !manager_ ? nullptr : manager_->GetNotification();
    if (!notification)
        return KindDecides(isWarning);
    int answer = notification->Notify(isWarning ? jbWarning : jbError, kvModule, static_cast<std::uint32_t>(code),
                                      ReportText(text, line, pos), 0);
    if ((answer >= -2 && answer <= 1) || answer == 4 || answer == 5)
        return true;
    if (answer == 2 || answer == 3) {
        ++errorCount_;
        return false;
    }
    return KindDecides(isWarning);
}
