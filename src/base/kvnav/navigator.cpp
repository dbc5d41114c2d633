// The navigator's levels: construction, comparison, the replay of its levels, what it answers for the deepest
// real level, and its messages.

#include "vorl/navigator.h"
#include "vorl/layout.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kvnav/levels.h"
#include "kvnav/tags.h"
#include "kvvorl/library.h"

#include <charconv>

// The indices of an element. At most three are read, since a level holds no more, and a bracket that is not
// closed ends the reading without giving an index.
std::uint32_t kvnav::ParseIndices(std::string_view name, std::int32_t (&indices)[3]) {
    std::uint32_t count = 0;
    // Each round takes one bracket pair off the front. The name "[2][+7]" gives 2 and 7, and a
    // name that does not start with a bracket gives 0 indices.
    while (count < 3 && !name.empty() && name.front() == '[') {
        std::size_t close = name.find(']');
        if (close == std::string_view::npos)
            break;
        std::int32_t value = 0;
        std::string_view digits = name.substr(1, close - 1);
        // from_chars accepts neither leading blanks nor a plus sign, so both are taken off first.
        // It stops at the first character that is no digit: "[1,2]" gives the single index 1. A
        // number too large for 32 bits counts as 0.
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
            digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // As a C reader of the name would, a text without digits counts as 0.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
            value = 0;
        indices[count++] = value;
        name.remove_prefix(close + 1);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// The stack of levels

void KvNavigator::Stack::Push(Level level) {
    // The first inPlace levels lie in the fixed array and deeper ones in more_. size_ counts both,
    // so more_ holds something only when size_ is above inPlace, and Pop has to make the same
    // choice.
    if (size_ < inPlace)
        first_[size_] = std::move(level);
    else
        more_.push_back(std::move(level));
    ++size_;
}

void KvNavigator::Stack::Pop() {
    if (size_ == 0)
        return;
    // Lowered first, so that size_ is the index of the level to drop.
    --size_;
    // A level in place is reset, so that the navigator lets go of its entity.
    if (size_ < inPlace)
        first_[size_] = Level{};
    else
        more_.pop_back();
}

void KvNavigator::Stack::Clear() {
    // Goes through Pop so that levels in place release their entities as well.
    while (size_ > 0)
        Pop();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

KvNavigator::KvNavigator(const KvBase& base) {
    // Unlike the assignment, this finds the root by climbing the parents of base and builds the
    // levels on the way back down.
    realLevels_ = 1;
    _CheckParentForRoot(base);
}

// Here base is itself the root, even if it has a parent. The walk gets no place for a result, so a
// step that does not fit the structure is not reported and leaves the navigator where it stopped;
// CheckPath walks again with messages.
KvNavigator::KvNavigator(const KvBase& base, const KvMemberPath& path) {
    *this = base;
    _GoPath(path, false, nullptr, nullptr);
}

// The old levels go before base is read, so base must not refer to an entity held in this
// navigator's own stack.
KvNavigator& KvNavigator::operator=(const KvBase& base) {
    levels_.Clear();
    levels_.Push(Level{-1, -1, -1, KvVorl::mkRoot, base});
    realLevels_ = 1;
    return *this;
}

// Keeps the stack and the count of real levels in step. It belongs only on top of real levels:
// above a virtual one, the count would no longer mark where the real part ends.
void KvNavigator::PushReal(const Level& level) {
    levels_.Push(level);
    ++realLevels_;
}

// Recurses up to the entity without a parent, which becomes the root, then adds one level per
// return. For e in m in r the stack becomes r, m, e. An entity found in none of its parent's lists
// adds no level.
void KvNavigator::_CheckParentForRoot(const KvBase& base) {
    KvBase parent;
    if (!base.GetParent(parent)) {
        levels_.Push(Level{-1, -1, -1, KvVorl::mkRoot, base});
        realLevels_ = 1;
        return;
    }
    _CheckParentForRoot(parent);
    const JbSymbol type = base.TypeName(), name = base.InstanceName();
    KvBase found;
    if (parent.IsKindOf(KvVorl::cTag) && kvnav::AsTag(parent).GetMember(found, type, name)) {
        GoTagMember(type, name, false);
    } else if (parent.GetCompoundMember(found, type, name)) {
        std::int32_t indices[3] = {-1, -1, -1};
        // An element is a compound member whose name begins with indices: "[2][1]" makes an
        // element level with 2, 1 and -1, while "speed" makes a plain member level.
        if (kvnav::ParseIndices(name.Text(), indices) > 0)
            PushReal(Level{indices[0], indices[1], indices[2], KvVorl::mkArrayElem, base});
        else
            PushReal(Level{-1, -1, -1, KvVorl::mkCompoundMember, base});
    } else if (parent.GetCalMember(found, type, name)) {
        GoCalMember(type, name, false);
    }
}

// Levels are compared by kind, indices, type and name, not by the identity of their entities. Two
// navigators without levels are equal.
bool KvNavigator::operator==(const KvNavigator& other) const {
    if (Size() != other.Size())
        return false;
    for (std::uint32_t i = 0; i < Size(); ++i) {
        const Level& a = levels_[i];
        const Level& b = other.levels_[i];
        if (a.kind != b.kind || a.dim1 != b.dim1 || a.dim2 != b.dim2 || a.dim3 != b.dim3)
            return false;
        if (a.entity.TypeName() != b.entity.TypeName() || a.entity.InstanceName() != b.entity.InstanceName())
            return false;
    }
    return true;
}

void KvNavigator::Refresh() {
    if (Size() == 0)
        return;
    // The copy is needed because the assignment below clears levels_, and both the root and the
    // steps are read from it afterwards.
    const Stack saved = levels_;
    *this = saved[0].entity;
    for (std::uint32_t i = 1; i < saved.Size(); ++i) {
        const Level& level = saved[i];
        // A member removed meanwhile still has its kind and name, and is found again as a virtual level.
        const JbEntityKey key = level.entity.GetEntityPtr()->Key();
        const JbSymbol type = key.kind, name = key.name;
        // Each level is looked up anew by the step that fits its kind, so a member level can
        // change between real and virtual when members were added or removed since.
        switch (level.kind) {
        case KvVorl::mkArrayElem:
            GoArrayElem(level.dim1, level.dim2, level.dim3);
            break;
        case KvVorl::mkCompoundMember:
            GoMember(type, name, false);
            break;
        case KvVorl::mkCalMember:
            GoCalMember(type, name, false);
            break;
        case KvVorl::mkTagMember:
            GoTagMember(type, name, false);
            break;
        case KvVorl::mkRoot:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The deepest real level

bool KvNavigator::GetSemModifier(JbSymbol& modifier, KvIMode* mode) const {
    // The answer comes from the deepest real level, also when the position is below it. If there
    // is no entity to ask, the result is false and neither modifier nor mode is touched.
    KvBase at = DeepestReal();
    return at.GetEntityPtr() && at.GetSemModifier(modifier, mode);
}

bool KvNavigator::GetSemIsStatic(bool& on, KvIMode* mode) const {
    KvBase at = DeepestReal();
    return at.GetEntityPtr() && at.GetSemIsStatic(on, mode);
}

bool KvNavigator::GetSemMemoryRegion(KvMemRegion& region, KvIMode* mode) const {
    KvBase at = DeepestReal();
    return at.GetEntityPtr() && at.GetSemMemoryRegion(region, mode);
}

bool KvNavigator::GetSemDefFile(KvCFile& file, KvIMode* mode) const {
    KvBase at = DeepestReal();
    return at.GetEntityPtr() && at.GetSemDefFile(file, mode);
}

bool KvNavigator::GetSemDeclFile(KvCFile& file, KvIMode* mode) const {
    KvBase at = DeepestReal();
    return at.GetEntityPtr() && at.GetSemDeclFile(file, mode);
}

bool KvNavigator::GetSemEditorList(KvEditorListArray&, KvIMode*) const {
    // An instance's editor lists are its own; a member or element below it shows none, and the navigator does not
    // answer for the instance in its place.
    return false;
}

std::int32_t KvNavigator::_GetSemIntArraySize(std::int32_t& d1, std::int32_t& d2, std::int32_t& d3, KvIMode* mode,
                                              std::uint32_t level) const {
    const std::int32_t count = levels_[level].entity.GetSemIntArraySize(d1, d2, d3, mode);
    // Members and the root answer with their entity's own dimensions, and so does an element whose
    // entity counts none.
    if (levels_[level].kind != KvVorl::mkArrayElem || count == 0)
        return count;
    // A virtual element stands on its array, whose dimensions are not the element's: only the string length
    // that follows the counted dimensions belongs to the element.
    if (count == 1)
        d1 = d2;
    else if (count == 2)
        d1 = d3;
    d2 = d3 = -1;
    // The value comes from the array and is not set at the element, so it is marked as neither
    // valid nor open to editing.
    if (mode) {
        mode->SetValid(false);
        mode->SetReadOnly(true);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

void KvNavigator::Assert(int line, const std::string& text) const {
    // An empty navigator, or one whose root has no manager or resource, has nowhere to send the
    // text and stays silent.
    KvManager* manager = Size() > 0 ? GetRoot().GetKvManager() : nullptr;
    if (JbResource* source = manager ? manager->GetResource() : nullptr)
        source->AssertNotify(false, Msg::AssertionFailed, "src/base/kvnav", line, text);
}

// The location is that of the current position, so a message about a member has to be reported
// while the navigator stands on it.
bool KvNavigator::Report(int significance, std::uint32_t id, std::initializer_list<JbInsert> inserts) const {
    if (Size() == 0)
        return false;
    const std::string location = MakeNotificationString();
    KvManager* manager = GetCurrent().GetKvManager();
    return kvvorl::ReportAt(manager ? manager->GetResource() : nullptr, significance, location, id, inserts);
}

std::string KvNavigator::MakeNotificationString() const {
    if (Size() == 0 || !GetCurrent().IsDefined())
        return {};
    auto segment = [](std::string& out, const KvBase& entity, std::string_view name) {
        out.append(entity.TypeName().Text()).append(" <|").append(name).append("|>");
    };
    std::string out;
    segment(out, GetRoot(), GetRoot().InstanceName().Text());
    for (std::uint32_t i = 1; i < Size(); ++i) {
        const Level& level = levels_[i];
        out.push_back('.');
        // An element is named by its indices, because a virtual one carries the array's entity and
        // would repeat the array's name.
        if (level.kind == KvVorl::mkArrayElem)
            segment(out, level.entity, _ArrayElemName(level.dim1, level.dim2, level.dim3, true, 0));
        else
            segment(out, level.entity, level.entity.InstanceName().Text());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Names

std::string KvNavigator::_ArrayElemName(std::int32_t i, std::int32_t j, std::int32_t k, bool separate,
                                        std::int32_t base) {
    // The last index in use sets the count, so unused ones must be -1 and stand at the end. The
    // indices 2, 1, -1 give "[2][1]", without separate "[2,1]", and with base 1 "[3][2]".
    // GoArrayElem finds real elements by the separate form with base 0, so a change to that text
    // would make it miss them.
    std::int32_t count = k >= 0 ? 3 : j >= 0 ? 2 : i >= 0 ? 1 : 0;
    if (count == 0)
        return {};
    const std::int32_t indices[3] = {i, j, k};
    std::string out = "[";
    for (std::int32_t n = 0; n < count; ++n) {
        if (n > 0)
            out += separate ? "][" : ",";
        // The sum is formed in 64 bits, so adding the base cannot overflow.
        out += std::to_string(static_cast<std::int64_t>(indices[n]) + base);
    }
    out += "]";
    return out;
}
