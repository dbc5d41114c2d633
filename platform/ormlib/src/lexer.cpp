#include "lexer.h"

namespace ormlib {
namespace {

struct WordBytes {
    bool table[256] = {};
    constexpr WordBytes() {
        for (int c = 0x21; c < 0x7f; ++c)
            table[c] = true;
        for (char c : std::string_view("{}[]=,&:/\"#\\"))
            table[static_cast<unsigned char>(c)] = false;
    }
};
constexpr WordBytes wordBytes;

bool IsWordByte(unsigned char c) { return wordBytes.table[c]; }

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

void Lexer::SkipBlanks() {
    const char* data = input_.data();
    const std::size_t size = input_.size();
    for (;;) {
        while (pos_ < size && (data[pos_] == ' ' || data[pos_] == '\t' || data[pos_] == '\r'))
            ++pos_;
        if (pos_ >= size)
            return;
        char c = data[pos_];
        if (c == '#') {
            while (pos_ < size && data[pos_] != '\n')
                ++pos_;
        } else if (c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == byteOrderMark[0] && input_.substr(pos_, byteOrderMark.size()) == byteOrderMark) {
            // A byte-order mark may open any file, and so stand anywhere after files were appended.
            pos_ += byteOrderMark.size();
        } else {
            return;
        }
    }
}

Token Lexer::Peek() {
    if (!peeked_) {
        Token t = Scan();
        peekToken_ = t;
        peekValue_ = value_;
        peekLine_ = tokenLine_;
        peekColumn_ = tokenColumn_;
        peeked_ = true;
    }
    tokenLine_ = peekLine_;
    tokenColumn_ = peekColumn_;
    return peekToken_;
}

Token Lexer::PeekPastNewlines() {
    while (Peek() == Token::newline)
        Next();
    return Peek();
}

Token Lexer::Next() {
    if (peeked_) {
        peeked_ = false;
        tokenLine_ = peekLine_;
        tokenColumn_ = peekColumn_;
        value_ = peekValue_;
        return peekToken_;
    }
    return Scan();
}

Token Lexer::Scan() {
    SkipBlanks();
    tokenLine_ = line_;
    tokenColumn_ = static_cast<std::uint32_t>(pos_ - lineStart_ + 1);
    const char* data = input_.data();
    const std::size_t size = input_.size();
    if (pos_ >= size) {
        value_ = {};
        return Token::end;
    }
    const char c = data[pos_];
    Token single = Token::end;
    switch (c) {
    case '\n':
        value_ = std::string_view(data + pos_, 1);
        ++pos_;
        ++line_;
        lineStart_ = pos_;
        return Token::newline;
    case '{':
        single = Token::open;
        break;
    case '}':
        single = Token::close;
        break;
    case '[':
        single = Token::openList;
        break;
    case ']':
        single = Token::closeList;
        break;
    case '=':
        single = Token::equals;
        break;
    case ',':
        single = Token::comma;
        break;
    case '&':
        single = Token::ampersand;
        break;
    case ':':
        single = Token::colon;
        break;
    case '/':
        single = Token::slash;
        break;
    case '"':
        ScanText();
        return Token::text;
    default:
        break;
    }
    if (single != Token::end) {
        value_ = std::string_view(data + pos_, 1);
        ++pos_;
        return single;
    }
    if (!IsWordByte(static_cast<unsigned char>(c)))
        Fail("unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
    std::size_t start = pos_;
    while (pos_ < size && IsWordByte(static_cast<unsigned char>(data[pos_])))
        ++pos_;
    value_ = std::string_view(data + start, pos_ - start);
    return Token::word;
}

void Lexer::ScanText() {
    std::size_t start = ++pos_; // past the opening quote
    while (pos_ < input_.size()) {
        char c = input_[pos_];
        if (c == '"') {
            value_ = std::string_view(input_.data() + start, pos_ - start);
            ++pos_;
            return;
        }
        if (c == '\\' || c == '\n')
            break;
        ++pos_;
    }
    std::string& decoded = buffers_[nextBuffer_];
    nextBuffer_ ^= 1;
    decoded.assign(input_.substr(start, pos_ - start));
    for (;;) {
        if (pos_ >= input_.size())
            Fail("the quoted text does not end");
        char c = input_[pos_++];
        if (c == '"')
            break;
        if (c == '\n')
            Fail("a quoted text cannot span lines; write \\n");
        if (c != '\\') {
            decoded.push_back(c);
            continue;
        }
        char e = At(pos_++);
        switch (e) {
        case '\\':
            decoded.push_back('\\');
            break;
        case '"':
            decoded.push_back('"');
            break;
        case 'n':
            decoded.push_back('\n');
            break;
        case 'r':
            decoded.push_back('\r');
            break;
        case 't':
            decoded.push_back('\t');
            break;
        case 'x': {
            int high = HexDigit(At(pos_)), low = HexDigit(At(pos_ + 1));
            if (high < 0 || low < 0)
                Fail("\\x must be followed by two hexadecimal digits");
            decoded.push_back(static_cast<char>(high * 16 + low));
            pos_ += 2;
            break;
        }
        default:
            Fail("unknown escape in a quoted text");
        }
    }
    value_ = decoded;
}

bool IsBareWord(std::string_view name) {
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

void AppendQuoted(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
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
            if (c < 0x20 || c == 0x7f) {
                out.append("\\x");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

} // namespace ormlib
