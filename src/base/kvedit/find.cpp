// Finding entities by star patterns on their kind, name and attribute values.

#include "vorl/cal.h"
#include "vorl/entity.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/transaction.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace KvTransaction {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCased(std::string text) {
    for (char& c : text)
        c = Upper(c);
    return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// A pattern with at most one star at each end, prepared once per search. Each search owns its patterns, so a
// callback may start another search without changing the one that called it.
struct Pattern {
    std::string text;
    bool all = false;
    bool leading = false;
    bool trailing = false;

    // False for a star anywhere but at the ends, or a second one at an end.
    bool Prepare(bool ignoreCase) {
        all = text == "*";
        leading = trailing = false;
        if (all || text.find('*') == std::string::npos)
            return true;
        if (text.front() == '*') {
            text.erase(0, 1);
            leading = true;
        }
        if (!text.empty() && text.back() == '*') {
            text.pop_back();
            trailing = true;
        }
        if (text.find('*') != std::string::npos)
            return false;
        if (ignoreCase)
            text = UpperCased(text);
        return true;
    }
};

bool _MatchPattern(const std::string& pattern, const std::string& text, bool leadingStar, bool trailingStar,
                   bool ignoreCase) {
    if (!leadingStar && !trailingStar)
        return ignoreCase ? EqualIgnoringCase(text, pattern) : text == pattern;
    const std::string seen = ignoreCase ? UpperCased(text) : text;
    const std::size_t at = seen.find(pattern);
    if (at == std::string::npos)
        return false;
    if (leadingStar && trailingStar)
        return true;
    if (trailingStar)
        return at == 0;
    return seen.compare(seen.size() - pattern.size(), pattern.size(), pattern) == 0;
}

bool Matches(const Pattern& pattern, const std::string& text, bool ignoreCase) {
    return pattern.all || _MatchPattern(pattern.text, text, pattern.leading, pattern.trailing, ignoreCase);
}

// 16 significant digits, fixed between the exponents -1 and 15, else with a signed three-digit exponent; the
// fraction loses its trailing zeros but keeps its point, so 1 reads "1." and 0.05 "5.e-002".
void _RealToString(double value, std::string& out) {
    char buffer[64];
    out.clear();
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 15);
    if (error != std::errc())
        return;
    const std::string scientific(buffer, end);
    const std::size_t e = scientific.find('e');
    if (e == std::string::npos) { // not a number, or infinite
        out = scientific;
        return;
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    auto dropZeros = [](std::string digits) {
        if (digits.find('.') == std::string::npos)
            return digits + ".";
        while (digits.back() == '0')
            digits.pop_back();
        return digits;
    };
    if (exponent >= -1 && exponent <= 15) {
        auto [fixedEnd, fixedError] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15 - exponent);
        if (fixedError == std::errc()) {
            out = dropZeros(std::string(buffer, fixedEnd));
            return;
        }
    }
    std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (exponentDigits.size() < 3)
        exponentDigits.insert(0, "0");
    out = dropZeros(scientific.substr(0, e)) + "e" + (exponent < 0 ? "-" : "+") + exponentDigits;
}

bool TextOf(const KvVariant& value, std::string& text) {
    switch (value.GetType()) {
    case KvVariant::vtString:
        text = value.GetStringVal();
        return true;
    case KvVariant::vtBool:
        text = value.GetBoolVal() ? "true" : "false";
        return true;
    case KvVariant::vtLong:
        text = std::to_string(value.GetIntVal());
        return true;
    case KvVariant::vtDouble:
        _RealToString(value.GetRealVal(), text);
        return true;
    case KvVariant::vtEntity:
        text = value.GetEntityVal().GetRepInstanceName(true);
        return true;
    default:
        return false;
    }
}

// With `prepare`, readies the value pattern for the search (false when it is refused); otherwise whether one of
// the entity's values of `attribute` fits the prepared pattern.
bool _MatchAttributeValue(const KvRoot& entity, JbSymbol attribute, Pattern& valuePattern, bool ignoreCase,
                          bool prepare) {
    if (prepare)
        return valuePattern.Prepare(ignoreCase);
    std::int32_t count = 0;
    if (!GetAttributeCount(entity, attribute, count) || count <= 0)
        return false;
    for (std::int32_t pos = 0; pos < count; ++pos) {
        KvVariant value;
        if (!GetAttribute(entity, attribute, static_cast<std::uint32_t>(pos), value))
            continue;
        if (valuePattern.all)
            return true;
        std::string text;
        if (TextOf(value, text) && Matches(valuePattern, text, ignoreCase))
            return true;
    }
    return false;
}

bool NothingRefersTo(const KvRoot& c) {
    KvEntity e(c.GetEntityPtr(), true);
    return e.RevRefBegin() == e.RevRefEnd();
}

bool _IsUnused(const KvRoot& c) {
    if (!c.IsKindOf(KvVorl::entity))
        return false;
    JbSymbol kind = c.TypeName();
    for (JbSymbol plain : {KvVorl::cFile, KvVorl::physUnit, KvVorl::conversion, KvVorl::numFormat, KvVorl::responsible,
                           KvVorl::cDefine, KvVorl::axis})
        if (kind == plain)
            return NothingRefersTo(c);
    if (kind == KvVorl::numberType)
        return !c.GetBoolean(KvVorl::builtin, 0) && NothingRefersTo(c);
    if (kind == KvVorl::calFunction)
        return _IsCalFunctionUnused(KvCalFunction(c.GetEntityPtr(), true));
    if (kind == KvVorl::sourceSection)
        return NothingRefersTo(c) && _IsSourceSectionUnused(KvSourceSection(c.GetEntityPtr(), true));
    return false;
}

// A type or instance is shown by the display path of its position; any other entity by its own display name.
std::string NameText(const KvRoot& c, bool displayNames) {
    if (!displayNames)
        return c.InstanceName().Str();
    if (c.IsKindOf(KvVorl::base))
        return KvNavigator(KvBase(c.GetEntityPtr(), true)).GetDisplayPathName(false);
    std::string text;
    if (!KvEntity(c.GetEntityPtr(), true).GetSemDisplayName(text))
        text.clear();
    return text;
}

struct Search {
    Pattern type, name, value;
    bool displayNames, recursive, ignoreCase, unusedOnly;
    JbSymbol attribute;
    const FindCallback& callback;
};

bool Passes(const KvRoot& c, Search& search) {
    if (!Matches(search.type, c.TypeName().Str(), search.ignoreCase))
        return false;
    if (!search.name.all && !Matches(search.name, NameText(c, search.displayNames), search.ignoreCase))
        return false;
    if (search.attribute && !_MatchAttributeValue(c, search.attribute, search.value, search.ignoreCase, false))
        return false;
    return !search.unusedOnly || _IsUnused(c);
}

// The children are taken before any is handed out, so that a callback may remove the entity it is given, or
// others, without disturbing the walk; a child removed before its turn is passed over.
std::vector<JbEntityPtr> Children(const KvRoot& start, JbSymbol family) {
    std::vector<JbEntityPtr> children;
    for (KvRoot::KvRootIterator it = start.GetRootIterator(family, false); !it.bEndOfList(); it.Next(true))
        children.push_back(it.Get().GetEntityPtr());
    return children;
}

// One level of the walk. The outermost level prepares the patterns, which the deeper levels then share.
template <class Reporter> bool _Find(const KvRoot& start, const Reporter& reporter, Search& search, bool topLevel) {
    if (topLevel &&
        (!search.type.Prepare(search.ignoreCase) || !search.name.Prepare(search.ignoreCase) ||
         (search.attribute && !_MatchAttributeValue(start, search.attribute, search.value, search.ignoreCase, true)))) {
        reporter.SemError(Msg::FindPatternInvalid, "invalid or too much '*' character(s)");
        return false;
    }
    for (const JbEntityPtr& child : Children(start, search.displayNames ? KvVorl::entity : KvVorl::root)) {
        if (child->IsDeleted())
            continue;
        KvRoot c(child, true);
        if (Passes(c, search)) {
            KvRoot handed = c;
            search.callback(&handed);
        }
        if (search.recursive && !child->IsDeleted())
            _Find(c, reporter, search, false);
    }
    return true;
}

template <class Reporter>
bool Run(const KvRoot& start, const Reporter& reporter, const std::string& typePattern, const std::string& namePattern,
         bool displayNames, bool recursive, bool ignoreCase, bool unusedOnly, JbSymbol attribute,
         const std::string& valuePattern, const FindCallback& callback) {
    Search search{{typePattern}, {namePattern}, {valuePattern}, displayNames, recursive,
                  ignoreCase,    unusedOnly,    attribute,      callback};
    return _Find(start, reporter, search, true);
}

} // namespace

bool Find(KvManager* manager, const std::string& typePattern, const std::string& namePattern, bool displayNames,
          bool recursive, bool ignoreCase, bool unusedOnly, const FindCallback& callback) {
    return FindEx(manager, typePattern, namePattern, displayNames, recursive, ignoreCase, unusedOnly, KvVorl::null,
                  std::string(), callback);
}

bool Find(const KvRoot& start, const std::string& typePattern, const std::string& namePattern, bool displayNames,
          bool recursive, bool ignoreCase, bool unusedOnly, const FindCallback& callback) {
    return FindEx(start, typePattern, namePattern, displayNames, recursive, ignoreCase, unusedOnly, KvVorl::null,
                  std::string(), callback);
}

bool FindEx(KvManager* manager, const std::string& typePattern, const std::string& namePattern, bool displayNames,
            bool recursive, bool ignoreCase, bool unusedOnly, JbSymbol attribute, const std::string& valuePattern,
            const FindCallback& callback) {
    return Run(KvRoot(manager->GetEntityPtr(), true), *manager, typePattern, namePattern, displayNames, recursive,
               ignoreCase, unusedOnly, attribute, valuePattern, callback);
}

bool FindEx(const KvRoot& start, const std::string& typePattern, const std::string& namePattern, bool displayNames,
            bool recursive, bool ignoreCase, bool unusedOnly, JbSymbol attribute, const std::string& valuePattern,
            const FindCallback& callback) {
    return Run(start, start, typePattern, namePattern, displayNames, recursive, ignoreCase, unusedOnly, attribute,
               valuePattern, callback);
}

} // namespace KvTransaction
