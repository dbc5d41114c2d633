#pragma once
// The tokens of the database's text files (unit files, the project description and the schema).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ormlib {

/// A fault in a text file, at a line and column (both from 1).
struct TextError {
    std::uint32_t line;
    std::uint32_t column;
    std::string message;
};

enum class Token : std::uint8_t {
    end,
    newline,
    word,  // a bare word: a name, a number, a keyword
    text,  // a quoted text, its escapes resolved
    open,  // {
    close, // }
    openList,
    closeList,
    equals,
    comma,
    ampersand,
    colon,
    slash,
};

// The bytes that begin a run of blanks, a comment or a byte-order mark.
struct SkipBytes {
    bool is[256] = {};
    constexpr SkipBytes() {
        for (char c : {' ', '\t', '\r', '\f', '\v', '#'})
            is[static_cast<unsigned char>(c)] = true;
        is[0xEF] = true;
    }
};
inline constexpr SkipBytes skipBytes{};

// The bytes of bare words: printable ASCII other than the separators. Words are the bulk of every file, so their
// bytes are told by one table look-up.
struct WordBytes {
    bool is[256] = {};
    constexpr WordBytes() {
        for (int c = 0x21; c < 0x7f; ++c)
            is[c] = true;
        for (char c : std::string_view("{}[]=,&:/\"#\\"))
            is[static_cast<unsigned char>(c)] = false;
    }
};
inline constexpr WordBytes wordBytes{};

// The bytes of a quoted text that stand as they are: all but the quote, the escape and the line end.
struct QuotedBytes {
    bool is[256] = {};
    constexpr QuotedBytes() {
        for (int c = 0; c < 256; ++c)
            is[c] = c != '"' && c != '\\' && c != '\n';
    }
};
inline constexpr QuotedBytes quotedBytes{};

/// The first byte from `p` on that is not in the class, four bytes a step where there is room: words, paths
/// and texts are long runs.
inline const char* SkipWhile(const bool (&in)[256], const char* p, const char* end) {
    // As numbers, so that four bytes are told together, with one branch for them.
    auto at = [&in](const char* q) { return static_cast<unsigned>(in[static_cast<unsigned char>(*q)]); };
    while (end - p >= 4 && (at(p) & at(p + 1) & at(p + 2) & at(p + 3)))
        p += 4;
    while (p < end && at(p))
        ++p;
    return p;
}

/// Splits a file into tokens. Comments ("#" to the end of the line), byte-order marks, blanks and carriage
/// returns are skipped; line ends are tokens, since a line ends an attribute.
class Lexer {
public:
    explicit Lexer(std::string_view input);

    Token Next();
    Token Peek();
    /// The bare or decoded text of the last token.
    std::string_view Value() const { return value_; }
    std::uint32_t Line() const { return tokenLine_; }
    std::uint32_t Column() const { return tokenColumn_; }
    [[noreturn]] void Fail(const std::string& message) const;
    /// Skips line ends; answers the next other token without taking it.
    Token PeekPastNewlines();
    /// Skips line ends and takes the next other token.
    Token NextPastNewlines();
    /// Skips line ends like NextPastNewlines, without taking the token after them: answers the input from
    /// where that token begins. Empty when another token was peeked at.
    std::string_view AheadPastNewlines() {
        if (peeked_ && peekToken_ != Token::newline)
            return {};
        SkipNewlines();
        return input_.substr(pos_);
    }
    /// Takes the next `size` bytes as a word, where the byte after them ends a word; answers whether it did.
    /// For bytes that the caller knows to be word bytes, right after AheadPastNewlines.
    bool TakeWord(std::size_t size) {
        const std::size_t at = pos_;
        const std::size_t left = input_.size() - at;
        if (size == 0 || left < size || (left > size && wordBytes.is[static_cast<unsigned char>(input_[at + size])]))
            return false;
        tokenLine_ = line_;
        tokenColumn_ = static_cast<std::uint32_t>(at - lineStart_ + 1);
        value_ = std::string_view(input_.data() + at, size);
        lastEnd_ = pos_ = at + size;
        return true;
    }
    /// Whether '=' comes next, without taking it.
    bool NextIsEquals() {
        if (peeked_)
            return peekToken_ == Token::equals;
        SkipBlanks();
        return pos_ < input_.size() && input_[pos_] == '=';
    }
    /// Takes a line end or a one-byte token ('=', ',', '&', '{' and the like) when it comes next, without
    /// scanning it as a token; answers whether it did. Always false for other tokens.
    bool Skip(Token token) {
        // Inline, for the tokens that the callers name, and where most files have them: right here.
        const char byte = tokenBytes[static_cast<std::size_t>(token)];
        if (peeked_)
            return SkipPeeked(token);
        if (!byte)
            return false;
        SkipBlanks();
        if (pos_ >= input_.size() || input_[pos_] != byte)
            return false;
        TakeByte();
        return true;
    }
    /// Takes a line end when it comes next; true then and at the end of the input.
    bool SkipLineEnd() { return Skip(Token::newline) || (peeked_ ? peekToken_ == Token::end : pos_ >= input_.size()); }
    /// For a reader that takes common lines whole: takes the line end at the position, where there is one, and
    /// the indentation after it, as SkipNewlines would, and answers where the line's first token begins; null
    /// when a token was peeked at.
    const char* LineAhead() {
        if (peeked_)
            return nullptr;
        const std::size_t at = pos_;
        if (at < input_.size() && input_[at] == '\n') {
            lastEnd_ = pos_ = at + 1;
            ++line_;
            lineStart_ = at + 1;
        }
        SkipIndentation();
        return input_.data() + pos_;
    }
    /// Takes the bytes up to `lineEnd`, a line end after the position that the caller has read and found
    /// whole, and the line end. The token taken last stays as it was: nothing is said of a line that proved
    /// whole, and what is said of a later one follows a token of that line.
    void TakeLine(const char* lineEnd) {
        const auto next = static_cast<std::size_t>(lineEnd - input_.data()) + 1;
        lastEnd_ = pos_ = next;
        ++line_;
        lineStart_ = next;
    }
    /// The offset in the input just past the last token taken by Next.
    std::size_t LastEnd() const { return lastEnd_; }
    /// The bytes from where the next token starts up to the first blank, line end or separator outside a
    /// path ("kind:name/kind:name", names perhaps quoted), taken as they stand in the input.
    std::string_view RawPathAhead();
    /// The bytes from where the next token starts up to the end of its line, without the blanks that end it;
    /// empty when a token was peeked at or the line goes on for more than `limit` bytes, so that a caller who
    /// asks at every value of a long line does not read the rest of it each time.
    std::string_view RestOfLine(std::size_t limit);
    /// Moves on to `offset`, which must lie at the end of a token, forgetting a token peeked at.
    void SkipTo(std::size_t offset);

    static const char* Describe(Token token);

private:
    // The byte of each token that is one byte long, by token; 0 for the others.
    static constexpr char tokenBytes[] = {'\0', '\n', '\0', '\0', '{', '}', '[', ']', '=', ',', '&', ':', '/'};
    static_assert(sizeof tokenBytes == static_cast<std::size_t>(Token::slash) + 1);
    bool SkipPeeked(Token token);
    // Takes the byte at the position as a token of its own, without scanning it. Nothing is peeked at then, so
    // the bounds of the token scanned last stay as they are. The members are read once into locals: a store
    // to one of them may alias the input's size.
    void TakeByte() {
        const std::size_t at = pos_;
        const char* byte = input_.data() + at;
        tokenLine_ = line_;
        tokenColumn_ = static_cast<std::uint32_t>(at - lineStart_ + 1);
        value_ = std::string_view(byte, 1);
        lastEnd_ = pos_ = at + 1;
        if (*byte == '\n') {
            ++line_;
            lineStart_ = at + 1;
        }
    }
    Token Scan() {
        Token t = ScanToken();
        tokenEnd_ = pos_;
        return t;
    }
    Token ScanToken() {
        SkipBlanks();
        return ScanHere();
    }
    // Scans the token that begins at the position, past every blank.
    Token ScanHere();
    void ScanText();
    void SkipNewlines();
    // Most tokens follow the previous one directly or after one blank: that is told here, inline.
    void SkipBlanks() {
        const char* data = input_.data();
        const std::size_t size = input_.size();
        std::size_t at = pos_;
        at += at < size && data[at] == ' ' ? 1 : 0;
        pos_ = at;
        if (at < size && !skipBytes.is[static_cast<unsigned char>(data[at])])
            return;
        SkipBlanksAndComments();
    }
    void SkipBlanksAndComments();
    // Indentation, the most common run of blanks: eight bytes are told at once, and where fewer blanks remain,
    // the first other byte among eight is found by its bit position.
    void SkipIndentation() {
        constexpr std::uint64_t eightBlanks = 0x2020202020202020ull;
        const char* data = input_.data();
        const std::size_t size = input_.size();
        std::size_t at = pos_;
        while (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + at, 8);
            if (word != eightBlanks) {
                if constexpr (std::endian::native == std::endian::little)
                    at += static_cast<std::size_t>(std::countr_zero(word ^ eightBlanks) / 8);
                break;
            }
            at += 8;
        }
        pos_ = at;
    }
    char At(std::size_t i) const { return i < input_.size() ? input_[i] : '\0'; }

    std::string_view input_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::uint32_t tokenLine_ = 1, tokenColumn_ = 1;
    std::string_view value_;
    std::string decoded_;
    std::size_t tokenStart_ = 0, tokenEnd_ = 0; // of the token scanned last
    std::size_t lastEnd_ = 0;                   // of the token taken last
    bool peeked_ = false;
    bool peekOwned_ = false; // the peeked value lives in peekDecoded_
    Token peekToken_ = Token::end;
    std::string_view peekValue_;
    std::string peekDecoded_;
    std::size_t peekStart_ = 0, peekEnd_ = 0;
    std::uint32_t peekLine_ = 0, peekColumn_ = 0;
};

/// Whether a name can be written without quotes.
bool IsBareWord(std::string_view name);
/// Appends a name, quoted and escaped where it must be.
void AppendName(std::string& out, std::string_view name);
/// Appends a text in quotes with its special bytes escaped.
void AppendQuoted(std::string& out, std::string_view text);

/// A token of the input as a message quotes it: in single quotes, and cut, with "..." as the mark, where it is
/// too long to read in a message.
std::string Quoted(std::string_view token);

} // namespace ormlib
