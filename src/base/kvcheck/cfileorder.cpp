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
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>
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

// Equal section lists share a number; only equality matters, so a hash serves.
struct SectionsHash {
    std::size_t operator()(const std::vector<const JbEntity*>& sections) const {
        std::size_t hash = sections.size();
        for (const JbEntity* s : sections)
            hash = hash * 0x9e3779b97f4a7c15ull + std::hash<const JbEntity*>()(s);
        return hash;
    }
};

} // namespace

/// The members' section lists, with the order that the pass has made so far. Members with equal lists share
/// one number; 0 is the empty list. The pass takes the members one by one: those it has placed stand in runs of
/// equal lists, and it places the next one at a boundary between two runs, which is the only kind of place its
/// rules ever choose. The list itself is rewritten once, at the end.
class KvCFile::_MemberOrder {
public:
    explicit _MemberOrder(KvCFile& file) : file_(file) {
        lists_.emplace_back();
        JbConstAttributePtr list = file.GetEntityPtr()->ConstAttribute(KvVorl::memberList);
        const std::uint32_t n = list ? list->Size() : 0;
        const JbSymbol side = file.GetBoolean(KvVorl::isHeader, 0) ? KvVorl::declFile : KvVorl::defFile;
        std::unordered_map<std::vector<const JbEntity*>, std::uint32_t, SectionsHash> numbers;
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
        if (n > 0)
            Place(0);
    }

    /// Whether members are left to place; the first of them is the current one.
    bool Unplaced() const { return next_ < ids_.size(); }
    /// How many members are placed; a step that changes it has placed the current member.
    std::size_t Placed() const { return next_; }
    std::uint32_t Current() const { return ids_[next_]; }
    const SectionList& CurrentSections() const { return lists_[Current()]; }
    const JbEntity* CurrentTree() const { return Tree(Current()); }
    /// The placed members, run by run.
    std::size_t Runs() const { return runs_.size(); }
    std::uint32_t RunId(std::size_t run) const { return runs_[run].id; }
    const SectionList& RunSections(std::size_t run) const { return lists_[runs_[run].id]; }
    const JbEntity* RunTree(std::size_t run) const { return Tree(runs_[run].id); }
    /// The list of the member just before the current one.
    std::uint32_t LastId() const { return runs_.back().id; }

    void Stay() { Place(runs_.size()); }
    void MoveBefore(std::size_t run) { Place(run); }
    void MoveAfter(std::size_t run) { Place(run + 1); }
    /// Just before the first placed member that has sections.
    void MoveToFirstWithSections() { Place(runs_.front().id == 0 ? 1 : 0); }

    /// Writes the order to the list when it differs from the stored one.
    void Write() {
        std::vector<std::uint32_t> order;
        order.reserve(ids_.size());
        for (const Run& run : runs_)
            order.insert(order.end(), run.members.begin(), run.members.end());
        bool same = true;
        for (std::uint32_t k = 0; k < order.size() && same; ++k)
            same = order[k] == k;
        if (!same)
            file_.OwnCopy(KvVorl::memberList)->Reorder(order);
    }

private:
    struct Run {
        std::uint32_t id;
        std::deque<std::uint32_t> members;
    };

    const JbEntity* Tree(std::uint32_t id) const { return id ? lists_[id].front().root : nullptr; }

    // Puts the current member at the boundary before run `boundary`, joining a neighbour with its list.
    void Place(std::size_t boundary) {
        const std::uint32_t member = next_++;
        const std::uint32_t id = ids_[member];
        if (boundary > 0 && runs_[boundary - 1].id == id)
            runs_[boundary - 1].members.push_back(member);
        else if (boundary < runs_.size() && runs_[boundary].id == id)
            runs_[boundary].members.push_front(member);
        else
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(boundary), Run{id, {member}});
    }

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
    std::vector<std::uint32_t> ids_;
    std::vector<SectionList> lists_;
    std::vector<Run> runs_;
    std::uint32_t next_ = 0;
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

std::int32_t KvCFile::_SortMemberList_Initial_CompareSections(_MemberOrder& order, std::size_t run) {
    const SectionList& cur = order.CurrentSections();
    const SectionList& other = order.RunSections(run);
    std::size_t k = 0;
    for (; k < other.size(); ++k) {
        if (k >= cur.size()) {
            order.MoveBefore(run);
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
        order.MoveBefore(run);
        return 0;
    }
    return cur.size() == other.size() ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(k);
}

std::int32_t KvCFile::_SortMemberList_Update_CompareSections(const _MemberOrder& order, std::size_t run,
                                                             std::int32_t& limit) {
    const SectionList& cur = order.CurrentSections();
    const SectionList& other = order.RunSections(run);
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

// The best place found so far in the scan for one member: after run `run`, which scored `score`.
struct Best {
    std::int64_t run = -1;
    std::int32_t score = -1;
    bool Found() const { return run != -1; }
    std::size_t Run() const { return static_cast<std::size_t>(run); }
};

// The scan of both passes over the placed runs for the current member. `score` rates each run of the member's
// tree: 0 ends the scan there, a negative rating passes the run over. The member moves after the best-rated run
// as soon as a later run of its tree rates lower or a run of another tree follows. Answers whether the scan
// ended before the last run.
template <class Order, class Score> bool ScanRuns(Order& order, Score score) {
    Best best;
    for (std::size_t run = 0; run < order.Runs(); ++run) {
        if (order.RunId(run) != 0 && order.RunTree(run) == order.CurrentTree()) {
            const std::int32_t c = score(run);
            if (c == 0)
                return true;
            if (c < 0)
                continue;
            if (!best.Found() || best.score <= c) {
                best = {static_cast<std::int64_t>(run), c};
                continue;
            }
        } else if (!best.Found()) {
            continue;
        }
        order.MoveAfter(best.Run());
        return true;
    }
    return false;
}

} // namespace

void KvCFile::_SortMemberList_Initial(_MemberOrder& order) {
    // Whether the member before the current one went through its whole scan (or could skip it) and stayed.
    bool stayed = false;
    while (order.Unplaced()) {
        if (order.LastId() == 0) {
            order.Stay();
            stayed = false;
            continue;
        }
        if (order.Current() == 0) {
            order.MoveToFirstWithSections();
            stayed = false;
            continue;
        }
        if (stayed && order.Current() == order.LastId()) {
            order.Stay();
            continue;
        }
        const std::size_t placed = order.Placed();
        const bool stopped =
            ScanRuns(order, [&](std::size_t run) { return _SortMemberList_Initial_CompareSections(order, run); });
        // A comparison that answers 0 without moving the member ends the scan where it stands.
        if (order.Placed() == placed)
            order.Stay();
        stayed = !stopped;
    }
}

void KvCFile::_SortMemberList_Update(_MemberOrder& order) {
    bool stayed = false;
    while (order.Unplaced()) {
        // A member without sections keeps its place.
        if (order.Current() == 0) {
            order.Stay();
            stayed = false;
            continue;
        }
        if (stayed && order.Current() == order.LastId()) {
            order.Stay();
            continue;
        }
        std::int32_t limit = -1;
        const bool stopped = ScanRuns(order, [&](std::size_t run) {
            const std::int32_t c = _SortMemberList_Update_CompareSections(order, run, limit);
            if (c == 0)
                order.MoveBefore(run);
            return c;
        });
        if (!stopped)
            order.Stay();
        stayed = !stopped;
    }
}

void KvCFile::_OrderMemberList(bool initial) {
    _MemberOrder order(*this);
    if (initial)
        _SortMemberList_Initial(order);
    else
        _SortMemberList_Update(order);
    order.Write();
}
