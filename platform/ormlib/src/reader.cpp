#include "kestrin/notification.h"
#include "text.h"

#include <algorithm>
#include <cstring>

using namespace ormlib;

namespace {

// Messages of the reader (module jbOrmModule).
constexpr std::uint32_t msgFault = 1001;
constexpr std::uint32_t msgUnknownAttribute = 1100;
constexpr std::uint32_t msgUnknownKind = 2007;

// Raised to end the reading of a file once its fault has been reported.
struct Abandon {};

// Most reals of a project are short decimals, read here without the general parser: with at most 15 digits,
// the digits taken as an integer and the power of ten that divides them are both exact in a double, so the one
// division rounds correctly, as the general parser does. Every other text is left to ParseReal.
constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool ReadReal(std::string_view word, double& value) {
    const char* p = word.data();
    const char* end = p + word.size();
    bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    const char* point = nullptr;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
            ++count;
            decimals += point ? 1 : 0;
        } else if (*p == '.' && !point && count > 0) {
            point = p;
        } else {
            return ParseReal(word, value);
        }
    }
    if (count == 0 || count > 15 || (point && decimals == 0))
        return ParseReal(word, value);
    value = static_cast<double>(digits) / powersOfTen[decimals];
    if (negative)
        value = -value;
    return true;
}

// A number of an attribute of `kind` in the forms that ReadReal reads itself, or an integer of at most nine
// digits, converted as ReadReal or ParseInteger would convert it in the pass that finds where it ends: answers
// the byte after it, or null for a number of another form, another kind or no number, which the caller leaves
// to those.
const char* ReadShortNumber(const char* p, const char* end, JbValueKind kind, JbValue& value) {
    if (kind != jbInteger && kind != jbReal)
        return nullptr;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    auto digitsFrom = [end](const char*& q, std::uint64_t& digits) {
        const char* from = q;
        for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q)
            digits = digits * 10 + static_cast<unsigned>(*q - '0');
        return static_cast<std::size_t>(q - from);
    };
    std::uint64_t digits = 0;
    std::size_t count = digitsFrom(p, digits), decimals = 0;
    if (kind == jbReal && count > 0 && p < end && *p == '.') {
        decimals = digitsFrom(++p, digits);
        if (decimals == 0)
            return nullptr;
        count += decimals;
    }
    if (count == 0 || p == end || wordBytes.is[static_cast<unsigned char>(*p)])
        return nullptr;
    if (kind == jbInteger) {
        if (count > 9)
            return nullptr;
        const auto magnitude = static_cast<std::int32_t>(digits);
        value.integer_ = negative ? -magnitude : magnitude;
        value.type = JbValue::integer;
    } else {
        if (count > 15)
            return nullptr;
        value.real_ = static_cast<double>(digits) / powersOfTen[decimals];
        if (negative)
            value.real_ = -value.real_;
        value.type = JbValue::real;
    }
    return p;
}

// The bit of an attribute name among the 64 of a block: the names of the block are searched only where the bit
// of a name is set already.
std::uint64_t SeenBit(JbSymbol name) { return std::uint64_t{1} << ((name.Hash() * 0x9e3779b97f4a7c15ull) >> 58); }

} // namespace

std::string ormlib::LeadingComment(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    std::string comment;
    while (!text.empty() && text.front() == '#') {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Every carriage return goes, not only that of a line end: one kept would be taken for that of
        // the line by the next reading, and each rewrite would then change the file again.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        comment.append(line).push_back('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return comment;
}

std::uint32_t JbPathCache::Tag(std::string_view path) {
    auto tag = static_cast<std::uint32_t>(HashText(path));
    return tag ? tag : 1;
}

JbEntity* JbPathCache::Find(std::string_view path, std::uint32_t& number) const {
    if (tags_.empty())
        return nullptr;
    std::uint32_t tag = Tag(path);
    std::size_t mask = tags_.size() - 1;
    for (std::size_t i = tag & mask; tags_[i]; i = (i + 1) & mask) {
        if (tags_[i] != tag)
            continue;
        const Entry& e = entries_[numbers_[i] - 1];
        if (e.size == path.size() && SameBytes(bytes_.data() + e.offset, path.data(), e.size)) {
            number = numbers_[i];
            return e.target;
        }
    }
    return nullptr;
}

JbEntity* JbPathCache::FindLine(std::string_view path) {
    const std::size_t size = path.size();
    if (size < sizeof(std::uint64_t))
        return Find(path);
    std::uint64_t first, last;
    std::memcpy(&first, path.data(), sizeof first);
    std::memcpy(&last, path.data() + size - sizeof last, sizeof last);
    const std::uint64_t key = (first * 0x9e3779b97f4a7c15ull) ^ ((last ^ size) * 0xc2b2ae3d27d4eb4full);
    std::uint32_t& number = recent_[key >> (64 - recentBits)];
    if (number) {
        const Entry& e = entries_[number - 1];
        if (e.size == size && SameBytes(bytes_.data() + e.offset, path.data(), size))
            return e.target;
    }
    return Find(path, number);
}

void JbPathCache::Insert(std::string_view path, JbEntity* target) {
    if ((entries_.size() + 1) * 2 > tags_.size()) {
        std::vector<std::uint32_t> tags(tags_.empty() ? 256 : tags_.size() * 2, 0);
        std::vector<std::uint32_t> numbers(tags.size());
        tags.swap(tags_);
        numbers.swap(numbers_);
        std::size_t mask = tags_.size() - 1;
        for (std::size_t k = 0; k < tags.size(); ++k)
            if (tags[k]) {
                std::size_t i = tags[k] & mask;
                while (tags_[i])
                    i = (i + 1) & mask;
                tags_[i] = tags[k];
                numbers_[i] = numbers[k];
            }
    }
    std::uint32_t tag = Tag(path);
    std::size_t mask = tags_.size() - 1;
    std::size_t i = tag & mask;
    while (tags_[i])
        i = (i + 1) & mask;
    entries_.push_back(Entry{target, bytes_.size(), path.size()});
    tags_[i] = tag;
    numbers_[i] = static_cast<std::uint32_t>(entries_.size());
    bytes_.append(path);
}

JbTextReader::JbTextReader(JbEntityManager& manager, JbUnit* unit, std::string fileName, JbPathCache* paths)
    : manager_(manager), unit_(unit), fileName_(std::move(fileName)),
      ownPaths_(paths ? nullptr : std::make_unique<JbPathCache>()), paths_(paths ? paths : ownPaths_.get()),
      templateWord_(JbSymbol::Intern("@template")) {}

void JbTextReader::LinkReadReferences() {
    JbEntity::LinkReferences(unlinked_);
    unlinked_.clear();
}

JbSymbol JbTextReader::SchemaWord(std::string_view word) {
    // The first eight bytes and the length choose the slot; a shorter word is taken in two loads that overlap.
    auto load = [](const char* at, std::size_t size) {
        std::uint32_t v = 0;
        std::memcpy(&v, at, size);
        return static_cast<std::uint64_t>(v);
    };
    const char* p = word.data();
    std::size_t n = word.size();
    std::uint64_t head = 0;
    if (n >= 8)
        std::memcpy(&head, p, 8);
    else if (n >= 4)
        head = load(p, 4) | load(p + n - 4, 4) << 32;
    else if (n)
        head = load(p, 1) | load(p + n / 2, 1) << 8 | load(p + n - 1, 1) << 16;
    JbSymbol& known = words_[((head ^ word.size()) * 0x9e3779b97f4a7c15ull) >> (64 - wordSlotBits)];
    if (known.IsNull() || !SameText(known.Text(), word))
        known = JbSymbol::Intern(word);
    return known;
}

Token JbTextReader::LineStart(JbSymbol& known) {
    std::string_view ahead = lexer_->AheadPastNewlines();
    // The lines that close a block or a list hold one byte: taken inline.
    if (!ahead.empty() && (ahead[0] == '}' || ahead[0] == ']')) {
        Token t = ahead[0] == '}' ? Token::close : Token::closeList;
        lexer_->Skip(t);
        return t;
    }
    if (!ahead.empty()) {
        const JbSymbol candidate = KnownWord(ahead.data(), 0);
        if (candidate && lexer_->TakeWord(candidate.Text().size())) {
            known = candidate;
            return Token::word;
        }
    }
    return lexer_->NextPastNewlines();
}

JbSymbol JbTextReader::Remember(std::string_view word, JbSymbol symbol) {
    if (inputEnd_ - word.data() >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t)))
        lineWords_[LineSlot(word.data())] = symbol;
    return symbol;
}

std::string JbTextReader::Where() const {
    return fileName_ + ":" + std::to_string(lexer_->Line()) + ":" + std::to_string(lexer_->Column());
}

void JbTextReader::ExpectScanned(Token token, const char* what) {
    Token got = lexer_->Next();
    if (got != token)
        lexer_->Fail(std::string("expected ") + what + ", found " + Lexer::Describe(got));
}

// Content the schema does not know: reported, and skipped when the report is accepted.
void JbTextReader::Unknown(std::uint32_t id, const std::string& what) {
    // Whoever hears the warning may change the database: the references read so far stand in their lists then.
    LinkReadReferences();
    if (!manager_.Report(jbWarning, id, Where() + ": " + what))
        throw Abandon{};
    unfit_ = true;
}

bool JbTextReader::Read(std::string_view text) {
    Lexer lexer(text);
    lexer_ = &lexer;
    input_ = text.data();
    inputEnd_ = text.data() + text.size();
    try {
        // The references read are linked into their targets' lists at the end, whatever ends the reading, and
        // before anything is said of it.
        struct LinkAtEnd {
            JbTextReader& reader;
            ~LinkAtEnd() { reader.LinkReadReferences(); }
        } linkAtEnd{*this};
        for (;;) {
            JbSymbol known;
            Token t = LineStart(known);
            if (t == Token::end)
                break;
            Item(t, known);
        }
    } catch (const TextError& e) {
        manager_.Report(jbError, msgFault,
                        fileName_ + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message);
        return false;
    } catch (const Abandon&) {
        return false;
    } catch (JbException* e) {
        JbExceptionHolder hold(e);
        manager_.Report(jbError, msgFault, Where() + ": " + e->Text());
        return false;
    }
    return true;
}

void JbTextReader::Item(Token t, JbSymbol known) {
    if (t != Token::word)
        lexer_->Fail(std::string("expected an entity, found ") + Lexer::Describe(t));
    std::string_view word = lexer_->Value();
    if (!word.empty() && word[0] == '@') {
        // A line of the project description, which that reads itself. In any other file it is content that
        // nothing reads, and a rewrite would lose it.
        if (unit_ != manager_.GetProDat())
            Unknown(msgUnknownKind, Quoted(word) + " belongs to the project description; it is left out");
        SkipBlock();
        return;
    }
    if (word == "in") {
        JbEntity* parent = Path();
        Expect(Token::open, "'{'");
        for (;;) {
            Token n = lexer_->PeekPastNewlines();
            if (n == Token::close) {
                lexer_->Next();
                break;
            }
            Expect(Token::word, "an entity");
            std::string_view kind = lexer_->Value(); // a word: it views the input, which stays
            if (parent)
                EntityBlock(*parent, kind, parent->Depth() + 1);
            else
                SkipBlock();
        }
        return;
    }
    EntityBlock(manager_, word, 1, known);
}

void JbTextReader::EntityBlock(JbEntity& parent, std::string_view kindText, std::uint32_t depth, JbSymbol kind) {
    Token n = lexer_->Next();
    if (n != Token::word && n != Token::text)
        lexer_->Fail("expected the name of the " + std::string(kindText));
    JbSymbol name = JbSymbol::Intern(lexer_->Value());
    if (depth >= JbEntity::maxDepth)
        lexer_->Fail("entities nest deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
    if (kind.IsNull())
        kind = Remember(kindText, SchemaWord(kindText));
    if (!manager_.Schema(kind)) {
        Unknown(msgUnknownKind, "the kind " + Quoted(kindText) + " is not in the schema; the entity " +
                                    Quoted(name.Text()) + " is left out");
        SkipBlock();
        return;
    }
    if (parent.IsEmbedded())
        lexer_->Fail("an embedded entity has no children");
    // One look-up: most entities are new, and only a placeholder that references made earlier is defined in
    // its place.
    JbEntityPtr entity = parent.AnyEntity({kind, name});
    if (entity && !entity->IsUndefined())
        lexer_->Fail("the " + std::string(kindText) + " " + Quoted(name.Text()) + " is defined twice");
    entity = entity ? parent.AddEntity({kind, name}) : parent.NewChild({kind, name}, true);
    if (!entity)
        lexer_->Fail("the " + std::string(kindText) + " " + Quoted(name.Text()) + " cannot be defined here");
    entity->unit_ = unit_;
    Expect(Token::open, "'{'");
    Body(*entity, depth);
}

void JbTextReader::Body(JbEntity& entity, std::uint32_t depth) {
    // The names given in this block, and the attributes made for them, lie on stacks shared by the nested
    // blocks, so that a block allocates nothing of its own. The attributes join their entity at the end of
    // the block, in one array of the right size; when the block is not read to its end they go.
    struct Scope {
        JbTextReader& reader;
        std::vector<JbSymbol>& seen;
        std::vector<JbAttribute*>& made;
        std::size_t base, madeBase;
        ~Scope() {
            seen.erase(seen.begin() + static_cast<std::ptrdiff_t>(base), seen.end());
            if (made.size() > madeBase)
                Release();
        }
        // What a block that was not read to its end made. Its references are first linked with all those read
        // before them, so that each leaves its target's list as it would any other.
        void Release() {
            reader.LinkReadReferences();
            for (std::size_t i = madeBase; i < made.size(); ++i)
                delete made[i];
            made.resize(madeBase);
        }
    } scope{*this, seen_, made_, seen_.size(), made_.size()};
    std::uint64_t seenBits = 0;
    for (;;) {
        switch (QuickLine(entity, depth, seenBits, scope.base)) {
        case Quick::line:
            continue;
        case Quick::close:
            entity.AdoptAttributes(made_.data() + scope.madeBase, made_.size() - scope.madeBase);
            made_.resize(scope.madeBase);
            return;
        case Quick::none:
            break;
        }
        JbSymbol known;
        Token t = LineStart(known);
        if (t == Token::close) {
            entity.AdoptAttributes(made_.data() + scope.madeBase, made_.size() - scope.madeBase);
            made_.resize(scope.madeBase);
            return;
        }
        if (t == Token::end)
            lexer_->Fail("the block of " + entity.Kind().Str() + " " + Quoted(entity.Name().Text()) + " is not closed");
        if (t != Token::word)
            lexer_->Fail(std::string("expected an attribute or an entity, found ") + Lexer::Describe(t));
        std::string_view word = lexer_->Value(); // a word: it views the input, which stays
        if (lexer_->NextIsEquals()) {
            JbSymbol name = known ? known : Remember(word, SchemaWord(word));
            const std::uint64_t bit = SeenBit(name);
            if (seenBits & bit)
                for (std::size_t i = scope.base; i < seen_.size(); ++i)
                    if (seen_[i] == name)
                        lexer_->Fail("the attribute " + Quoted(word) + " is given twice");
            seenBits |= bit;
            seen_.push_back(name);
            AttributeLine(entity, name, depth);
        } else {
            if (entity.IsEmbedded())
                lexer_->Fail("expected an attribute of the embedded " + entity.Kind().Str());
            EntityBlock(entity, word, depth + 1, known);
        }
    }
}

inline JbTextReader::Quick JbTextReader::QuickLine(JbEntity& entity, std::uint32_t depth, std::uint64_t& seenBits,
                                                   std::size_t seenBase) {
    const char* p = lexer_->LineAhead();
    if (!p || p == inputEnd_)
        return Quick::none;
    if (*p == '}') {
        lexer_->Skip(Token::close);
        return Quick::close;
    }
    // A name that began a line before, and a blank and two bytes at least after it.
    const JbSymbol name = KnownWord(p, 3);
    const std::string_view text = name.Text();
    const std::size_t size = text.size();
    if (!name || p[size] != ' ')
        return Quick::none;
    const char* next = p + size + 1;
    if (*next == '=')
        return QuickAttribute(entity, name, next, depth, seenBits, seenBase) ? Quick::line : Quick::none;
    if ((!wordBytes.is[static_cast<unsigned char>(*next)] && *next != '"') || entity.IsEmbedded())
        return Quick::none;
    lexer_->TakeWord(size);
    EntityBlock(entity, text, depth + 1, name);
    return Quick::line;
}

const char* JbTextReader::QuickNumbers(const char* at, JbValueKind kind) {
    const char* end = inputEnd_;
    JbValue value;
    for (;;) {
        const char* wordEnd = ReadShortNumber(at, end, kind, value);
        if (!wordEnd) {
            wordEnd = SkipWhile(wordBytes.is, at, end);
            if (wordEnd == at || wordEnd == end)
                return nullptr;
            // Read into numbers of their own, so that `value` stays in registers: built in memory from its
            // parts and read back whole, it would wait for every store before it.
            const std::string_view word(at, static_cast<std::size_t>(wordEnd - at));
            std::int32_t integer = 0;
            double real = 0;
            if (kind == jbInteger && ParseInteger(word, integer)) {
                value.integer_ = integer;
                value.type = JbValue::integer;
            } else if (kind == jbReal && ReadReal(word, real)) {
                value.real_ = real;
                value.type = JbValue::real;
            } else {
                return nullptr;
            }
        }
        numbers_.push_back(value);
        if (*wordEnd == '\n')
            return wordEnd;
        if (*wordEnd != ',' || end - wordEnd < 3 || wordEnd[1] != ' ')
            return nullptr;
        at = wordEnd + 2;
    }
}

bool JbTextReader::QuickAttribute(JbEntity& entity, JbSymbol name, const char* equals, std::uint32_t depth,
                                  std::uint64_t& seenBits, std::size_t seenBase) {
    const std::uint64_t bit = SeenBit(name);
    if (name == templateWord_)
        return false;
    if (seenBits & bit)
        for (std::size_t i = seenBase; i < seen_.size(); ++i)
            if (seen_[i] == name)
                return false;
    const JbMetaAttribute* meta = entity.Meta()->Attribute(name);
    if (!meta || entity.IsDeleted())
        return false;
    // The value, up to the line end, which must follow it directly; `equals` is followed by a byte at least.
    const char* end = inputEnd_;
    const char* at = equals + 1;
    const char* lineEnd = nullptr;
    JbValue value;
    JbEntity* target = nullptr;
    bool list = false;
    numbers_.clear();
    if (*at == '\n') {
        lineEnd = at;
    } else if (*at != ' ' || end - at < 3) {
        return false;
    } else {
        ++at;
        const JbValueKind kind = meta->ValueKind();
        if (*at == '&' && kind == jbReference) {
            // A path that ends its line and was read before, as Path finds it first. No path kept is empty or
            // ends in a blank, so that a line that does is not found.
            constexpr std::size_t longestLine = 256;
            const char* path = at + 1;
            const void* found = std::memchr(path, '\n', std::min(longestLine, static_cast<std::size_t>(end - path)));
            lineEnd = static_cast<const char*>(found);
            if (!lineEnd)
                return false;
            target = paths_->FindLine(std::string_view(path, static_cast<std::size_t>(lineEnd - path)));
            if (!target)
                return false;
        } else if (*at == '[') {
            if (at[1] != '\n')
                return false;
            lineEnd = at + 1;
            list = true;
        } else if (*at == '"') {
            if (kind != jbText)
                return false;
            // As the lexer takes a text without escapes: up to its closing quote, with no escape or line end before.
            const char* text = at + 1;
            const auto* close = static_cast<const char*>(std::memchr(text, '"', static_cast<std::size_t>(end - text)));
            if (!close || end - close < 2 || close[1] != '\n')
                return false;
            const auto size = static_cast<std::size_t>(close - text);
            if (std::memchr(text, '\\', size) || std::memchr(text, '\n', size))
                return false;
            lineEnd = close + 1;
            value.type = JbValue::text;
            value.text_ = nullptr; // made once the attribute is
        } else {
            lineEnd = QuickNumbers(at, kind);
            if (!lineEnd)
                return false;
        }
    }
    seenBits |= bit;
    seen_.push_back(name);
    JbAttribute* attribute = entity.FindOwn(meta);
    if (!attribute) {
        made_.push_back(nullptr);
        attribute = made_.back() = new JbAttribute(meta, &entity);
    }
    if (target) {
        attribute->Reserve(attribute->Size() + 1);
        attribute->AppendLoaded(attribute->LinkLater(target, unlinked_));
    } else if (value.type == JbValue::text) {
        attribute->Reserve(attribute->Size() + 1);
        value.text_ = JbText::Make(std::string_view(at + 1, static_cast<std::size_t>(lineEnd - 1 - (at + 1))));
        attribute->AppendLoaded(value);
    } else {
        for (const JbValue& number : numbers_) {
            attribute->Reserve(attribute->Size() + 1);
            attribute->AppendLoaded(number);
        }
    }
    lexer_->TakeLine(lineEnd);
    if (list)
        ListValues(*attribute, name.Text(), depth);
    return true;
}

void JbTextReader::AttributeLine(JbEntity& entity, JbSymbol symbol, std::uint32_t depth) {
    Expect(Token::equals, "'='");
    if (symbol == templateWord_) {
        JbEntity* base = Path();
        if (base)
            entity.Base(base);
        Token e = lexer_->Next();
        if (e != Token::newline && e != Token::end)
            lexer_->Fail("expected the end of the line after the template");
        return;
    }
    std::string_view name = symbol.Text();
    const JbMetaAttribute* meta = entity.Meta()->Attribute(symbol);
    if (!meta) {
        Unknown(msgUnknownAttribute, "the kind " + Quoted(entity.Kind().Str()) + " has no attribute " + Quoted(name) +
                                         "; its values are left out");
        SkipLine();
        return;
    }
    // Every entity read is new, so its attributes are made without recording them for undo; Body hands
    // them to the entity.
    entity.CheckAlive();
    JbAttribute* attribute = entity.FindOwn(meta);
    if (!attribute) {
        made_.push_back(nullptr);
        attribute = made_.back() = new JbAttribute(meta, &entity);
    }
    // Most values are references, and most others lists: their '&' or '[' is taken inline.
    Token t = lexer_->Skip(Token::ampersand)  ? Token::ampersand
              : lexer_->Skip(Token::openList) ? Token::openList
                                              : lexer_->Next();
    if (t == Token::newline || t == Token::end)
        return;
    if (t == Token::openList) {
        Expect(Token::newline, "the end of the line after '['");
        ListValues(*attribute, name, depth);
        return;
    }
    for (;;) {
        Value(*attribute, t, depth);
        if (lexer_->SkipLineEnd())
            return;
        if (!lexer_->Skip(Token::comma))
            lexer_->Fail(std::string("expected ',' or the end of the line, found ") + Lexer::Describe(lexer_->Next()));
        t = lexer_->Next();
    }
}

void JbTextReader::ListValues(JbAttribute& attribute, std::string_view name, std::uint32_t depth) {
    for (;;) {
        const Quick quick = QuickListLine(attribute, depth);
        if (quick == Quick::close)
            break;
        if (quick == Quick::none) {
            JbSymbol known;
            Token v = LineStart(known);
            if (v == Token::closeList)
                break;
            if (v == Token::end)
                lexer_->Fail("the list of " + Quoted(name) + " is not closed");
            Value(attribute, v, depth, known);
        }
        if (!lexer_->Skip(Token::newline) && lexer_->Peek() != Token::closeList)
            lexer_->Fail("expected one value a line in the list of " + Quoted(name));
    }
    if (!lexer_->SkipLineEnd()) {
        lexer_->Next();
        lexer_->Fail("expected the end of the line after ']'");
    }
}

inline JbTextReader::Quick JbTextReader::QuickListLine(JbAttribute& attribute, std::uint32_t depth) {
    const char* p = lexer_->LineAhead();
    if (!p || p == inputEnd_)
        return Quick::none;
    if (*p == ']') {
        lexer_->Skip(Token::closeList);
        return Quick::close;
    }
    if (attribute.Meta()->ValueKind() != jbReference)
        return Quick::none;
    const JbSymbol kind = KnownWord(p, 3);
    const std::string_view text = kind.Text();
    const std::size_t size = text.size();
    if (!kind || p[size] != ' ' || p[size + 1] != '{')
        return Quick::none;
    lexer_->TakeWord(size);
    lexer_->Skip(Token::open);
    Embedded(attribute, text, depth, kind);
    return Quick::line;
}

// The values of an entity being read go in without the checks and records of the attribute's setters: the
// value's type is checked here against the schema, and a target found by Path lies in this database and is
// neither embedded nor the root. Room is made first, so that nothing made for a value is lost when that fails.
void JbTextReader::Value(JbAttribute& attribute, Token token, std::uint32_t depth, JbSymbol known) {
    JbValueKind kind = attribute.Meta()->ValueKind();
    std::string_view word = lexer_->Value();
    JbValue v;
    switch (token) {
    case Token::word:
        if (kind == jbInteger) {
            if (!ParseInteger(word, v.integer_))
                lexer_->Fail(Quoted(word) + " is not a 32-bit integer");
            v.type = JbValue::integer;
            attribute.Reserve(attribute.Size() + 1);
            attribute.AppendLoaded(v);
            return;
        }
        if (kind == jbReal) {
            if (!ReadReal(word, v.real_))
                lexer_->Fail(Quoted(word) + " is not a real number");
            v.type = JbValue::real;
            attribute.Reserve(attribute.Size() + 1);
            attribute.AppendLoaded(v);
            return;
        }
        if (kind == jbReference) {
            if (!lexer_->Skip(Token::open)) {
                lexer_->Peek(); // the message names where the token that is not '{' begins
                lexer_->Fail("expected an embedded entity or a reference");
            }
            Embedded(attribute, word, depth, known);
            return;
        }
        lexer_->Fail("the attribute " + Quoted(attribute.Name().Str()) + " holds texts, in double quotes");
    case Token::text:
        if (kind != jbText)
            lexer_->Fail("the attribute " + Quoted(attribute.Name().Str()) + " does not hold texts");
        attribute.Reserve(attribute.Size() + 1);
        v.type = JbValue::text;
        v.text_ = JbText::Make(word);
        attribute.AppendLoaded(v);
        return;
    case Token::ampersand: {
        if (kind != jbReference)
            lexer_->Fail("the attribute " + Quoted(attribute.Name().Str()) + " does not hold references");
        JbEntity* target = Path();
        if (!target)
            return;
        attribute.Reserve(attribute.Size() + 1);
        attribute.AppendLoaded(attribute.LinkLater(target, unlinked_));
        return;
    }
    default:
        lexer_->Fail(std::string("expected a value, found ") + Lexer::Describe(token));
    }
}

void JbTextReader::Embedded(JbAttribute& attribute, std::string_view kindText, std::uint32_t depth, JbSymbol kind) {
    if (depth + 1 >= JbEntity::maxDepth)
        lexer_->Fail("entities nest deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
    if (kind.IsNull())
        kind = Remember(kindText, SchemaWord(kindText));
    const JbMetaEntity* meta = manager_.Schema(kind);
    if (!meta) {
        Unknown(msgUnknownKind, "the kind " + Quoted(kindText) + " is not in the schema; the value is left out");
        SkipBlock(1); // its '{' is taken
        return;
    }
    attribute.Reserve(attribute.Size() + 1);
    JbValue v = attribute.NewEmbedded(meta);
    attribute.AppendLoaded(v);
    Body(*v.embedded_, depth + 1);
}

// A path "&kind:name/kind:name"; the '&' is taken. Names that are not defined (yet) become placeholders.
// Null when a kind is unknown and the user accepted leaving the value out.
JbEntity* JbTextReader::Path() {
    lexer_->Skip(Token::ampersand);
    // Most paths end their line. A line that holds a known path and nothing else is found without scanning
    // the path: the scan of those bytes, which a line end stops, would give them all. Only short lines are
    // tried, so that a line of many references is not read to its end at each of them.
    constexpr std::size_t longestLine = 256;
    std::string_view line = lexer_->RestOfLine(longestLine);
    if (JbEntity* known = line.empty() ? nullptr : paths_->Find(line)) {
        lexer_->SkipTo(static_cast<std::size_t>(line.data() + line.size() - input_));
        return known;
    }
    std::string_view raw = lexer_->RawPathAhead();
    auto rawEnd = static_cast<std::size_t>(raw.data() + raw.size() - input_);
    if (JbEntity* known = raw.empty() ? nullptr : paths_->Find(raw)) {
        lexer_->SkipTo(rawEnd);
        return known;
    }
    JbEntity* at = &manager_;
    bool known = true;
    for (std::uint32_t depth = 0;; ++depth) {
        if (depth >= JbEntity::maxDepth)
            lexer_->Fail("a path deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
        Token k = lexer_->Next();
        if (k != Token::word && k != Token::text)
            lexer_->Fail("expected the kind of a path segment");
        JbSymbol kind = SchemaWord(lexer_->Value());
        Expect(Token::colon, "':' between kind and name");
        Token n = lexer_->Next();
        if (n != Token::word && n != Token::text)
            lexer_->Fail("expected the name of a path segment");
        JbSymbol name = JbSymbol::Intern(lexer_->Value());
        if (known && !manager_.Schema(kind)) {
            Unknown(msgUnknownKind,
                    "the kind " + Quoted(kind.Str()) + " is not in the schema; the reference is left out");
            known = false;
        }
        if (known) {
            JbEntityPtr next = at->AnyEntity({kind, name});
            if (!next)
                next = at->NewChild({kind, name}, false);
            if (!next)
                lexer_->Fail("the path cannot be followed");
            at = next.get();
        }
        if (lexer_->Peek() != Token::slash)
            break;
        lexer_->Next();
    }
    if (!known)
        return nullptr;
    // Only a path read in one run of bytes, without blanks or comments between its parts, is kept: the
    // same bytes then always name the same entity.
    if (!raw.empty() && lexer_->LastEnd() == rawEnd)
        paths_->Insert(raw, at);
    return at;
}

void JbTextReader::SkipBlock(std::uint32_t depth) {
    for (;;) {
        Token t = lexer_->Next();
        switch (t) {
        case Token::end:
            if (depth)
                lexer_->Fail("a block is not closed");
            return;
        case Token::open:
        case Token::openList:
            if (++depth > 4 * JbEntity::maxDepth)
                lexer_->Fail("blocks nest too deep");
            break;
        case Token::close:
        case Token::closeList:
            if (depth == 0)
                lexer_->Fail("unbalanced close");
            if (--depth == 0)
                return;
            break;
        case Token::newline:
            if (depth == 0)
                return;
            break;
        default:
            break;
        }
    }
}

void JbTextReader::SkipLine() {
    std::uint32_t depth = 0;
    for (;;) {
        Token t = lexer_->Peek();
        if (t == Token::end)
            return;
        if (t == Token::newline && depth == 0) {
            lexer_->Next();
            return;
        }
        lexer_->Next();
        if (t == Token::open || t == Token::openList) {
            if (++depth > 4 * JbEntity::maxDepth)
                lexer_->Fail("blocks nest too deep");
        } else if (t == Token::close || t == Token::closeList) {
            if (depth == 0)
                lexer_->Fail("unbalanced close");
            --depth;
        }
    }
}
