#include "lexer.h"

namespace ormlib {
namespace {

bool IsWordByte(unsigned char c) {
    if (c <= 0x20 || c >= 0x7f)
        return false;
    switch (c) {
    case '{':
    case '}':
    case '[':
    case ']':
    case '=':
    case ',':
    case '&':
    case ':':
    case '/':
    case '"':
    case '#':
    case '\\':
        return false;
    default:
        return true;
    }
}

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
    for (;;) {
        char c = At(pos_);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '#') {
            while (pos_ < input_.size() && input_[pos_] != '\n')
                ++pos_;
        } else if (input_.substr(pos_, byteOrderMark.size()) == byteOrderMark) {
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
        peekDecoded_ = decoded_;
        peekValue_ = t == Token::text ? std::string_view(peekDecoded_) : value_;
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
        if (peekToken_ == Token::text) {
            decoded_.swap(peekDecoded_);
            value_ = decoded_;
        } else {
            value_ = peekValue_;
        }
        return peekToken_;
    }
    return Scan();
}

Token Lexer::Scan() {
    SkipBlanks();
    tokenLine_ = line_;
    tokenColumn_ = static_cast<std::uint32_t>(pos_ - lineStart_ + 1);
    if (pos_ >= input_.size()) {
        value_ = {};
        return Token::end;
    }
    char c = input_[pos_];
    auto single = [&](Token t) {
        value_ = input_.substr(pos_, 1);
        ++pos_;
        return t;
    };
    switch (c) {
    case '\n':
        value_ = input_.substr(pos_, 1);
        ++pos_;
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
        break;
    }
    if (!IsWordByte(static_cast<unsigned char>(c)))
        Fail("unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
    std::size_t start = pos_;
    while (pos_ < input_.size() && IsWordByte(static_cast<unsigned char>(input_[pos_])))
        ++pos_;
    value_ = input_.substr(start, pos_ - start);
    return Token::word;
}

void Lexer::ScanText() {
    decoded_.clear();
    ++pos_; // the opening quote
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
    value_ = decoded_;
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
