#include "kestrin/notification.h"
#include "text.h"

#include <iterator>

using namespace ormlib;

namespace {

// Messages of the reader (module jbOrmModule).
constexpr std::uint32_t msgFault = 1001;
constexpr std::uint32_t msgUnknownAttribute = 1100;
constexpr std::uint32_t msgUnknownKind = 2007;

// Raised to end the reading of a file once its fault has been reported.
struct Abandon {};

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

JbTextReader::JbTextReader(JbEntityManager& manager, JbUnit* unit, std::string fileName)
    : manager_(manager), unit_(unit), fileName_(std::move(fileName)) {}

std::string JbTextReader::Where() const {
    return fileName_ + ":" + std::to_string(lexer_->Line()) + ":" + std::to_string(lexer_->Column());
}

void JbTextReader::Expect(Token token, const char* what) {
    Token got = lexer_->Next();
    if (got != token)
        lexer_->Fail(std::string("expected ") + what + ", found " + Lexer::Describe(got));
}

// Content the schema does not know: reported, and skipped when the report is accepted.
void JbTextReader::Unknown(std::uint32_t id, const std::string& what) {
    if (!manager_.Report(jbWarning, id, Where() + ": " + what))
        throw Abandon{};
    unfit_ = true;
}

bool JbTextReader::Read(std::string_view text) {
    Lexer lexer(text);
    lexer_ = &lexer;
    try {
        while (lexer.PeekPastNewlines() != Token::end)
            Item();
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

void JbTextReader::Item() {
    Token t = lexer_->Next();
    if (t != Token::word)
        lexer_->Fail(std::string("expected an entity, found ") + Lexer::Describe(t));
    std::string_view word = lexer_->Value();
    if (!word.empty() && word[0] == '@') {
        // A line of the project description, which that reads itself. In any other file it is content that
        // nothing reads, and a rewrite would lose it.
        if (unit_ != manager_.GetProDat())
            Unknown(msgUnknownKind, "'" + std::string(word) + "' belongs to the project description; it is left out");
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
            std::string_view kind = lexer_->Value();
            if (parent)
                EntityBlock(*parent, kind, parent->Depth() + 1);
            else
                SkipBlock();
        }
        return;
    }
    EntityBlock(manager_, word, 1);
}

// Words are views into the file's text, which outlives the reading.
void JbTextReader::EntityBlock(JbEntity& parent, std::string_view kindText, std::uint32_t depth) {
    Token n = lexer_->Next();
    if (n != Token::word && n != Token::text)
        lexer_->Fail("expected the name of the " + std::string(kindText));
    JbSymbol name = JbSymbol::Intern(lexer_->Value());
    if (depth >= JbEntity::maxDepth)
        lexer_->Fail("entities nest deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
    JbSymbol kind = JbSymbol::Intern(kindText);
    if (!manager_.Schema(kind)) {
        Unknown(msgUnknownKind, "the kind '" + std::string(kindText) + "' is not in the schema; the entity '" +
                                    name.Str() + "' is left out");
        SkipBlock();
        return;
    }
    if (parent.IsEmbedded())
        lexer_->Fail("an embedded entity has no children");
    JbEntityPtr existing = parent.AnyEntity({kind, name});
    if (existing && !existing->IsUndefined())
        lexer_->Fail("the " + std::string(kindText) + " '" + name.Str() + "' is defined twice");
    JbEntityPtr entity = parent.AddEntity({kind, name});
    if (!entity)
        lexer_->Fail("the " + std::string(kindText) + " '" + name.Str() + "' cannot be defined here");
    entity->unit_ = unit_;
    Expect(Token::open, "'{'");
    Body(*entity, depth);
}

void JbTextReader::Body(JbEntity& entity, std::uint32_t depth) {
    // The attributes given so far, to refuse one given twice; entities have few, so a short array does.
    JbSymbol seenInline[24];
    std::vector<JbSymbol> seenMore;
    std::size_t seenCount = 0;
    auto seen = [&](JbSymbol name) {
        for (std::size_t i = 0; i < seenCount && i < std::size(seenInline); ++i)
            if (seenInline[i] == name)
                return true;
        for (JbSymbol s : seenMore)
            if (s == name)
                return true;
        if (seenCount < std::size(seenInline))
            seenInline[seenCount] = name;
        else
            seenMore.push_back(name);
        ++seenCount;
        return false;
    };
    for (;;) {
        Token t = lexer_->PeekPastNewlines();
        if (t == Token::close) {
            lexer_->Next();
            return;
        }
        if (t == Token::end)
            lexer_->Fail("the block of " + entity.Kind().Str() + " '" + entity.Name().Str() + "' is not closed");
        if (t != Token::word)
            lexer_->Fail(std::string("expected an attribute or an entity, found ") + Lexer::Describe(t));
        lexer_->Next();
        std::string_view word = lexer_->Value();
        if (lexer_->Peek() == Token::equals) {
            JbSymbol name = JbSymbol::Intern(word);
            if (seen(name))
                lexer_->Fail("the attribute '" + name.Str() + "' is given twice");
            AttributeLine(entity, word, depth);
        } else {
            if (entity.IsEmbedded())
                lexer_->Fail("expected an attribute of the embedded " + entity.Kind().Str());
            EntityBlock(entity, word, depth + 1);
        }
    }
}

void JbTextReader::AttributeLine(JbEntity& entity, std::string_view nameWord, std::uint32_t depth) {
    const std::string_view name = nameWord;
    Expect(Token::equals, "'='");
    if (name == "@template") {
        JbEntity* base = Path();
        if (base)
            entity.Base(base);
        Token e = lexer_->Next();
        if (e != Token::newline && e != Token::end)
            lexer_->Fail("expected the end of the line after the template");
        return;
    }
    JbSymbol symbol = JbSymbol::Intern(name);
    if (!entity.Meta()->Attribute(symbol)) {
        Unknown(msgUnknownAttribute, "the kind '" + entity.Kind().Str() + "' has no attribute '" + std::string(name) +
                                         "'; its values are left out");
        SkipLine();
        return;
    }
    JbAttributePtr attribute = entity.Attribute(symbol);
    Token t = lexer_->Next();
    if (t == Token::newline || t == Token::end)
        return;
    if (t == Token::openList) {
        Expect(Token::newline, "the end of the line after '['");
        for (;;) {
            Token v = lexer_->PeekPastNewlines();
            if (v == Token::closeList) {
                lexer_->Next();
                break;
            }
            if (v == Token::end)
                lexer_->Fail("the list of '" + std::string(name) + "' is not closed");
            Value(*attribute, lexer_->Next(), depth);
            Token e = lexer_->Peek();
            if (e != Token::newline && e != Token::closeList)
                lexer_->Fail("expected one value a line in the list of '" + std::string(name) + "'");
        }
        Token e = lexer_->Next();
        if (e != Token::newline && e != Token::end)
            lexer_->Fail("expected the end of the line after ']'");
        return;
    }
    for (;;) {
        Value(*attribute, t, depth);
        t = lexer_->Next();
        if (t == Token::newline || t == Token::end)
            return;
        if (t != Token::comma)
            lexer_->Fail(std::string("expected ',' or the end of the line, found ") + Lexer::Describe(t));
        t = lexer_->Next();
    }
}

void JbTextReader::Value(JbAttribute& attribute, Token token, std::uint32_t depth) {
    JbValueKind kind = attribute.Meta()->ValueKind();
    std::string_view word = lexer_->Value();
    switch (token) {
    case Token::word:
        if (kind == jbInteger) {
            std::int32_t v = 0;
            if (!ParseInteger(word, v))
                lexer_->Fail("'" + std::string(word) + "' is not a 32-bit integer");
            attribute.AddLong(JbAttribute::append, v);
            return;
        }
        if (kind == jbReal) {
            double v = 0;
            if (!ParseReal(word, v))
                lexer_->Fail("'" + std::string(word) + "' is not a real number");
            attribute.AddDouble(JbAttribute::append, v);
            return;
        }
        if (kind == jbReference) {
            if (lexer_->Peek() != Token::open)
                lexer_->Fail("expected an embedded entity or a reference");
            Embedded(attribute, word, depth);
            return;
        }
        lexer_->Fail("the attribute '" + attribute.Name().Str() + "' holds texts, in double quotes");
    case Token::text:
        if (kind != jbText)
            lexer_->Fail("the attribute '" + attribute.Name().Str() + "' does not hold texts");
        attribute.AddString(JbAttribute::append, word);
        return;
    case Token::ampersand: {
        if (kind != jbReference)
            lexer_->Fail("the attribute '" + attribute.Name().Str() + "' does not hold references");
        JbEntity* target = Path();
        if (!target)
            return;
        attribute.AddEntity(JbAttribute::append, target);
        return;
    }
    default:
        lexer_->Fail(std::string("expected a value, found ") + Lexer::Describe(token));
    }
}

void JbTextReader::Embedded(JbAttribute& attribute, std::string_view kindText, std::uint32_t depth) {
    if (depth + 1 >= JbEntity::maxDepth)
        lexer_->Fail("entities nest deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
    JbSymbol kind = JbSymbol::Intern(kindText);
    const JbMetaEntity* meta = manager_.Schema(kind);
    if (!meta) {
        Unknown(msgUnknownKind, "the kind '" + std::string(kindText) + "' is not in the schema; the value is left out");
        SkipBlock(); // from its '{', which it must see to know where the block ends
        return;
    }
    JbEntityPtr e = attribute.AddEmbedded(JbAttribute::append, {kind, JbSymbol()});
    Expect(Token::open, "'{'");
    Body(*e, depth + 1);
}

// A path "&kind:name/kind:name"; the '&' is taken. Names that are not defined (yet) become placeholders.
// Null when a kind is unknown and the user accepted leaving the value out.
JbEntity* JbTextReader::Path() {
    if (lexer_->Peek() == Token::ampersand)
        lexer_->Next();
    JbEntity* at = &manager_;
    bool known = true;
    for (std::uint32_t depth = 0;; ++depth) {
        if (depth >= JbEntity::maxDepth)
            lexer_->Fail("a path deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
        Token k = lexer_->Next();
        if (k != Token::word && k != Token::text)
            lexer_->Fail("expected the kind of a path segment");
        JbSymbol kind = JbSymbol::Intern(lexer_->Value());
        Expect(Token::colon, "':' between kind and name");
        Token n = lexer_->Next();
        if (n != Token::word && n != Token::text)
            lexer_->Fail("expected the name of a path segment");
        JbSymbol name = JbSymbol::Intern(lexer_->Value());
        if (known && !manager_.Schema(kind)) {
            Unknown(msgUnknownKind, "the kind '" + kind.Str() + "' is not in the schema; the reference is left out");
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
    return known ? at : nullptr;
}

// Skips a balanced block after its opening words, or the rest of a line.
void JbTextReader::SkipBlock() {
    std::uint32_t depth = 0;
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
