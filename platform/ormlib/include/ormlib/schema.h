#pragma once
// The schema: the tree of kinds, and the attributes of each kind with their value kinds and counts.

#include "ormlib/symbol.h"
#include "ormlib/symbolmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JbMetaEntity;

/// The value kinds of attributes.
enum JbValueKind : int { jbInteger = 0, jbReal = 1, jbText = 2, jbReference = 3 };

/// The schema description of one attribute of a kind.
class JbMetaAttribute {
public:
    /// Flag bit 0: stays writable in a tuning session.
    static constexpr std::uint32_t tunable = 1;
    /// The maximum of an attribute without an upper bound.
    static constexpr std::int32_t unbounded = -1;

    JbSymbol Name() const { return name_; }
    JbValueKind ValueKind() const { return valueKind_; }
    std::uint32_t Flags() const { return flags_; }
    std::int32_t MinCount() const { return min_; }
    /// The largest number of values, or `unbounded`.
    std::int32_t MaxCount() const { return max_; }
    /// The kind that declares the attribute.
    const JbMetaEntity* Owner() const { return owner_; }
    /// The position in the attribute list of its kind, which is the same in every kind derived from it.
    std::uint32_t Slot() const { return slot_; }
    /// The kinds a reference may point to or embed, in schema order (each accepts its derived kinds).
    const std::vector<const JbMetaEntity*>& Kinds() const { return kinds_; }
    /// Whether a reference to an entity of `kind` is accepted.
    bool IsKindOf(JbSymbol kind) const;
    bool IsKindOf(const JbMetaEntity* kind) const;

private:
    friend class JbMetaEntityManager;
    friend class JbMetaEntity;
    JbSymbol name_;
    JbValueKind valueKind_ = jbInteger;
    std::uint32_t flags_ = 0;
    std::int32_t min_ = 0, max_ = unbounded;
    std::uint32_t slot_ = 0;
    const JbMetaEntity* owner_ = nullptr;
    std::vector<JbSymbol> kindNames_;
    std::vector<const JbMetaEntity*> kinds_;
};

/// The schema description of one kind.
class JbMetaEntity {
public:
    /// Flag bit 0: entities of the kind stay writable in a tuning session.
    static constexpr std::uint32_t tunable = 1;

    JbSymbol Name() const { return name_; }
    const JbMetaEntity* Parent() const { return parent_; }
    std::uint32_t Flags() const { return flags_; }
    /// Whether this kind is `kind` or derives from it.
    bool IsKindOf(const JbMetaEntity* kind) const {
        return kind && preorder_ >= kind->preorder_ && preorder_ < kind->subtreeEnd_;
    }
    inline bool IsKindOf(JbSymbol kind) const;

    /// The attribute of this kind or of an ancestor; null when the kind has none of that name.
    inline const JbMetaAttribute* Attribute(JbSymbol name) const;
    bool HasAttribute(JbSymbol name) const { return Attribute(name) != nullptr; }
    /// Every attribute of the kind, the ancestors' first, in schema order.
    using AttributeIterator = std::vector<const JbMetaAttribute*>::const_iterator;
    AttributeIterator AttributeBegin() const { return attributes_.begin(); }
    AttributeIterator AttributeEnd() const { return attributes_.end(); }
    std::size_t AttributeCount() const { return attributes_.size(); }

    /// Descendants in schema order (this kind first, then its subtree depth first). DescendantBegin(T)
    /// starts at T, which must lie in the subtree.
    using DescendantIterator = std::vector<const JbMetaEntity*>::const_iterator;
    DescendantIterator DescendantBegin() const;
    DescendantIterator DescendantBegin(const JbMetaEntity* start) const;
    DescendantIterator DescendantEnd() const;

    /// The position in schema order; the kinds of a subtree occupy [Preorder(), SubtreeEnd()).
    std::uint32_t Preorder() const { return preorder_; }
    std::uint32_t SubtreeEnd() const { return subtreeEnd_; }

private:
    friend class JbMetaEntityManager;
    friend class JbMetaAttribute;
    JbSymbol name_;
    JbSymbol parentName_;
    const JbMetaEntity* parent_ = nullptr;
    const class JbMetaEntityManager* schema_ = nullptr;
    std::uint32_t flags_ = 0;
    std::uint32_t preorder_ = 0, subtreeEnd_ = 0;
    std::vector<std::unique_ptr<JbMetaAttribute>> own_;
    std::vector<const JbMetaAttribute*> attributes_;
    // By word number: the kind's attribute of that name, null when it has none.
    std::vector<const JbMetaAttribute*> byWord_;
    std::uint32_t line_ = 0;
};

/// A whole schema, read from its text.
class JbMetaEntityManager {
public:
    JbMetaEntityManager();
    ~JbMetaEntityManager();
    JbMetaEntityManager(const JbMetaEntityManager&) = delete;
    JbMetaEntityManager& operator=(const JbMetaEntityManager&) = delete;

    /// Reads a schema text. On a fault answers false and sets `error` to "file:line:column: reason";
    /// the schema is then empty.
    bool Load(std::string_view text, const std::string& fileName, std::string& error);
    bool IsLoaded() const { return !kinds_.empty(); }

    void Version(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& release, std::uint32_t& build) const;
    /// The kind of that name; null when the schema lacks it.
    const JbMetaEntity* Find(JbSymbol kind) const {
        const std::uint32_t word = kind.Word();
        return word < byWord_.size() ? byWord_[word] : nullptr;
    }
    /// The kind of the database root, which contains the top-level entities.
    const JbMetaEntity* RootKind() const { return root_.get(); }
    /// All kinds in schema order.
    const std::vector<const JbMetaEntity*>& Kinds() const { return preorder_; }

    /// The enumerator names listed for an enumeration kind, in order.
    const std::vector<std::pair<JbSymbol, std::vector<std::string>>>& Enumerators() const { return enumerators_; }

private:
    friend class JbMetaEntity;
    void Clear();
    void Link();
    void NumberWords();

    std::uint32_t version_[4] = {0, 0, 0, 0};
    std::vector<std::unique_ptr<JbMetaEntity>> kinds_;
    JbSymbolMap<JbMetaEntity*> byName_;       // while the text is read
    std::vector<const JbMetaEntity*> byWord_; // the kinds, by the word numbers of their names
    std::vector<const JbMetaEntity*> preorder_;
    std::unique_ptr<JbMetaEntity> root_;
    std::vector<std::pair<JbSymbol, std::vector<std::string>>> enumerators_;
};

inline bool JbMetaEntity::IsKindOf(JbSymbol kind) const { return schema_ && IsKindOf(schema_->Find(kind)); }

inline const JbMetaAttribute* JbMetaEntity::Attribute(JbSymbol name) const {
    // A name numbered after the schema was read is none of its words.
    const std::uint32_t word = name.Word();
    return word < byWord_.size() ? byWord_[word] : nullptr;
}
