/*
 * Turns a text held in memory into tokens, and writes names and texts back in a form that reads as
 * the same tokens. Values are views of the input unless a quoted text holds escapes; then they
 * view a decoding buffer that the lexer owns. One token of lookahead is kept: Peek scans and
 * stores it, and Next hands it out before scanning further. Path callers can instead take a raw
 * stretch of the line with RawPathAhead and move on with SkipTo. Errors leave through Fail as
 * exceptions carrying the current token's line and column.
 */
#include "lexer.h"

#include <algorithm>
#include <cstring>

namespace ormlib {
namespace {

bool IsWordByte(unsigned char c) { return wordBytes.is[c]; }

// The bytes of a path outside its quoted names: words and the separators.
struct PathBytes {
    bool is[256] = {};
    constexpr PathBytes() {
        for (int c = 0; c < 256; ++c)
            is[c] = wordBytes.is[c];
        is[static_cast<unsigned char>(':')] = is[static_cast<unsigned char>('/')] = true;
    }
};
constexpr PathBytes pathBytes;

// The bytes that AppendQuoted may not write as they stand. Bytes from 0x80 up are not among them,
// so UTF-8 text passes through unchanged.
struct EscapedBytes {
    bool is[256] = {};
    constexpr EscapedBytes() {
        for (int c = 0; c < 0x20; ++c)
            is[c] = true;
        is[0x7f] = is[static_cast<unsigned char>('\\')] = is[static_cast<unsigned char>('"')] = true;
    }
};
constexpr EscapedBytes escapedBytes;

bool NeedsEscape(unsigned char c) { return escapedBytes.is[c]; }

// The line end is left out on purpose: it is a token of its own and has to be counted.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns -1 for a byte that is no hexadecimal digit, which callers test before using the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

Lexer::Lexer(std::string_view input) : input_(input) {}

std::string Quoted(std::string_view token) {
    constexpr std::size_t longest = 80;
    std::string quoted = "'";
    if (token.size() <= longest) {
        quoted.append(token);
    } else {
        // A cut inside a UTF-8 sequence would leave a broken character before the mark.
        std::size_t cut = longest;
        // token[cut] is the first byte dropped. For a three-byte character at offsets 79 to 81,
        // token[80] is a continuation byte, so the cut moves back to 79 and the whole character
        // goes.
        while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xc0) == 0x80)
            --cut;
        quoted.append(token.substr(0, cut)).append("...");
    }
    quoted.push_back('\'');
    return quoted;
}

// Reports the start of the current token, not pos_: an error inside a quoted text points at its
// opening quote, and after a Peek at the peeked token. It does not return.
void Lexer::Fail(const std::string& message) const { throw TextError{tokenLine_, tokenColumn_, message}; }

const char* Lexer::Describe(Token token) {
    switch (token) {
    case Token::end:
        return "the end of the file";
    case Token::newline:
        return "the end of the line";
    case Token::word:
        return "a word";
    case Token::text:
        return "a quoted text";
    case Token::open:
        return "'{'";
    case Token::close:
        return "'}'";
    case Token::openList:
        return "'['";
    case Token::closeList:
        return "']'";
    case Token::equals:
        return "'='";
    case Token::comma:
        return "','";
    case Token::ampersand:
        return "'&'";
    case Token::colon:
        return "':'";
    case Token::slash:
        return "'/'";
    }
    return "a token";
}

void Lexer::SkipBlanksAndComments() {
    for (;;) {
        SkipIndentation();
        while (pos_ < input_.size() && IsBlank(input_[pos_]))
            ++pos_;
        if (pos_ == input_.size())
            return;
        std::string_view rest = input_.substr(pos_);
        if (rest[0] == '#') {
            std::size_t eol = rest.find('\n');
            // Stops before the line end, so that a comment still leaves its newline token.
            pos_ = eol == std::string_view::npos ? input_.size() : pos_ + eol;
        } else if (rest[0] == byteOrderMark[0] && rest.substr(0, byteOrderMark.size()) == byteOrderMark) {
            // A byte-order mark may open any file, and so stand anywhere after files were appended.
            pos_ += byteOrderMark.size();
        } else {
            return;
        }
    }
}

// Scans at most once until the token is taken. Every call sets the token position again, so that a
// Fail after it names the peeked token.
Token Lexer::Peek() {
    if (!peeked_) {
        Token t = Scan();
        peekToken_ = t;
        // Only a text with escapes lives in the decoding buffer; every other value views the input.
        peekOwned_ = t == Token::text && value_.data() == decoded_.data();
        if (peekOwned_) {
            peekDecoded_.swap(decoded_);
            // The view is made after the swap, since a short string keeps its bytes inside the
            // object and an earlier view would point at the wrong buffer.
            peekValue_ = peekDecoded_;
        } else {
            peekValue_ = value_;
        }
        peekStart_ = tokenStart_;
        peekEnd_ = tokenEnd_;
        peekLine_ = tokenLine_;
        peekColumn_ = tokenColumn_;
        peeked_ = true;
    }
    tokenLine_ = peekLine_;
    tokenColumn_ = peekColumn_;
    return peekToken_;
}

Token Lexer::PeekPastNewlines() {
    SkipNewlines();
    return Peek();
}

Token Lexer::NextPastNewlines() {
    // A peeked token that is no newline is already the answer. Otherwise SkipNewlines leaves
    // nothing peeked, which lets ScanHere start at pos_.
    if (peeked_ && peekToken_ != Token::newline)
        return Next();
    SkipNewlines();
    // Every blank and line end is behind: the token begins right here.
    Token t = ScanHere();
    lastEnd_ = tokenEnd_ = pos_;
    return t;
}

void Lexer::SkipNewlines() {
    if (peeked_) {
        if (peekToken_ != Token::newline)
            return;
        // Scanning the peeked newline has already moved pos_ and line_ past it; this only takes
        // it.
        Next();
    }
    // Blank lines, indentation and comments go in one sweep, without making tokens of them.
    for (;;) {
        SkipIndentation();
        if (pos_ < input_.size() && skipBytes.is[static_cast<unsigned char>(input_[pos_])])
            SkipBlanksAndComments();
        if (pos_ >= input_.size() || input_[pos_] != '\n')
            break;
        // Keeps the same books as a newline token taken by Next. With the line end at offset 9,
        // lineStart_ becomes 10, and a token at offset 12 gets column 3.
        lastEnd_ = ++pos_;
        ++line_;
        lineStart_ = pos_;
    }
}

Token Lexer::Next() {
    if (peeked_) {
        peeked_ = false;
        tokenLine_ = peekLine_;
        tokenColumn_ = peekColumn_;
        if (peekOwned_) {
            // The decoded text returns to decoded_, and the view is made anew from there, for the
            // same reason as in Peek.
            decoded_.swap(peekDecoded_);
            value_ = decoded_;
        } else {
            value_ = peekValue_;
        }
        lastEnd_ = peekEnd_;
        return peekToken_;
    }
    Token t = Scan();
    lastEnd_ = tokenEnd_;
    return t;
}

// Takes nothing: the caller goes on with SkipTo or reads the same bytes as tokens. The result is
// raw, with quotes and escapes still in it, and is empty if no path starts here.
std::string_view Lexer::RawPathAhead() {
    if (!peeked_)
        SkipBlanks();
    const char* start = input_.data() + (peeked_ ? peekStart_ : pos_);
    const char* end = input_.data() + input_.size();
    const char* p = start;
    while (p < end) {
        auto c = static_cast<unsigned char>(*p);
        if (pathBytes.is[c]) {
            p = SkipWhile(pathBytes.is, p + 1, end);
        } else if (c == '"') {
            const char* q = SkipWhile(quotedBytes.is, p + 1, end);
            // A backslash and the byte after it are passed as a pair, so an escaped quote does not
            // end the name.
            while (q < end && *q == '\\' && q + 1 < end && q[1] != '\n')
                q = SkipWhile(quotedBytes.is, q + 2, end);
            if (q == end || *q != '"')
                break; // the lexer reports it
            p = q + 1;
        } else {
            break;
        }
    }
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

// Gives the line without taking it; a comment at its end is still included. With a token peeked,
// pos_ is already behind that token, so the answer is empty.
std::string_view Lexer::RestOfLine(std::size_t limit) {
    if (peeked_)
        return {};
    SkipBlanks();
    std::string_view rest = input_.substr(pos_, limit);
    std::size_t end = rest.find('\n');
    // A line that does not end within the limit gives nothing rather than a part. With a limit of
    // 10 and 12 bytes left, ten bytes without a line end return empty; with exactly 10 left they
    // are the last line.
    if (end == std::string_view::npos && rest.size() < input_.size() - pos_)
        return {};
    rest = rest.substr(0, end);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    return rest;
}

// Needs a Peek before it, as peekToken_ is compared without looking at peeked_.
bool Lexer::SkipPeeked(Token token) {
    if (peekToken_ != token)
        return false;
    Next();
    return true;
}

void Lexer::SkipTo(std::size_t offset) {
    // The bytes passed over hold no line end, so the line count stays true.
    peeked_ = false;
    peekOwned_ = false;
    pos_ = offset;
    lastEnd_ = offset;
}

// Needs pos_ at the first byte of a token, since a blank here would fail as unexpected. Sets the
// start, but leaves tokenEnd_ to the caller.
Token Lexer::ScanHere() {
    const char* data = input_.data();
    const std::size_t size = input_.size();
    const std::size_t at = pos_;
    tokenStart_ = at;
    tokenLine_ = line_;
    tokenColumn_ = static_cast<std::uint32_t>(at - lineStart_ + 1);
    if (at >= size) {
        value_ = {};
        // pos_ stays put, so asking again gives the end again.
        return Token::end;
    }
    char c = data[at];
    // Words are most tokens: they are told first, before the other tokens' dispatch.
    if (IsWordByte(static_cast<unsigned char>(c))) {
        const char* p = SkipWhile(wordBytes.is, data + at + 1, data + size);
        value_ = std::string_view(data + at, static_cast<std::size_t>(p - (data + at)));
        pos_ = static_cast<std::size_t>(p - data);
        return Token::word;
    }
    auto single = [&](Token t) {
        value_ = input_.substr(pos_, 1);
        ++pos_;
        return t;
    };
    switch (c) {
    case '\n':
        value_ = input_.substr(pos_, 1);
        ++pos_;
        // The token's position was noted before this, so a newline belongs to the line it ends.
        ++line_;
        lineStart_ = pos_;
        return Token::newline;
    case '{':
        return single(Token::open);
    case '}':
        return single(Token::close);
    case '[':
        return single(Token::openList);
    case ']':
        return single(Token::closeList);
    case '=':
        return single(Token::equals);
    case ',':
        return single(Token::comma);
    case '&':
        return single(Token::ampersand);
    case ':':
        return single(Token::colon);
    case '/':
        return single(Token::slash);
    case '"':
        ScanText();
        return Token::text;
    default:
        Fail("unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
    }
}

void Lexer::ScanText() {
    ++pos_; // the opening quote
    // Most texts hold no escape: they are taken from the input as they stand.
    const char* start = input_.data() + pos_;
    const char* end = input_.data() + input_.size();
    auto find = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* quote = find(start, '"');
    auto length = static_cast<std::size_t>(quote - start);
    // The quote found may be an escaped one, as in "a\"b"; the backslash before it then sends the
    // text to the slow path.
    if (quote != end && !std::memchr(start, '\\', length) && !std::memchr(start, '\n', length)) {
        value_ = std::string_view(start, length);
        pos_ += length + 1;
        return;
    }
    // No closing quote can lie before p, or the fast path would have taken the text. Without a
    // backslash or line end, p is the end of the input and the loop fails at once.
    const char* p = std::min(find(start, '\\'), find(start, '\n'));
    decoded_.assign(start, p);
    pos_ += static_cast<std::size_t>(p - start);
    for (;;) {
        if (pos_ >= input_.size())
            Fail("the quoted text does not end");
        char c = input_[pos_++];
        if (c == '"')
            break;
        if (c == '\n')
            Fail("a quoted text cannot span lines; write \\n");
        if (c != '\\') {
            decoded_.push_back(c);
            continue;
        }
        char e = At(pos_++);
        switch (e) {
        case '\\':
            decoded_.push_back('\\');
            break;
        case '"':
            decoded_.push_back('"');
            break;
        case 'n':
            decoded_.push_back('\n');
            break;
        case 'r':
            decoded_.push_back('\r');
            break;
        case 't':
            decoded_.push_back('\t');
            break;
        case 'x': {
            // Both digits are checked before pos_ moves. For \x4a they are 4 and 10, giving byte
            // 74.
            int high = HexDigit(At(pos_)), low = HexDigit(At(pos_ + 1));
            if (high < 0 || low < 0)
                Fail("\\x must be followed by two hexadecimal digits");
            decoded_.push_back(static_cast<char>(high * 16 + low));
            pos_ += 2;
            break;
        }
        default:
            Fail("unknown escape in a quoted text");
        }
    }
    // This view holds only until decoded_ is changed or swapped.
    value_ = decoded_;
}

bool IsBareWord(std::string_view name) {
    // An empty name has no bytes to form a word, so AppendName writes it as a pair of quotes.
    if (name.empty())
        return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (!IsWordByte(c))
            return false;
    }
    return true;
}

void AppendName(std::string& out, std::string_view name) {
    if (IsBareWord(name))
        out.append(name);
    else
        AppendQuoted(out, name);
}

// Writes what ScanText reads back to the same bytes. Line ends are escaped, so the result stays on
// one line.
void AppendQuoted(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Runs of bytes that stand as they are go in at once.
        const char* run = p;
        while (p < end && !NeedsEscape(static_cast<unsigned char>(*p)))
            ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        auto c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\x");
            // Always two digits, so a digit that follows in the text is not drawn in: byte 1
            // before '2' becomes \x012, read back as byte 1 and '2'.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.push_back('"');
}

} // namespace ormlib
