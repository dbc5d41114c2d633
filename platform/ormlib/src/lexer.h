#pragma once
// The tokens of the database's text files (unit files, the project description and the schema).

#include <cstdint>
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

    static const char* Describe(Token token);

private:
    Token Scan();
    void ScanText();
    void SkipBlanks();
    char At(std::size_t i) const { return i < input_.size() ? input_[i] : '\0'; }

    std::string_view input_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::uint32_t tokenLine_ = 1, tokenColumn_ = 1;
    std::string_view value_;
    // Texts with escapes are decoded into one of two buffers in turn, so that the current token's and a peeked
    // token's texts both stay valid; texts without escapes are views into the input.
    std::string buffers_[2];
    unsigned nextBuffer_ = 0;
    bool peeked_ = false;
    Token peekToken_ = Token::end;
    std::string_view peekValue_;
    std::uint32_t peekLine_ = 0, peekColumn_ = 0;
};

/// Whether a name can be written without quotes.
bool IsBareWord(std::string_view name);
/// Appends a name, quoted and escaped where it must be.
void AppendName(std::string& out, std::string_view name);
/// Appends a text in quotes with its special bytes escaped.
void AppendQuoted(std::string& out, std::string_view text);

} // namespace ormlib
