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

/// Writes units, in one walk of the database for all of them.
class JbTextWriter {
public:
    /// Texts by unit, for the units of `wanted` (every unit when `all`).
    static std::unordered_map<const JbUnit*, std::string> WriteUnits(const JbEntityManager& manager,
                                                                     const std::vector<const JbUnit*>& wanted);
    /// One entity with its children, whatever their units.
    static void WriteEntity(std::string& out, const JbEntity& entity, std::uint32_t indent, bool withChildren = true);
    static void WriteAttribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent);
    static void AppendPath(std::string& out, const JbEntity& target);

private:
    struct Output {
        std::string text;
        // Children of entities that other units define, by the path of their parent. They follow the unit's
        // own entities in the order of those paths, which does not depend on the order in which units were read.
        std::map<std::string, std::string> foreign;
    };
    using Outputs = std::unordered_map<const JbUnit*, Output>;
    static void Visit(const JbEntity& entity, Outputs& outputs, JbWriterCache& cache);
    static void Block(const JbEntity& entity, std::string& out, std::uint32_t indent, Outputs* outputs,
                      JbWriterCache& cache, bool withChildren = true);
    static void Body(const JbEntity& entity, std::string& out, std::uint32_t indent, Outputs* outputs,
                     JbWriterCache& cache, bool withChildren);
    static void Attribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent, JbWriterCache& cache);
    static void Values(const JbAttribute& attribute, std::string& out, std::uint32_t indent, JbWriterCache& cache);
};

/// The targets of the paths read so far, by the bytes of the path as they stand in the file. Most references
/// of a project lead to a few shared entities; finding them this way skips interning and looking up every
/// segment. Valid while no entity is removed, which reading never does.
struct JbPathCache {
    JbEntity* Find(std::string_view path) const;
    void Insert(std::string_view path, JbEntity* target);

private:
    struct Entry {
        JbEntity* target = nullptr;
        std::size_t offset = 0, size = 0; // of the path in `bytes`
    };
    static std::uint32_t Tag(std::string_view path);
    // Open addressing, power-of-two size. A probe reads the small tags first, 32 bits of each path's hash
    // (0: a free slot), and an entry only where they match.
    std::vector<std::uint32_t> tags_;
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
    std::string bytes_;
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
    /// A value that begins with `token`; `kind` is the symbol of the word when the caller knows it already.
    void Value(JbAttribute& attribute, ormlib::Token token, std::uint32_t depth, JbSymbol kind = {});
    /// An embedded entity of the kind `kindText` (whose symbol is `kind` where known), its '{' taken.
    void Embedded(JbAttribute& attribute, std::string_view kindText, std::uint32_t depth, JbSymbol kind);
    JbEntity* Path();
    /// Skips a balanced block after its opening words, or the rest of a line; `depth` blocks are open already.
    void SkipBlock(std::uint32_t depth = 0);
    void SkipLine();
    void Unknown(std::uint32_t id, const std::string& what);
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
    /// Keeps `symbol`, the symbol of `word` (a word that begins a line), for LineStart.
    JbSymbol Remember(std::string_view word, JbSymbol symbol);
    std::size_t LineSlot(const char* lineStart) const;

    JbEntityManager& manager_;
    JbUnit* unit_;
    std::string fileName_;
    ormlib::Lexer* lexer_ = nullptr;
    bool unfit_ = false;
    std::vector<JbSymbol> seen_;     // the attributes of the blocks being read, innermost last
    std::vector<JbAttribute*> made_; // and those made for them, not yet handed to their entities
    JbPathCache ownPaths_;
    JbPathCache* paths_;
    const char* input_ = nullptr; // the text being read
    const char* inputEnd_ = nullptr;
    static constexpr unsigned wordSlotBits = 8;
    JbSymbol words_[1u << wordSlotBits] = {};
    JbSymbol lineWords_[1u << wordSlotBits] = {};
};
