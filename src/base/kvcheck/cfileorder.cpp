// The order of a file's member list along the source sections of its members: the initial ordering of a new
// list and the update ordering of an existing one.
//
// Both passes walk the list once, and for each member scan the members before it for its place. Two facts keep
// that near linear for long lists: members whose section lists are equal answer every comparison alike, so a
// run of them is compared once; and a member that follows an equal one which stayed in place stays as well,
// since its scan would repeat the one before up to that neighbour, which then counts as its best place.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/wrappers.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace {

/// The section that holds `section`; null for one at the top of its tree.
const JbEntity* Enclosing(const JbEntity* section) {
    const JbEntity* parent = section->Parent();
    return parent && parent->Parent() ? parent : nullptr;
}

/// The number of sections from `section` up to and including its root.
std::int32_t Level(const JbEntity* section) {
    std::int32_t level = 1;
    for (const JbEntity* up = Enclosing(section); up; up = Enclosing(up))
        ++level;
    return level;
}

const JbEntity* Root(const JbEntity* section) {
    while (const JbEntity* up = Enclosing(section))
        section = up;
    return section;
}

struct Section {
    const JbEntity* entity;
    const JbEntity* root;
    std::int32_t level;
};

using SectionList = std::vector<Section>;

} // namespace

/// The section lists of the members in their present order. Members with equal lists share one number; 0 is the
/// empty list.
class KvCFile::_MemberOrder {
public:
    explicit _MemberOrder(KvCFile& file) : file_(file) {
        lists_.emplace_back();
        JbConstAttributePtr list = file.GetEntityPtr()->ConstAttribute(KvVorl::memberList);
        const std::uint32_t n = list ? list->Size() : 0;
        const JbSymbol side = file.GetBoolean(KvVorl::isHeader, 0) ? KvVorl::declFile : KvVorl::defFile;
        std::map<std::vector<const JbEntity*>, std::uint32_t> numbers;
        ids_.reserve(n);
        for (std::uint32_t pos = 0; pos < n; ++pos) {
            std::vector<const JbEntity*> sections = SectionsOf(list->EntityAt(pos), side);
            if (sections.empty()) {
                ids_.push_back(0);
                continue;
            }
            auto [at, added] = numbers.emplace(std::move(sections), static_cast<std::uint32_t>(lists_.size()));
            if (added) {
                SectionList described;
                for (const JbEntity* s : at->first)
                    described.push_back({s, Root(s), Level(s)});
                lists_.push_back(std::move(described));
            }
            ids_.push_back(at->second);
        }
        firstWithSections_ = static_cast<std::uint32_t>(
            std::find_if(ids_.begin(), ids_.end(), [](std::uint32_t id) { return id != 0; }) - ids_.begin());
    }

    std::uint32_t Size() const { return static_cast<std::uint32_t>(ids_.size()); }
    std::uint32_t Id(std::uint32_t pos) const { return ids_[pos]; }
    const SectionList& Sections(std::uint32_t pos) const { return lists_[ids_[pos]]; }
    const JbEntity* TreeOf(std::uint32_t pos) const { return ids_[pos] ? lists_[ids_[pos]].front().root : nullptr; }
    /// The end of the run of members with the same sections as the member at `pos`, not beyond `limit`.
    std::uint32_t RunEnd(std::uint32_t pos, std::uint32_t limit) const {
        std::uint32_t end = pos + 1;
        while (end < limit && ids_[end] == ids_[pos])
            ++end;
        return end;
    }
    std::uint32_t FirstWithSections() const { return firstWithSections_; }

    /// Moves the member at `from` to `to`, which lies before it.
    void Move(std::uint32_t from, std::uint32_t to) {
        if (from == to)
            return;
        if (!list_)
            list_ = file_.OwnCopy(KvVorl::memberList);
        list_->Move(to, from);
        const std::uint32_t moving = ids_[from];
        std::rotate(ids_.begin() + to, ids_.begin() + from, ids_.begin() + from + 1);
        if (to <= firstWithSections_ && firstWithSections_ < Size())
            firstWithSections_ = moving ? to : firstWithSections_ + 1;
        else if (moving && from < firstWithSections_)
            firstWithSections_ = to;
    }

private:
    // The sections around a member on the file's side. An entry that is removed, a placeholder or of another
    // kind has none, and neither has a reference to something that is no section.
    static std::vector<const JbEntity*> SectionsOf(const JbEntity* member, JbSymbol side) {
        std::vector<const JbEntity*> out;
        if (!member || member->IsDeleted() || member->IsUndefined())
            return out;
        KvAttributeArray<KvSourceSection> sections;
        const JbEntityPtr handle(const_cast<JbEntity*>(member));
        bool found = false;
        if (member->IsKindOf(KvVorl::base))
            found = KvBase(handle, true).GetSourceSections(side, sections);
        else if (member->IsKindOf(KvVorl::cDefine))
            found = KvCDefine(handle, true).GetSourceSections(KvVorl::defFile, sections);
        for (std::uint32_t k = 0; found && k < sections.Size(); ++k)
            if (const JbEntity* s = sections.Get(k).GetEntityPtr().get(); s && s->IsKindOf(KvVorl::sourceSection))
                out.push_back(s);
        return out;
    }

    KvCFile& file_;
    JbAttributePtr list_;
    std::vector<std::uint32_t> ids_;
    std::vector<SectionList> lists_;
    std::uint32_t firstWithSections_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Comparisons

std::int32_t KvCFile::_SortMemberList_CompareNestedSections(const JbEntity* x, const JbEntity* y, std::int32_t& out) {
    // The nearest section that holds both, each counting as holding itself, and the sections just below it on
    // either side.
    std::vector<const JbEntity*> xUp;
    for (const JbEntity* p = x; p; p = Enclosing(p))
        xUp.push_back(p);
    const JbEntity* common = nullptr;
    const JbEntity* xChild = x;
    const JbEntity* yChild = y;
    for (const JbEntity *q = y, *below = y; q && !common; below = q, q = Enclosing(q)) {
        const auto at = std::find(xUp.begin(), xUp.end(), q);
        if (at == xUp.end())
            continue;
        common = q;
        yChild = below;
        xChild = at == xUp.begin() ? x : *(at - 1);
    }
    const std::int32_t depth = common ? Level(common) : 0;
    out = depth;
    if (!common)
        return -1;
    if (common == y)
        return depth;
    if (common == x)
        return 0;
    // Siblings below the common section: their order in its list decides.
    JbConstAttributePtr members = common->ConstAttribute(KvVorl::members);
    const std::uint32_t n = members ? members->Size() : 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const JbEntity* entry = members->EntityAt(k);
        if (entry == yChild) {
            out = depth + 1;
            return depth;
        }
        if (entry == xChild) {
            out = 0;
            return 0;
        }
    }
    return -1;
}

std::int32_t KvCFile::_SortMemberList_Initial_CompareSections(_MemberOrder& order, std::uint32_t i, std::uint32_t j) {
    const SectionList& cur = order.Sections(i);
    const SectionList& other = order.Sections(j);
    std::size_t k = 0;
    for (; k < other.size(); ++k) {
        if (k >= cur.size()) {
            order.Move(i, j);
            return 0;
        }
        if (cur[k].entity == other[k].entity)
            continue;
        if (cur[k].root != other[k].root)
            return static_cast<std::int32_t>(k);
        std::int32_t out = 0;
        const std::int32_t r = _SortMemberList_CompareNestedSections(cur[k].entity, other[k].entity, out);
        if (r != 0)
            return static_cast<std::int32_t>(k) + r;
        order.Move(i, j);
        return 0;
    }
    return cur.size() == other.size() ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(k);
}

std::int32_t KvCFile::_SortMemberList_Update_CompareSections(const _MemberOrder& order, std::uint32_t i,
                                                             std::uint32_t j, std::int32_t& limit) {
    const SectionList& cur = order.Sections(i);
    const SectionList& other = order.Sections(j);
    std::int32_t count = 0;
    for (std::size_t k = 0; k < other.size(); ++k) {
        if (k >= cur.size())
            return count;
        if (cur[k].entity == other[k].entity) {
            count += cur[k].level;
            continue;
        }
        if (cur[k].root != other[k].root)
            return count;
        std::int32_t out = 0;
        _SortMemberList_CompareNestedSections(cur[k].entity, other[k].entity, out);
        if (out == 0)
            return 0;
        if (limit != -1 && count + out > limit)
            return limit;
        return count + out;
    }
    if (cur.size() == other.size() && limit == -1)
        limit = count;
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// The passes

namespace {

// The best place found so far in the scan for one member: after `at`, which scored `score`.
struct Best {
    std::int64_t at = -1;
    std::int32_t score = -1;
    bool Found() const { return at != -1; }
    std::uint32_t After() const { return static_cast<std::uint32_t>(at + 1); }
};

} // namespace

void KvCFile::_SortMemberList_Initial(_MemberOrder& order) {
    // Whether the member before the present one went through its whole scan (or could skip it) and stayed.
    bool stayed = false;
    for (std::uint32_t i = 1; i < order.Size(); ++i) {
        if (order.Id(i - 1) == 0) {
            stayed = false;
            continue;
        }
        if (order.Id(i) == 0) {
            order.Move(i, order.FirstWithSections());
            stayed = false;
            continue;
        }
        if (stayed && order.Id(i) == order.Id(i - 1))
            continue;
        stayed = false;
        Best best;
        std::uint32_t j = 0;
        bool stopped = false;
        while (j < i && !stopped) {
            const std::uint32_t end = order.RunEnd(j, i);
            if (order.Id(j) != 0 && order.TreeOf(j) == order.TreeOf(i)) {
                const std::int32_t c = _SortMemberList_Initial_CompareSections(order, i, j);
                if (c == 0) {
                    stopped = true;
                } else if (c > 0) {
                    if (best.Found() && best.score > c) {
                        order.Move(i, best.After());
                        stopped = true;
                    } else {
                        best = {end - 1, c};
                    }
                }
            } else if (best.Found()) {
                order.Move(i, best.After());
                stopped = true;
            }
            j = end;
        }
        stayed = !stopped;
    }
}

void KvCFile::_SortMemberList_Update(_MemberOrder& order) {
    bool stayed = false;
    for (std::uint32_t i = 1; i < order.Size(); ++i) {
        // A member without sections keeps its place.
        if (order.Id(i) == 0) {
            stayed = false;
            continue;
        }
        if (stayed && order.Id(i) == order.Id(i - 1))
            continue;
        Best best;
        std::int32_t limit = -1;
        std::uint32_t j = 0;
        bool stopped = false;
        while (j < i && !stopped) {
            const std::uint32_t end = order.RunEnd(j, i);
            if (order.Id(j) != 0 && order.TreeOf(j) == order.TreeOf(i)) {
                const std::int32_t c = _SortMemberList_Update_CompareSections(order, i, j, limit);
                if (c == 0) {
                    order.Move(i, j);
                    stopped = true;
                } else if (best.Found() && best.score > c) {
                    order.Move(i, best.After());
                    stopped = true;
                } else {
                    best = {end - 1, c};
                }
            } else if (best.Found()) {
                order.Move(i, best.After());
                stopped = true;
            }
            j = end;
        }
        stayed = !stopped;
    }
}

void KvCFile::_OrderMemberList(bool initial) {
    _MemberOrder order(*this);
    if (initial)
        _SortMemberList_Initial(order);
    else
        _SortMemberList_Update(order);
}
