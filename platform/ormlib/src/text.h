#pragma once
// Reading and writing the unit-file text of entities.
//
//     parameter Speed {                      an entity: its kind and name
//         description = [                    an attribute holding embedded entities: one value a line
//             mlString {
//                 value = "engine speed"
//             }
//         ]
//         maxDelta = 10                      an attribute: all its values on one line
//         limits = 0, 8000.5
//         elemType = &numberType:UWORD       a reference, by the path of its target
//         comments =                         an attribute without values
//         @template = &parameter:Base        the template
//         cBase member {}                    a child entity
//     }
//     in &cBase:S {                          children of an entity that another unit defines; these
//         cBase x {}                         blocks come last, in the order of their paths
//     }

#include "internal.h"
#include "lexer.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ormlib {
std::uint64_t HashBytes(std::string_view bytes);
void AppendReal(std::string& out, double value);
bool ParseReal(std::string_view word, double& value);
bool ParseInteger(std::string_view word, std::int32_t& value);
/// The comment lines that open a file (after a byte-order mark), each ended by a line feed alone; empty when the
/// first line is no comment.
std::string LeadingComment(std::string_view text);
} // namespace ormlib

struct JbWriterCache;

/// Writes units and entities.
class JbTextWriter {
public:
    /// The texts of units, one after another: one walk of the database finds what each unit holds, and each text
    /// is then written on its own, so that one buffer serves them all.
    class Units {
    public:
        /// The units of `wanted`, as the database stands now; it must not change while their texts are written.
        Units(const JbEntityManager& manager, const std::vector<const JbUnit*>& wanted);
        ~Units();
        Units(const Units&) = delete;
        Units& operator=(const Units&) = delete;
        /// Appends the text of `unit`, one of the wanted units, to `out`.
        void Append(const JbUnit* unit, std::string& out);

    private:
        struct Held {
            std::vector<const JbEntity*> topLevel; // in the order of the database
            // Entities inside entities of other units, with the path of their parent. They follow the unit's own
            // entities in the order of those paths, which does not depend on the order in which units were read.
            std::vector<std::pair<std::string, const JbEntity*>> inside;
        };
        void Find(const JbEntity& entity);
        void FindInside(const JbEntity& entity);
        std::unordered_map<const JbUnit*, Held> held_;
        std::unique_ptr<JbWriterCache> cache_;
    };
    /// One entity with its children, whatever their units.
    static void WriteEntity(std::string& out, const JbEntity& entity, std::uint32_t indent, bool withChildren = true);
    static void WriteAttribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent);
    static void AppendPath(std::string& out, const JbEntity& target);

private:
    /// Which children a block holds: all of them, those of the entity's own unit (the others are written with
    /// their units), or none.
    enum class Children { all, ofItsUnit, none };
    static void Block(const JbEntity& entity, std::string& out, std::uint32_t indent, Children children,
                      JbWriterCache& cache);
    static void Body(const JbEntity& entity, std::string& out, std::uint32_t indent, Children children,
                     JbWriterCache& cache);
    static void Attribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent, JbWriterCache& cache);
    static void Values(const JbAttribute& attribute, std::string& out, std::uint32_t indent, JbWriterCache& cache);
};

/// The targets of the paths read so far, by the bytes of the path as they stand in the file. Most references
/// of a project lead to a few shared entities; finding them this way skips interning and looking up every
/// segment. Valid while no entity is removed, which reading never does.
struct JbPathCache {
    JbEntity* Find(std::string_view path) const {
        std::uint32_t number = 0;
        return Find(path, number);
    }
    /// Find for a path that a line end follows. Most lines lead to a few paths, the last one of which is
    /// remembered by its first and last eight bytes and its size: found again, it needs no hash of its bytes.
    JbEntity* FindLine(std::string_view path);
    void Insert(std::string_view path, JbEntity* target);

private:
    struct Entry {
        JbEntity* target = nullptr;
        std::size_t offset = 0, size = 0; // of the path in `bytes`
    };
    static std::uint32_t Tag(std::string_view path);
    // The target of `path`, and in `number` the number that it is kept under (never 0).
    JbEntity* Find(std::string_view path, std::uint32_t& number) const;
    // Open addressing, power-of-two size. A probe reads the small tags first, 32 bits of each path's hash
    // (0: a free slot), and an entry only where they match. The entries lie in the order they were kept, so
    // that the number of one stays as the table grows.
    std::vector<std::uint32_t> tags_;
    std::vector<std::uint32_t> numbers_; // of the entry in each slot
    std::vector<Entry> entries_;
    std::string bytes_;
    // Room for the few thousand paths of a large project, so that few lines need the hash of their path.
    static constexpr unsigned recentBits = 12;
    std::uint32_t recent_[1u << recentBits] = {}; // numbers, or 0
};

/// Reads unit files into a database.
class JbTextReader {
public:
    /// `paths`, when given, is shared by the readers of one load; otherwise the reader keeps its own.
    JbTextReader(JbEntityManager& manager, JbUnit* unit, std::string fileName, JbPathCache* paths = nullptr);
    /// Reads the text. False after a fault, which was reported; `unfit` tells whether unknown content was
    /// accepted and skipped.
    bool Read(std::string_view text);
    bool Unfit() const { return unfit_; }

private:
    /// An item of a file that begins with `t`; `known` is the symbol of its kind, when LineStart knew it.
    void Item(ormlib::Token t, JbSymbol known);
    /// An entity's block after its kind; `kind` is the kind's symbol when the caller knows it already.
    void EntityBlock(JbEntity& parent, std::string_view kindText, std::uint32_t depth, JbSymbol kind = {});
    void Body(JbEntity& entity, std::uint32_t depth);
    void AttributeLine(JbEntity& entity, JbSymbol name, std::uint32_t depth);
    /// The values of a list, one a line, its '[' and the line end after it taken; `name` is the attribute's.
    void ListValues(JbAttribute& attribute, std::string_view name, std::uint32_t depth);
    /// What QuickLine took: nothing, a line (or more: a child's block, a list), or the '}' that closes the block.
    enum class Quick : std::uint8_t { none, line, close };
    /// A line of a block read in one pass over its bytes, where it has one of the common shapes of a well-formed
    /// line: the '}' that closes the block, an attribute with a known reference, numbers, a text without
    /// escapes, no value or the '[' of a list, or the kind and name of a child. No token is taken where it
    /// answers none (only the line end before the line and its indentation, as the token reader would skip
    /// them): the line is then read token by token, which reports whatever is wrong with it. `seenBits` and the
    /// names on `seen_` from `seenBase` on are the block's, as in Body.
    Quick QuickLine(JbEntity& entity, std::uint32_t depth, std::uint64_t& seenBits, std::size_t seenBase);
    /// A line of a list read as QuickLine reads one of a block, where it is the ']' that closes the list or opens
    /// an embedded entity whose kind began a line before. The line end after the entity's block is left.
    Quick QuickListLine(JbAttribute& attribute, std::uint32_t depth);
    /// The numbers of an attribute of `kind` from `at` to the line end, separated by ", ", converted onto
    /// `numbers_`; answers the line end, or null where the line holds anything else.
    const char* QuickNumbers(const char* at, JbValueKind kind);
    /// The attribute line of QuickLine after its name, from its '='.
    bool QuickAttribute(JbEntity& entity, JbSymbol name, const char* equals, std::uint32_t depth,
                        std::uint64_t& seenBits, std::size_t seenBase);
    /// A value that begins with `token`; `kind` is the symbol of the word when the caller knows it already.
    void Value(JbAttribute& attribute, ormlib::Token token, std::uint32_t depth, JbSymbol kind = {});
    /// An embedded entity of the kind `kindText` (whose symbol is `kind` where known), its '{' taken.
    void Embedded(JbAttribute& attribute, std::string_view kindText, std::uint32_t depth, JbSymbol kind);
    JbEntity* Path();
    /// Skips a balanced block after its opening words, or the rest of a line; `depth` blocks are open already.
    void SkipBlock(std::uint32_t depth = 0);
    void SkipLine();
    void Unknown(std::uint32_t id, const std::string& what);
    /// Links the references read so far into their targets' lists, in the order they were read: before anyone
    /// may walk those lists or change the database.
    void LinkReadReferences();
    /// Takes `token`, or fails naming `what` was expected. One-byte tokens, the common case, are taken inline.
    void Expect(ormlib::Token token, const char* what) {
        if (!lexer_->Skip(token))
            ExpectScanned(token, what);
    }
    void ExpectScanned(ormlib::Token token, const char* what);
    std::string Where() const;
    /// The symbol of a kind or attribute name. Those few words recur on every line, so the reader keeps
    /// the symbols of the words it met last, by their first bytes.
    JbSymbol SchemaWord(std::string_view word);
    /// The first token of a line of a file or a block. Most lines begin with a kind or attribute name that began a line
    /// before: such a name is told by the first eight bytes of the line and then compared, without scanning or
    /// looking it up; `known` is its symbol then, and null otherwise.
    ormlib::Token LineStart(JbSymbol& known);
    /// The symbol of a kind or attribute name that began a line before and begins the line at `line` too, told
    /// by the line's first eight bytes, where at least `after` bytes follow it in the input; null otherwise.
    JbSymbol KnownWord(const char* line, std::size_t after) const {
        if (inputEnd_ - line < static_cast<std::ptrdiff_t>(sizeof(std::uint64_t)))
            return {};
        const JbSymbol candidate = lineWords_[LineSlot(line)];
        const std::string_view text = candidate.Text();
        if (text.empty() || static_cast<std::size_t>(inputEnd_ - line) < text.size() + after ||
            !ormlib::SameBytes(text.data(), line, text.size()))
            return {};
        return candidate;
    }
    /// Keeps `symbol`, the symbol of `word` (a word that begins a line), for LineStart.
    JbSymbol Remember(std::string_view word, JbSymbol symbol);
    // The slot of lineWords_ of a line, by its first eight bytes.
    static std::size_t LineSlot(const char* lineStart) {
        std::uint64_t head;
        std::memcpy(&head, lineStart, sizeof head);
        return static_cast<std::size_t>((head * 0x9e3779b97f4a7c15ull) >> (64 - wordSlotBits));
    }

    JbEntityManager& manager_;
    JbUnit* unit_;
    std::string fileName_;
    ormlib::Lexer* lexer_ = nullptr;
    bool unfit_ = false;
    std::vector<JbSymbol> seen_;            // the attributes of the blocks being read, innermost last
    std::vector<JbAttribute*> made_;        // and those made for them, not yet handed to their entities
    std::vector<JbValue> numbers_;          // the numbers of the line that QuickAttribute reads
    std::vector<JbRefLink*> unlinked_;      // references read, not yet in their targets' lists
    std::unique_ptr<JbPathCache> ownPaths_; // made where no cache is given
    JbPathCache* paths_;
    const JbSymbol templateWord_; // the name of the attribute line that gives the template
    const char* input_ = nullptr; // the text being read
    const char* inputEnd_ = nullptr;
    static constexpr unsigned wordSlotBits = 8;
    JbSymbol words_[1u << wordSlotBits] = {};
    JbSymbol lineWords_[1u << wordSlotBits] = {};
};
