#pragma once
// The navigator: a cursor into the C structure of an instance, from a top-level instance down through its
// members and array elements, whether or not they exist as entities.

#include "vorl/cdesc.h"
#include "vorl/values.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KvEditorListArray;

namespace KvVorl {
/// How a navigator level was reached.
enum memberKind : std::int32_t {
    mkRoot = 0,           ///< the entity the navigator was built on
    mkArrayElem = 1,      ///< an array element (its indices set)
    mkCompoundMember = 2, ///< a struct member of an instance
    mkCalMember = 3,      ///< a calibration member
    mkTagMember = 4,      ///< a member of a struct, union or enum tag, walked as a type
};
} // namespace KvVorl

/// A position inside an instance: a stack of levels, level 0 the root and the last level the current position.
/// Members and array elements exist as entities only where something is stored for them; below the first one
/// that does not, the levels are virtual and stand on what describes them (the member definition of the struct
/// type, or the array itself). Copies share the level entities; the navigator never owns an entity.
///
/// Building a navigator on a top-level instance allocates nothing; texts for messages are built only when a
/// message is sent. A removed level entity raises JbDeletedObjectException where it is read.
class KvNavigator {
public:
    struct Level {
        /// The array indices of an array-element level, from 0; -1 where unused, and on every other level.
        std::int32_t dim1 = -1, dim2 = -1, dim3 = -1;
        KvVorl::memberKind kind = KvVorl::mkRoot;
        /// On a real level the member or element itself; on a virtual one the member definition, or the array.
        KvBase entity;
    };

    /// No levels.
    KvNavigator() = default;
    /// The levels from the top-level container of `base` down to `base`, all real. An entity that is neither a
    /// tag member, a compound member nor a calibration member of its parent leaves the navigator on the parent.
    explicit KvNavigator(const KvBase& base);
    /// One root level on `base` itself (even a nested one), then down along `path`, creating nothing and
    /// reporting nothing; a faulty path leaves the navigator where the fault was found.
    KvNavigator(const KvBase& base, const KvMemberPath& path);
    /// Only a root level on `base`.
    KvNavigator& operator=(const KvBase& base);

    /// Equal when both have as many levels and each pair has the same kind, indices, and an entity of the same
    /// kind and name (a virtual member level equals a real one of the same member).
    bool operator==(const KvNavigator& other) const;
    bool operator!=(const KvNavigator& other) const { return !(*this == other); }

    /// Replays every level from the root, so that levels whose entities were created or removed meanwhile become
    /// real or virtual. A level that can no longer be reached is reported as a failed assertion and left out.
    void Refresh();

    // Levels. The forms without a level read the last one. A level at or beyond Size(), and the last level of a
    // navigator without levels, raise JbNullPointerException.
    std::uint32_t Size() const { return levels_.Size(); }
    /// Whether the current position, at least, does not exist as an entity.
    bool IsVirtual() const { return realLevels_ < Size(); }
    /// The number of leading levels that exist as entities.
    std::uint32_t GetRealLevels() const { return realLevels_; }
    KvBase GetElem(std::uint32_t level) const { return levels_[level].entity; }
    KvBase GetCurrent() const { return Last().entity; }
    KvBase GetRoot() const { return levels_[0].entity; }
    std::int32_t GetDim1() const { return Last().dim1; }
    std::int32_t GetDim2() const { return Last().dim2; }
    std::int32_t GetDim3() const { return Last().dim3; }
    KvVorl::memberKind GetKind() const { return Last().kind; }
    std::int32_t GetDim1(std::uint32_t level) const { return levels_[level].dim1; }
    std::int32_t GetDim2(std::uint32_t level) const { return levels_[level].dim2; }
    std::int32_t GetDim3(std::uint32_t level) const { return levels_[level].dim3; }
    KvVorl::memberKind GetKind(std::uint32_t level) const { return levels_[level].kind; }

    // Moves. None creates or removes an entity. A move that finds nothing answers false, leaves the navigator
    // as it was and, unless `quiet`, reports a failed assertion.
    /// Down to the member {type, name}: of the current tag, a calibration member, a materialised compound
    /// member, or else (virtually) the member of the struct type at the end of the current entity's type chain.
    bool GoMember(JbSymbol type, JbSymbol name, bool quiet = false);
    /// Down to a calibration member of the current entity, which must exist.
    bool GoCalMember(JbSymbol type, JbSymbol name, bool quiet = false);
    /// Down to a member of the current entity taken as a tag.
    bool GoTagMember(JbSymbol type, JbSymbol name, bool quiet = false);
    /// Down to the array element with these indices (-1 where unused): the element entity where it exists,
    /// else a virtual level on the array. The indices are not checked against the array's size.
    void GoArrayElem(std::int32_t i, std::int32_t j = -1, std::int32_t k = -1);
    /// Up one level.
    void GoParent();
    /// Up to `level`, keeping the levels 0 to `level`.
    void GoBackTo(std::uint32_t level);
    void GoRoot() { GoBackTo(0); }
    /// Up one level, first removing the materialised member at the current position when it holds nothing but
    /// its link to its definition (tag and calibration members always hold something), or when `force`d. The
    /// member leaves its owner's list; the entity itself is removed only where the owner contains it. Nothing at
    /// all on the root.
    void RemoveGoParent(bool force);
    /// RemoveGoParent up to the root.
    void RemoveGoRoot(bool force);

    // Materialisation: members and elements become entities nested in what contains them, listed in its
    // `compoundMembers` (calibration members in `calMembers`) and linked by `instanceOf` to what they stand for.
    // An entity already nested under the key but missing from the list is listed again rather than made twice.
    // A creation that is refused (the owner is read-only, or may not hold such an entity) is reported, and the
    // navigator then does not move.
    /// Makes every virtual level real. False when a creation was refused: the levels that were made keep their
    /// entities, but the navigator stays virtual from the first level, and Refresh gives the consistent view.
    bool AddToCurrent();
    /// Down to the member {type, name}, creating it when it is not an entity yet; on a tag, to the tag member.
    /// False when the navigator did not move.
    bool AddGoMember(JbSymbol type, JbSymbol name);
    /// Down to the calibration member {type, name} of the current entity, creating it when missing.
    bool AddGoCalMember(JbSymbol type, JbSymbol name);
    /// Down to the array element with these indices (-1 where unused), creating it when missing. The indices are
    /// not checked against the array's size; an element without a first index is never created.
    bool AddGoArrayElem(std::int32_t i, std::int32_t j = -1, std::int32_t k = -1);
    /// The number of compound members that the current entity lists; 0 on a virtual level.
    std::uint32_t GetCompoundMemberSize() const;
    /// Down to the compound member listed at `pos` (below GetCompoundMemberSize()), an element when its name is
    /// made of indices. False, with a failed assertion reported, when there is none.
    bool GoCompoundMember(std::uint32_t pos);
    /// Back to the root, removing on the way every member that holds nothing, then removing every materialised
    /// member of the root, at any depth, that holds nothing. Entries that name an entity lying elsewhere stay.
    void ReduceCompoundTree();

    // Member paths: the position below the root, as a path value stores it.
    /// From the root along `path`, creating nothing; a faulty path is reported as a failed assertion.
    void GoPath(const KvMemberPath& path) { _GoPath(path, false, nullptr, nullptr); }
    /// From the root along `path`, creating nothing; each fault is reported (2049 to 2053) under `what`, the name
    /// of the referring attribute. False when the path is faulty; the navigator then stays where the fault was.
    bool CheckPath(const KvMemberPath& path, const std::string& what);
    /// From the root along `path`, creating the members and elements on the way that are not entities yet.
    void AddGoPath(const KvMemberPath& path) { _GoPath(path, true, nullptr, nullptr); }
    /// The walk of GoPath, CheckPath and AddGoPath: `add` creates what is missing; with `ok` the path is checked
    /// and the verdict written to it.
    void _GoPath(const KvMemberPath& path, bool add, bool* ok, const std::string* what);
    /// Replaces the values of `path` by the position below the root; following it from the root gives this
    /// position again.
    void SetMemberPath(KvMemberPath& path) const;

    /// The index text of an element: "[i][j][k]" with `separate` brackets, else "[i,j,k]", each index plus
    /// `base`; as many indices as are used, counting k first; empty when none is.
    static std::string _ArrayElemName(std::int32_t i, std::int32_t j, std::int32_t k, bool separate, std::int32_t base);

    // Messages and names
    /// The location of the position in messages: "kind <|name|>" for the root, then "." and a segment per level,
    /// an element named by its indices; a virtual level names what it stands on. Empty when the current entity
    /// is missing, removed or a placeholder.
    std::string MakeNotificationString() const;
    /// Report message `id` with the inserts that follow, located at the position, and answer whether the
    /// notification accepted it (significance -1, 0 or 1).
    template <class... Inserts> bool SemError(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbError, id, {JbInsert(inserts)...});
    }
    template <class... Inserts> bool SemWarning(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbWarning, id, {JbInsert(inserts)...});
    }
    template <class... Inserts> bool SemInfo(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbInformation, id, {JbInsert(inserts)...});
    }
    /// The C access path of the position: root.member[2][1].
    std::string GetCPathName() const { return _GetCPathName(Size() - 1, true); }
    /// The same path as an identifier: root_member_2_1.
    std::string GetULPathName() const { return _GetULPathName(Size() - 1); }
    /// The representation path of the position, as check messages show it.
    std::string GetRepInstanceName() const { return _GetRepName(Size() - 1, true); }
    /// The name of the position in messages: the type word of the current entity, a blank and the path.
    std::string GetRepName() const;
    /// The position as people see it, from a format: the display name of the current entity (inherited from the
    /// enclosing entities or the type chain), else the project's display format. The format's directives are
    /// "%" then an optional l or u (lower or upper case) or 1 (indices from 1), then one letter: n the name, p
    /// the C path of the owner's parent, P its display path, . a dot below the root, i and j the indices as
    /// [i,j] or [i][j], I and J the same as the representation path shows them, x, y, z one index, X, Y, Z one
    /// index as the representation path shows it, % a percent sign; any other letter stands for itself. Without
    /// a display name and with project settings that have no format: the C path when `always`, else empty.
    std::string GetDisplayPathName(bool always) const;

    // Semantic values of the position
    /// These ask the deepest level that exists as an entity, whatever virtual levels stand above it; false on a
    /// navigator without levels.
    bool GetSemModifier(JbSymbol& modifier, KvIMode* mode = nullptr) const;
    bool GetSemIsStatic(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemMemoryRegion(KvMemRegion& region, KvIMode* mode = nullptr) const;
    bool GetSemDefFile(KvCFile& file, KvIMode* mode = nullptr) const;
    bool GetSemDeclFile(KvCFile& file, KvIMode* mode = nullptr) const;
    /// Always false, and `lists` and `mode` stay as they were: editor lists hold entities, and a position has
    /// none of its own; ask the entity itself.
    bool GetSemEditorList(KvEditorListArray& lists, KvIMode* mode = nullptr) const;
    /// The number of dimensions at the current position and their sizes (-1 where absent). An array element
    /// has none: it answers 0, with a string length in `d1` where its array is one of strings, and `mode` then
    /// says read-only and not valid.
    std::int32_t GetSemIntArraySize(std::int32_t& d1, std::int32_t& d2, std::int32_t& d3,
                                    KvIMode* mode = nullptr) const {
        return _GetSemIntArraySize(d1, d2, d3, mode, Size() - 1);
    }
    std::int32_t _GetSemIntArraySize(std::int32_t& d1, std::int32_t& d2, std::int32_t& d3, KvIMode* mode,
                                     std::uint32_t level) const;
    /// The number of dimensions of the current entity, as KvBase::GetSemIntArraySize counts them; 0 on an array
    /// element.
    std::int32_t GetSemIntArraySize() const;

    // Semantic values that depend on the position
    /// The name of the position's own part: the entity's name, or for an element the array's name and the index
    /// text. `mode` says valid, and read-only for a member or element, or where the entity may not be changed.
    bool GetSemInstanceName(std::string& name, KvIMode* mode = nullptr) const;
    /// The number of axes of a map at the position (along its type chain); 0 for anything else.
    std::uint32_t GetSemNumberOfAxes() const;
    /// The axis of slot `slot` of the map at the position. A slot that names a member of a struct type is
    /// taken as that member of the instance that holds the map, and an element of a map array leads to the
    /// element of the same indices of an axis array. `untunable` and `maxGradient` are written where the slot
    /// holds them. With `ok`, the reference is checked (2049 to 2053, 2180 to 2183, named by `what`) and its
    /// verdict written there. False for anything but a map, a slot beyond the axes, or a reference that cannot
    /// be re-rooted.
    bool GetSemAxis(KvNavigator& axis, std::uint32_t slot, bool& untunable, double& maxGradient,
                    KvIMode* mode = nullptr, bool* ok = nullptr, const std::string* what = nullptr) const;
    bool GetSemAxis(KvNavigator& axis, std::uint32_t slot) const;
    /// The measurement behind the axis at the position, re-rooted as GetSemAxis does; false for anything but an
    /// axis with an `online`.
    bool GetSemOnline(KvNavigator& online, KvIMode* mode = nullptr, bool* ok = nullptr,
                      const std::string* what = nullptr) const;
    /// Whether the member at the position contains itself (2130) or is contained by a level above it (2131);
    /// true, or the answer to the message. A member reached through a pointer is contained by nothing.
    bool CheckStructCycle(const std::string& unused = std::string()) const;
    /// The struct, union or enum tag that the current entity holds in place, not through a pointer; false when
    /// it holds none.
    bool _GetContainedTag(KvBase& tag) const;
    /// Whether CheckStructCycle would report the position, without reporting it; `direct` says 2130 rather
    /// than 2131.
    bool _FindStructCycle(bool& direct) const;
    // The deepest real level's own value, else its enclosing entities' (indirect); without one, the current
    // entity's semantic value (on a virtual level: the member definition's).
    bool GetSemCalFunction(KvCalFunction& function, KvIMode* mode = nullptr) const;
    bool GetSemCalFunctionLocal(KvCalFunction& function, KvIMode* mode = nullptr) const;
    bool GetSemCalComponent(KvCalComponent& component, KvIMode* mode = nullptr) const;
    bool GetSemCalGroup(KvCalGroup& group, std::uint32_t pos, KvIMode* mode = nullptr) const;
    bool GetSemVarCriterion(KvVarCriterion& criterion, std::uint32_t pos, KvIMode* mode = nullptr) const;
    /// The deepest real level's number of groups (criteria) from its enclosing entities, else the current
    /// entity's.
    std::uint32_t GetSemCalGroupSize(KvIMode* mode = nullptr) const;
    std::uint32_t GetSemVarCriterionSize(KvIMode* mode = nullptr) const;

    // Addresses
    /// The address in the ECU's memory of the current position, with its bit offset within the byte: the root's
    /// address, then the offsets of each member and array element down to the position. False, the outputs
    /// untouched, on a navigator without levels, for a root, struct or tag member without byte offset, a root at
    /// 0, and an array element that has neither byte nor bit size; nothing is reported.
    bool CalculateAddress(std::uint32_t& address, std::int32_t& bitOffset) const;

private:
    // The levels, the first few held in place so that a navigator on a top-level instance needs no allocation.
    class Stack {
    public:
        std::uint32_t Size() const { return size_; }
        /// A level beyond the last raises JbNullPointerException, as an empty handle does.
        Level& operator[](std::uint32_t i) {
            if (i >= size_)
                JbRefCountPtrBase::PtrIsNull();
            return i < inPlace ? first_[i] : more_[i - inPlace];
        }
        const Level& operator[](std::uint32_t i) const { return const_cast<Stack&>(*this)[i]; }
        void Push(Level level);
        void Pop();
        void Clear();

    private:
        static constexpr std::uint32_t inPlace = 4;
        std::array<Level, inPlace> first_{};
        std::vector<Level> more_;
        std::uint32_t size_ = 0;
    };

    const Level& Last() const { return levels_[Size() - 1]; }
    bool AllReal() const { return realLevels_ == Size(); }
    void PushReal(const Level& level);
    void _CheckParentForRoot(const KvBase& base);
    /// Reports what does not fit the current array and moves to the element only when all is `sound`.
    bool ApplyIndices(const std::int32_t (&indices)[3], std::uint32_t count, bool add, bool* ok,
                      const std::string& what, bool sound);
    bool StepToMember(const KvBase& member, bool add, bool* ok, const std::string& what);
    bool Removable(const JbEntity& member) const;
    /// The step of ReduceCompoundTree below `entity`: true when, its members reduced, it holds nothing.
    bool _ReduceTree(const KvBase& entity);
    /// Reduces the members that `owner` lists and contains, removing those that hold nothing.
    void ReduceMembers(const KvBase& owner);
    /// The entity {kind, name} for level `level` below `owner`: listed in `list`, else nested, else new, and
    /// then listed and linked to `definition`. Empty when its creation was refused.
    KvBase Materialised(KvBase& owner, JbSymbol list, JbSymbol kind, JbSymbol name, const KvBase& definition,
                        bool commit);
    /// Re-roots the reference `nav` made from the position: see GetSemAxis.
    bool _FindRef(KvNavigator& nav, bool* ok, const std::string* what) const;
    /// Moves `nav` into the instance that holds the position when `nav` was made inside a struct type.
    bool IntoHoldingInstance(KvNavigator& target, bool* ok, const std::string& what) const;
    /// Carries the indices of the position's element over to the array that `target` stands on.
    bool AlignArrays(KvNavigator& target, const KvNavigator& nav, bool* ok, const std::string& what) const;
    /// `target` moved along a path value's member path, and re-rooted.
    bool Reroot(KvNavigator& target, const KvMemberPath& path, bool* ok, const std::string* what) const;
    void Assert(int line, const std::string& text) const;
    bool Report(int significance, std::uint32_t id, std::initializer_list<JbInsert> inserts) const;
    std::string _GetCPathName(std::uint32_t level, bool separate) const;
    std::string _GetULPathName(std::uint32_t level) const;
    std::string _GetRepName(std::uint32_t level, bool separate) const;
    void _GetIndexString(std::string& out, std::uint32_t level, std::int32_t which, bool separate) const;
    /// The name of the enumerator of value `value` in the enum that lists `enumerator`: its display name, else
    /// its instance name. False, `out` unchanged, when there is no such enum or no enumerator of that value.
    bool _GetEnumName(std::string& out, const KvCEnumerator& enumerator, std::uint32_t value) const;
    std::string _GetDisplayPathName(std::uint32_t level) const;
    /// The text of one directive of a display format at `level`, whose owner (the member) is at `owner`.
    std::string Directive(char directive, std::uint32_t level, std::uint32_t owner, bool fromOne) const;
    /// The entity of the deepest real level; empty when there is none.
    KvBase DeepestReal() const { return realLevels_ > 0 ? levels_[realLevels_ - 1].entity : KvBase(); }

    Stack levels_;
    std::uint32_t realLevels_ = 0;
};
