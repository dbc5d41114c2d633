// The names of a navigator's position: its C path, its identifier path, its representation path and its display
// path built from a format.

#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/values.h"

#include <cctype>

namespace {

// Builds the texts for a position by going through the levels from the root down to a given index
// and adding a piece for each. An element level gives its indices, another level the name of its
// entity, because a virtual element carries the entity of its array. The representation path can
// show an index by the name of an enumerator, which is worked out from the enum's member list. The
// display path is made from a format instead, whose directives may ask for the display path of the
// level above, so it recurses towards the root. The level passed in must exist in the stack.
std::string Cased(std::string text, char modifier) {
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // values other than EOF, which a plain char can hold. Any other modifier leaves the text as it
    // is.
    for (char& c : text)
        if (modifier == 'l' || modifier == 'L')
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (modifier == 'u' || modifier == 'U')
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsModifier(char c) { return c == 'l' || c == 'L' || c == 'u' || c == 'U' || c == '1'; }

} // namespace

// A root g, its member a and the element 2, 1 give "g.a[2][1]", or "g.a[2,1]" when separate is
// false. An element adds no dot, as its brackets follow the array's name directly.
std::string KvNavigator::_GetCPathName(std::uint32_t level, bool separate) const {
    std::string out = GetRoot().InstanceName().Str();
    for (std::uint32_t i = 1; i <= level; ++i) {
        const Level& at = levels_[i];
        if (at.kind == KvVorl::mkArrayElem)
            out += _ArrayElemName(at.dim1, at.dim2, at.dim3, separate, 0);
        else
            out.append(".").append(at.entity.InstanceName().Text());
    }
    return out;
}

// Uses nothing but underscores as separators: the root g, member a and element 2, 1 give
// "g_a_2_1". The first negative index ends an element's indices.
std::string KvNavigator::_GetULPathName(std::uint32_t level) const {
    std::string out = GetRoot().InstanceName().Str();
    for (std::uint32_t i = 1; i <= level; ++i) {
        const Level& at = levels_[i];
        if (at.kind != KvVorl::mkArrayElem) {
            out.append("_").append(at.entity.InstanceName().Text());
            continue;
        }
        for (std::int32_t index : {at.dim1, at.dim2, at.dim3})
            if (index >= 0)
                out += "_" + std::to_string(index);
            else
                break;
    }
    return out;
}

// Appends to the text it is given. With which at -1 all indices come in brackets; 0, 1 or 2 picks
// a single one, without brackets.
void KvNavigator::_GetIndexString(std::string& out, std::uint32_t level, std::int32_t which, bool separate) const {
    const Level& at = levels_[level];
    // This must come before the array is read, since level 0 has no level above it.
    if (at.dim1 < 0 || level == 0)
        return;
    KvBaseArraySize sizes;
    // The dimensions belong to the array, which is the level above the element.
    if (!levels_[level - 1].entity.GetSemArraySize(sizes)) {
        Assert(__builtin_LINE(), "Array member in non array!");
        return;
    }
    const std::uint32_t dims = sizes.Size();
    const std::int32_t indices[3] = {at.dim1, at.dim2, at.dim3};
    for (std::uint32_t n = 0; n < 3 && n < dims; ++n) {
        if (indices[n] < 0 || (which != -1 && which != static_cast<std::int32_t>(n)))
            continue;
        // Each index writes what goes before it and the last bracket follows the loop: 1, 2
        // becomes "[", "1", "][", "2", "]".
        if (which == -1)
            out += n == 0 ? "[" : separate ? "][" : ",";
        // A dimension sized by an enumerator is indexed by the names of its enum.
        std::string name;
        if (sizes.IsCEnumerator(n) &&
            _GetEnumName(name, sizes.GetCEnumerator(n), static_cast<std::uint32_t>(indices[n])))
            out += name;
        else
            out += std::to_string(indices[n]);
    }
    if (which == -1 && dims >= 1)
        out += "]";
}

// Goes from the enumerator that sizes a dimension back to the enum whose members list names it,
// then searches that enum for the value. When it returns false, the caller writes the number.
bool KvNavigator::_GetEnumName(std::string& out, const KvCEnumerator& enumerator, std::uint32_t value) const {
    KvEntity::RevRefIterator referrer = enumerator.RevRefBegin(KvVorl::cTag, KvVorl::members);
    if (referrer == enumerator.RevRefEnd())
        return false;
    const KvRoot tag(referrer.Entity(), true);
    JbSymbol kind;
    if (!tag.IsValid() || !tag.GetEnum(KvVorl::kind, kind) || kind != KvVorl::kv_enum)
        return false;
    JbConstAttributePtr members = tag.GetEntityPtr()->ConstAttribute(KvVorl::members);
    // One pass over the enum: each enumerator without an explicit value follows the one before it.
    std::uint32_t counter = 0xFFFFFFFFu;
    for (std::uint32_t pos = 0; members && pos < members->Size(); ++pos) {
        JbEntity* member = members->EntityAt(pos);
        // Skipped entries do not advance the counter, so they shift no value.
        if (!member || member->IsDeleted() || !member->IsKindOf(KvVorl::cEnumerator))
            continue;
        const KvCEnumerator e(JbEntityPtr(member), true);
        std::int32_t given = 0;
        // The counter starts at the highest 32-bit value, so the first implicit enumerator wraps
        // to 0. For A, B = 5, C the values are 0, 5 and 6. Of several enumerators with one value
        // the first is taken.
        counter = e.GetIntValue(given) ? static_cast<std::uint32_t>(given) : counter + 1u;
        if (counter != value)
            continue;
        if (!e.GetSemDisplayName(out))
            out = member->Name().Str();
        return true;
    }
    return false;
}

std::string KvNavigator::_GetRepName(std::uint32_t level, bool separate) const {
    std::string out = GetRoot().GetRepInstanceName(false);
    for (std::uint32_t i = 1; i <= level; ++i) {
        const Level& at = levels_[i];
        if (at.kind == KvVorl::mkArrayElem)
            _GetIndexString(out, i, -1, separate);
        else
            out.append(".").append(at.entity.GetRepInstanceName(false));
    }
    return out;
}

std::string KvNavigator::GetRepName() const { return GetCurrent().GetRepTypeName() + " " + GetRepInstanceName(); }

std::string KvNavigator::_GetDisplayPathName(std::uint32_t level) const {
    const Level& at = levels_[level];
    const bool element = at.kind == KvVorl::mkArrayElem;
    // For an element the owner is its array, so that %n gives the array's name; for other levels
    // it is the level itself.
    const std::uint32_t owner = element && level > 0 ? level - 1 : level;
    std::string format, out;
    if (!at.entity.GetSemDisplayNameWithInheritance(format)) {
        KvProjectSettings settings;
        if (at.entity.GetProjectSettings(settings) && !settings.GetSemDisplayFormat(format))
            out = _GetCPathName(level, true);
    }
    // Text between directives is copied as it stands. If the format "%P%.%n" holds for a root g
    // and its member a, the root yields "g", as %P and %. are empty there, and the member yields
    // "g" + "." + "a".
    for (std::size_t pos = 0; pos < format.size();) {
        const std::size_t percent = format.find('%', pos);
        out.append(format, pos, percent == std::string::npos ? std::string::npos : percent - pos);
        if (percent == std::string::npos)
            break;
        pos = percent + 1;
        char modifier = 0;
        if (pos < format.size() && IsModifier(format[pos]))
            modifier = format[pos++];
        // A format that ends in a percent sign, or in one with a modifier, drops that ending.
        if (pos >= format.size())
            break;
        out += Cased(Directive(format[pos++], level, owner, modifier == '1'), modifier);
    }
    return out;
}

// Gives the text of one directive; case is applied by the caller. %P cannot recurse forever, as it
// goes to the level above the owner.
std::string KvNavigator::Directive(char directive, std::uint32_t level, std::uint32_t owner, bool fromOne) const {
    const Level& at = levels_[level];
    const bool element = at.kind == KvVorl::mkArrayElem;
    const std::int32_t indices[3] = {at.dim1, at.dim2, at.dim3};
    std::string text;
    switch (directive) {
    case '.':
        return owner > 0 ? "." : "";
    case 'I':
    case 'J':
        if (element)
            _GetIndexString(text, level, -1, directive == 'J');
        return text;
    case 'P':
        return owner > 0 ? _GetDisplayPathName(owner - 1) : "";
    // The letter's distance from X is the dimension. These may show an enumerator's name, while x,
    // y and z write the number and can count from one.
    case 'X':
    case 'Y':
    case 'Z':
        if (element && indices[directive - 'X'] >= 0)
            _GetIndexString(text, level, directive - 'X', false);
        return text;
    case 'i':
    case 'j':
        return element ? _ArrayElemName(at.dim1, at.dim2, at.dim3, directive == 'j', fromOne ? 1 : 0) : "";
    case 'n':
        return levels_[owner].entity.InstanceName().Str();
    case 'p':
        return owner > 0 ? _GetCPathName(owner - 1, true) : "";
    case 'x':
    case 'y':
    // Widened before one is added, so the highest 32-bit index does not overflow. A level without
    // that index has -1 and gives no text.
    case 'z': {
        const std::int32_t index = indices[directive - 'x'];
        return index >= 0 ? std::to_string(static_cast<std::int64_t>(index) + (fromOne ? 1 : 0)) : "";
    }
    // A letter without a meaning stands for itself, which also makes %% a percent sign.
    default:
        return std::string(1, directive);
    }
}

// Unless always is set, the text is empty when the entity has no display name and its project
// settings give no format; the C path would otherwise stand in. The navigator needs at least one
// level, because Size() - 1 is used as an index.
std::string KvNavigator::GetDisplayPathName(bool always) const {
    if (!always) {
        std::string name, format;
        KvProjectSettings settings;
        const KvBase current = GetCurrent();
        if (!current.GetSemDisplayNameWithInheritance(name) && current.GetProjectSettings(settings) &&
            !settings.GetSemDisplayFormat(format))
            return {};
    }
    return _GetDisplayPathName(Size() - 1);
}
