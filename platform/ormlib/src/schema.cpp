/*
 * Reads the text of a schema into a tree of kinds with their attributes and answers questions
 * about descent. Load parses the items in file order and keeps parents and accepted kinds as
 * names, so a kind may be used before it is defined. Link then resolves those names, numbers the
 * kinds depth first and has NumberWords build the index by word number, after which each kind
 * receives its row of inherited and own attributes. Queries rest on that numbering: a kind and its
 * descendants are one contiguous range of preorder_. Faults travel as a thrown TextError, which
 * Load turns into a message.
 */
#include "ormlib/schema.h"

#include "lexer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <unordered_map>

using ormlib::Lexer;
using ormlib::Quoted;
using ormlib::TextError;
using ormlib::Token;

// True when `kind` is, or descends from, one of the accepted kinds. Null gives false, and so does
// an attribute that accepts no kinds, since the loop then has nothing to match.
bool JbMetaAttribute::IsKindOf(const JbMetaEntity* kind) const {
    if (!kind)
        return false;
    for (const JbMetaEntity* accepted : kinds_)
        if (kind->IsKindOf(accepted))
            return true;
    return false;
}

// A name that the schema does not know gives a null kind, which the overload above answers with
// false.
bool JbMetaAttribute::IsKindOf(JbSymbol kind) const {
    return owner_ && owner_->schema_ ? IsKindOf(owner_->schema_->Find(kind)) : false;
}

// The range starts with the kind itself, not with its first child.
JbMetaEntity::DescendantIterator JbMetaEntity::DescendantBegin() const {
    return schema_->preorder_.begin() + preorder_;
}

// Starts partway through this kind's range, at `start`, and still ends at this kind's
// DescendantEnd. A null or unrelated `start` yields the end iterator, hence an empty walk rather
// than one through foreign kinds.
JbMetaEntity::DescendantIterator JbMetaEntity::DescendantBegin(const JbMetaEntity* start) const {
    if (!start || !start->IsKindOf(this))
        return DescendantEnd();
    return schema_->preorder_.begin() + start->preorder_;
}

JbMetaEntity::DescendantIterator JbMetaEntity::DescendantEnd() const {
    // Only root_ is numbered past the last kind. With 5 kinds it has preorder_ 5 and subtreeEnd_
    // 6, and begin() + 6 would lie beyond the vector; its range is empty instead.
    if (preorder_ >= schema_->preorder_.size())
        return schema_->preorder_.end();
    return schema_->preorder_.begin() + subtreeEnd_;
}

JbMetaEntityManager::JbMetaEntityManager() { Clear(); }
JbMetaEntityManager::~JbMetaEntityManager() = default;

// Destroys the kinds and, through them, their attributes, so pointers to either that were obtained
// earlier dangle afterwards.
void JbMetaEntityManager::Clear() {
    kinds_.clear();
    byName_.Clear();
    byWord_.clear();
    preorder_.clear();
    enumerators_.clear();
    for (auto& v : version_)
        v = 0;
    root_ = std::make_unique<JbMetaEntity>();
    // Load rejects kind names that begin with '@', so no kind of a file can clash with this one.
    root_->name_ = JbSymbol::Intern("@root");
    // The root and each loaded kind keep the manager's address, so the manager has to stay where
    // it is while they are in use.
    root_->schema_ = this;
}

// All four numbers are 0 before a load and after a failed one.
void JbMetaEntityManager::Version(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& release,
                                  std::uint32_t& build) const {
    major = version_[0];
    minor = version_[1];
    release = version_[2];
    build = version_[3];
}

namespace {

// The largest number of ancestors a kind may have: 64 pass, a 65th makes Link fail.
constexpr std::uint32_t maxKindDepth = 64;

// The whole word must be digits that fit 32 bits. from_chars takes no sign or leading space and
// reports overflow and empty input, while the pointer test catches trailing characters, as in
// "12x".
std::uint32_t ParseUnsigned(Lexer& lexer, std::string_view word, const char* what) {
    std::uint32_t value = 0;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size())
        lexer.Fail(std::string("expected ") + what + ", found " + Quoted(word));
    return value;
}

std::string_view ExpectWord(Lexer& lexer, const char* what) {
    if (lexer.Next() != Token::word)
        lexer.Fail(std::string("expected ") + what + ", found " + Lexer::Describe(lexer.Peek()));
    return lexer.Value();
}

// Takes a text token as well as a word, unlike ExpectWord, so names are not limited to what the
// lexer reads as a word.
std::string_view ExpectName(Lexer& lexer, const char* what) {
    Token t = lexer.Next();
    if (t != Token::word && t != Token::text)
        lexer.Fail(std::string("expected ") + what);
    return lexer.Value();
}

// The end of the input counts as a line end, so the last line needs no line feed.
void ExpectLineEnd(Lexer& lexer) {
    Token t = lexer.Next();
    if (t != Token::newline && t != Token::end)
        lexer.Fail("expected the end of the line");
}

JbValueKind ParseValueKind(Lexer& lexer, std::string_view word) {
    if (word == "integer")
        return jbInteger;
    if (word == "real")
        return jbReal;
    if (word == "text")
        return jbText;
    if (word == "ref")
        return jbReference;
    // Fail throws, so control never runs off the end of this function without a value.
    lexer.Fail("unknown value kind " + Quoted(word) + " (integer, real, text or ref)");
}

// Splits at the first "..": "0..1" gives 0 and 1, "1..*" gives 1 and unbounded. Both sides are
// required, because an empty one fails in ParseUnsigned.
void ParseCount(Lexer& lexer, std::string_view word, std::int32_t& min, std::int32_t& max) {
    auto dots = word.find("..");
    if (dots == std::string_view::npos)
        lexer.Fail("expected a count such as 0..1 or 1..*");
    // A count beyond the signed range would wrap, and a maximum could then read as "unbounded".
    auto count = [&](std::string_view text, const char* what) {
        std::uint32_t value = ParseUnsigned(lexer, text, what);
        if (value > static_cast<std::uint32_t>(INT32_MAX))
            lexer.Fail(std::string(what) + " beyond " + std::to_string(INT32_MAX));
        return static_cast<std::int32_t>(value);
    };
    min = count(word.substr(0, dots), "a minimum count");
    std::string_view upper = word.substr(dots + 2);
    max = upper == "*" ? JbMetaAttribute::unbounded : count(upper, "a maximum count");
    // The unbounded marker is not a quantity, so it is kept out of the comparison with the
    // minimum.
    if (max != JbMetaAttribute::unbounded && max < min)
        lexer.Fail("the count's minimum exceeds its maximum");
}

} // namespace

// Replaces whatever the manager held, even when the new text turns out to be faulty. On failure
// `error` receives "file:line:column: message" and the schema is left empty; on success `error` is
// not touched.
bool JbMetaEntityManager::Load(std::string_view text, const std::string& fileName, std::string& error) {
    Clear();
    Lexer lexer(text);
    std::vector<std::uint32_t> attributeLines;
    std::vector<TextError> enumeratorPlaces; // where each list of enumerators names its kind
    try {
        bool haveVersion = false;
        for (;;) {
            Token t = lexer.PeekPastNewlines();
            if (t == Token::end)
                break;
            std::string_view keyword = ExpectWord(lexer, "'version', 'kind' or 'enumerators'");
            if (keyword == "version") {
                if (haveVersion)
                    lexer.Fail("the version is given twice");
                std::string_view v = ExpectWord(lexer, "a version such as 4.1.0.0");
                std::size_t part = 0, start = 0;
                // The pass with i equal to the size treats the end of the word like a final dot,
                // so the last number is stored too. "4.1" fills two parts and leaves the others at
                // the 0 set by Clear; "4..1" fails on its empty part.
                for (std::size_t i = 0; i <= v.size(); ++i) {
                    if (i == v.size() || v[i] == '.') {
                        if (part >= 4)
                            lexer.Fail("a version has four numbers");
                        version_[part++] = ParseUnsigned(lexer, v.substr(start, i - start), "a version number");
                        start = i + 1;
                    }
                }
                haveVersion = true;
                ExpectLineEnd(lexer);
            } else if (keyword == "kind") {
                auto kind = std::make_unique<JbMetaEntity>();
                kind->schema_ = this;
                // Kept for Link, which finds its faults after the text has been read and can no
                // longer ask the lexer for a position.
                kind->line_ = lexer.Line();
                kind->name_ = JbSymbol::Intern(ExpectName(lexer, "a kind name"));
                // Emptiness is tested first because an empty view has no character 0 to read.
                if (kind->name_.Text().empty() || kind->name_.Text()[0] == '@')
                    lexer.Fail("a kind name must not be empty or begin with '@'");
                if (byName_.Contains(kind->name_))
                    lexer.Fail("the kind " + Quoted(kind->name_.Str()) + " is defined twice");
                if (lexer.Peek() == Token::colon) {
                    lexer.Next();
                    // Only the name is stored; the parent may be defined further down, so Link
                    // looks it up.
                    kind->parentName_ = JbSymbol::Intern(ExpectName(lexer, "the parent kind"));
                }
                while (lexer.Peek() == Token::word) {
                    lexer.Next();
                    if (lexer.Value() != "tunable")
                        lexer.Fail("unknown kind flag " + Quoted(lexer.Value()));
                    kind->flags_ |= JbMetaEntity::tunable;
                }
                if (lexer.Next() != Token::open)
                    lexer.Fail("expected '{' after the kind");
                for (;;) {
                    Token a = lexer.PeekPastNewlines();
                    if (a == Token::close) {
                        lexer.Next();
                        break;
                    }
                    if (a == Token::end)
                        lexer.Fail("the kind " + Quoted(kind->name_.Str()) + " is not closed");
                    auto attribute = std::make_unique<JbMetaAttribute>();
                    attribute->name_ = JbSymbol::Intern(ExpectName(lexer, "an attribute name"));
                    // The kind lives on the heap, so this pointer stays valid when its unique_ptr
                    // moves into kinds_ and when that vector grows.
                    attribute->owner_ = kind.get();
                    attributeLines.push_back(lexer.Line());
                    attribute->valueKind_ = ParseValueKind(lexer, ExpectWord(lexer, "a value kind"));
                    ParseCount(lexer, ExpectWord(lexer, "a count"), attribute->min_, attribute->max_);
                    // Flags and the list after "->" may come in either order. The list ends before
                    // the word "tunable", so "-> A B tunable" accepts A and B and sets the flag; a
                    // kind of that name cannot be listed.
                    while (lexer.Peek() == Token::word) {
                        lexer.Next();
                        std::string_view w = lexer.Value();
                        if (w == "tunable") {
                            attribute->flags_ |= JbMetaAttribute::tunable;
                        } else if (w == "->") {
                            if (attribute->valueKind_ != jbReference)
                                lexer.Fail("only a reference names the kinds it accepts");
                            while (lexer.Peek() == Token::word && lexer.Value() != "tunable") {
                                lexer.Next();
                                if (lexer.Value() == "tunable") {
                                    attribute->flags_ |= JbMetaAttribute::tunable;
                                    break;
                                }
                                attribute->kindNames_.push_back(JbSymbol::Intern(lexer.Value()));
                            }
                        } else {
                            lexer.Fail("unknown attribute flag " + Quoted(w));
                        }
                    }
                    // Can be decided only after all words of the line are read, since "->" may
                    // follow a flag.
                    if (attribute->valueKind_ == jbReference && attribute->kindNames_.empty())
                        lexer.Fail("a reference attribute names the kinds it accepts after '->'");
                    // A '}' may close the kind on the line of its last attribute; it is left for
                    // the loop to take.
                    if (lexer.Peek() != Token::close)
                        ExpectLineEnd(lexer);
                    kind->own_.push_back(std::move(attribute));
                }
                // The kind is registered only once it is complete, and before the move below
                // empties `kind`.
                byName_[kind->name_] = kind.get();
                kinds_.push_back(std::move(kind));
            } else if (keyword == "enumerators") {
                JbSymbol kind = JbSymbol::Intern(ExpectName(lexer, "an enumeration kind"));
                // Runs parallel to enumerators_: entry i is the place of list i. The message stays
                // empty until the check after Link needs it.
                enumeratorPlaces.push_back({lexer.Line(), lexer.Column(), {}});
                for (const auto& listed : enumerators_)
                    if (listed.first == kind)
                        lexer.Fail("the enumerators of " + Quoted(kind.Str()) + " are listed twice");
                if (lexer.Next() != Token::open)
                    lexer.Fail("expected '{' after the enumeration kind");
                std::vector<std::string> names;
                for (;;) {
                    Token e = lexer.PeekPastNewlines();
                    if (e == Token::close) {
                        lexer.Next();
                        break;
                    }
                    // Also ends an unclosed list, because the end of the input is neither a word
                    // nor a text.
                    std::string name(ExpectName(lexer, "an enumerator name"));
                    if (std::find(names.begin(), names.end(), name) != names.end())
                        lexer.Fail("the enumerator " + Quoted(name) + " is listed twice");
                    names.push_back(std::move(name));
                }
                enumerators_.emplace_back(kind, std::move(names));
            } else {
                lexer.Fail("unknown keyword " + Quoted(keyword));
            }
        }
        // Something absent has no place in the text, so the fault is reported at the very start of
        // the file.
        if (!haveVersion)
            throw TextError{1, 1, "the schema has no version"};
        if (kinds_.empty())
            throw TextError{1, 1, "the schema has no kind"};
        // Has to precede the check of the enumerators: their lists may stand before the kinds they
        // name, and Find needs the index by word number that Link builds.
        Link();
        for (std::size_t i = 0; i < enumerators_.size(); ++i)
            if (!Find(enumerators_[i].first)) {
                TextError unknown = enumeratorPlaces[i];
                unknown.message = "enumerators are listed for the unknown kind " + Quoted(enumerators_[i].first.Str());
                throw unknown;
            }
        byName_.Clear(); // the kinds are found by their word numbers from now on
    } catch (const TextError& e) {
        error = fileName + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message;
        // Drops the half-built kinds, whose parents, ranges and rows may not be set yet.
        Clear();
        return false;
    }
    return true;
}

// The steps depend on one another: parents, then the depth check, then the numbering, then the
// word numbers, then the attribute rows. A fault leaves the schema partly linked, and Load clears
// it.
void JbMetaEntityManager::Link() {
    auto fail = [](const JbMetaEntity& kind, const std::string& message) { throw TextError{kind.line_, 1, message}; };
    // Children are gathered in the order of the file, which becomes the order of siblings in
    // preorder_.
    std::unordered_map<const JbMetaEntity*, std::vector<JbMetaEntity*>> children;
    std::vector<JbMetaEntity*> roots;
    for (auto& kind : kinds_) {
        if (kind->parentName_.IsNull()) {
            roots.push_back(kind.get());
            continue;
        }
        JbMetaEntity* const* parent = byName_.Find(kind->parentName_);
        if (!parent)
            fail(*kind, "the parent kind " + Quoted(kind->parentName_.Str()) + " of " + Quoted(kind->name_.Str()) +
                            " is not defined");
        kind->parent_ = *parent;
        children[*parent].push_back(kind.get());
    }
    // Kinds are numbered depth first, and each copies its ancestors' attributes: a chain of parents is bounded
    // before either, so that no schema can exhaust the stack or the memory.
    const JbMetaEntity* tooDeep = nullptr;
    // A kind that merely leads into a cycle never meets itself and stops at the depth limit. With
    // A and B deriving from each other and C from A, C is only noted as too deep, and the loop
    // goes on to report A as deriving from itself, the real cause.
    for (auto& kind : kinds_) {
        std::uint32_t steps = 0;
        for (const JbMetaEntity* p = kind->parent_; p; p = p->parent_) {
            if (p == kind.get())
                fail(*kind, "the kind " + Quoted(kind->name_.Str()) + " derives from itself");
            if (++steps > maxKindDepth) {
                tooDeep = tooDeep ? tooDeep : kind.get();
                break;
            }
        }
    }
    if (tooDeep)
        fail(*tooDeep, "the kind " + Quoted(tooDeep->name_.Str()) + " derives through more than " +
                           std::to_string(maxKindDepth) + " kinds");
    // Gives each kind the half-open range from preorder_ to subtreeEnd_. For A with children B and
    // D, and C below B, the order is A B C D with ranges 0-4, 1-3, 2-3 and 3-4.
    std::function<void(JbMetaEntity*)> number = [&](JbMetaEntity* kind) {
        kind->preorder_ = static_cast<std::uint32_t>(preorder_.size());
        preorder_.push_back(kind);
        // For a kind without children this inserts an empty list. Insertion into an unordered_map
        // leaves references to its elements valid, so the lists being walked further up the
        // recursion are not disturbed.
        for (JbMetaEntity* child : children[kind])
            number(child);
        kind->subtreeEnd_ = static_cast<std::uint32_t>(preorder_.size());
    };
    for (JbMetaEntity* root : roots)
        number(root);
    // The root takes the number after the last kind without being stored in preorder_, so it lies
    // in no kind's range.
    root_->preorder_ = static_cast<std::uint32_t>(preorder_.size());
    root_->subtreeEnd_ = root_->preorder_ + 1;
    // Needs preorder_ filled, and must come before the rows below, which are sized by byWord_ and
    // indexed by word number.
    NumberWords();
    // Depth-first order puts a parent before its children, so its attributes and row are complete
    // when a child copies them.
    for (const JbMetaEntity* constKind : preorder_) {
        // The kinds are owned as non-const objects by kinds_; only the pointers in preorder_ are
        // const.
        auto* kind = const_cast<JbMetaEntity*>(constKind);
        if (kind->parent_) {
            kind->attributes_ = kind->parent_->attributes_;
            kind->byWord_ = kind->parent_->byWord_;
        } else {
            kind->byWord_.assign(byWord_.size(), nullptr);
        }
        for (auto& attribute : kind->own_) {
            // The row already holds the inherited attributes, so repeating a name from an ancestor
            // fails just like repeating one within the kind.
            const JbMetaAttribute*& inRow = kind->byWord_[attribute->name_.Word()];
            if (inRow)
                fail(*kind, "the attribute " + Quoted(attribute->name_.Str()) + " of " + Quoted(kind->name_.Str()) +
                                " is defined twice");
            for (JbSymbol accepted : attribute->kindNames_) {
                const JbMetaEntity* target = Find(accepted);
                if (!target)
                    fail(*kind, "the attribute " + Quoted(attribute->name_.Str()) + " accepts the unknown kind '" +
                                    accepted.Str() + "'");
                attribute->kinds_.push_back(target);
            }
            // The slot is the index in attributes_, with inherited ones first: below a parent with
            // 2 attributes, a kind's first own one gets slot 2. An attribute therefore keeps its
            // slot in all descendants.
            attribute->slot_ = static_cast<std::uint32_t>(kind->attributes_.size());
            kind->attributes_.push_back(attribute.get());
            inRow = attribute.get();
        }
    }
}

void JbMetaEntityManager::NumberWords() {
    // Every name of a kind or an attribute gets its number once in the process, so that two schemas that share
    // a name find it by the same number. Rows reach to the last number given so far: the words of every schema
    // read in the process, a few hundred where each project has its own variant of one schema.
    JbSymbolSpace& space = JbSymbol::GlobalSpace();
    for (const JbMetaEntity* kind : preorder_) {
        // The names come from JbSymbol::Intern and so belong to the global space, the only one in
        // which NumberWord gives numbers. A name that has a number already keeps it.
        space.NumberWord(kind->name_);
        for (const auto& attribute : kind->own_)
            space.NumberWord(attribute->name_);
    }
    // Numbers start at 1, and 0 means a word without one, so entry 0 stays null, as do the entries
    // of words that name no kind here. A schema read later can give numbers beyond this row, so a
    // symbol's number may exceed its size.
    byWord_.assign(std::size_t{space.WordCount()} + 1, nullptr);
    for (const JbMetaEntity* kind : preorder_)
        byWord_[kind->name_.Word()] = kind;
}
