// Reads a formula's text into its postfix program: a scanner with one token of look-ahead and a recursive
// descent by precedence levels. After a finding the reader repairs what it can and goes on, so that one pass
// tells the author as much as possible; the program of a text with errors is thrown away.

#include "program.h"

#include "kestrin/resource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_set>

namespace nimbex {
namespace {

// Parentheses and calls nested deeper than this are refused: the reader recurses on them, and the stack of
// an evaluation must hold what they leave pending.
constexpr int maxNesting = 32;
// A text full of faults is not worth more reports than this.
constexpr int maxErrors = 25;

// Each level of nesting leaves at most one operand pending per binary precedence level, and a call one more.
static_assert(stackCapacity >= (maxNesting + 1) * 7 + 1);

enum class Tok { end, number, name, op, open, close, comma };

struct Token {
    Tok kind = Tok::end;
    std::string_view text;
    double value = 0.0;
    int line = 1;
    int pos = 1;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsDigit(c) || IsLetter(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
/// Whether the character starts an operator, a parenthesis or a comma.
bool IsOperatorChar(char c) {
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '&':
    case '|':
    case '^':
    case '~':
    case '<':
    case '>':
    case '(':
    case ')':
    case ',':
        return true;
    default:
        return false;
    }
}

struct BinaryOperator {
    std::string_view text;
    int level; // of precedence, from the loosest
    Fn fn;
};

constexpr BinaryOperator binaryOperators[] = {
    {"|", 0, Fn::bitOr},       {"^", 1, Fn::bitXor}, {"&", 2, Fn::bitAnd}, {"<<", 3, Fn::shiftLeft},
    {">>", 3, Fn::shiftRight}, {"+", 4, Fn::add},    {"-", 4, Fn::sub},    {"*", 5, Fn::mul},
    {"/", 5, Fn::div},         {"%", 5, Fn::mod},
};

/// The binary operator that the token stands for; null for anything else.
const BinaryOperator* FindBinary(const Token& t) {
    if (t.kind != Tok::op)
        return nullptr;
    for (const BinaryOperator& o : binaryOperators)
        if (o.text == t.text)
            return &o;
    return nullptr;
}

bool IsArithmetic(Fn fn) { return fn == Fn::add || fn == Fn::sub || fn == Fn::mul || fn == Fn::div; }

// The four arithmetic operators and each group of their steps stand in the same order, so that one offset maps
// an operator to its step in the group that starts at `first`; any other function takes the general step.
static_assert(static_cast<int>(Fn::div) - static_cast<int>(Fn::add) == 3);
static_assert(static_cast<int>(Op::div) - static_cast<int>(Op::add) == 3);
static_assert(static_cast<int>(Op::divValue) - static_cast<int>(Op::addValue) == 3);
Op StepOf(Fn fn, Op first, Op general) {
    if (!IsArithmetic(fn))
        return general;
    return static_cast<Op>(static_cast<int>(first) + static_cast<int>(fn) - static_cast<int>(Fn::add));
}

class Reader {
public:
    Reader(std::string_view text, NbErrorFunction* sink, std::vector<NbFormula::Step>& program)
        : text_(text), sink_(sink), program_(program) {}

    bool Read(int& inputs);

private:
    // Scanning.
    void Next();
    void ScanNumber();
    void ScanOperator();
    void ScanStray();
    int Column() const;
    // The grammar.
    void Formula();
    void Binary(int minLevel);
    void Unary();
    void Primary();
    void Name();
    void Parenthesis();
    void Call(Function function, const Token& name);
    bool Enter();
    void Leave() { --nesting_; }
    // The program.
    void EmitConstant(double value) { program_.push_back({Op::constant, Fn::negate, value}); }
    void EmitInput(std::string_view name);
    void EmitUnary(Fn fn, std::size_t operand);
    void EmitBinary(Fn fn, std::size_t left, std::size_t right);
    // Findings.
    void Report(bool warning, int code, int line, int pos, std::string_view format,
                std::initializer_list<JbInsert> inserts);
    void Error(int code, const Token& at, std::string_view format, std::initializer_list<JbInsert> inserts) {
        Report(false, code, at.line, at.pos, format, inserts);
    }
    void Stop();
    static std::string Describe(const Token& t);

    std::string_view text_;
    NbErrorFunction* sink_;
    std::vector<NbFormula::Step>& program_;
    // Nearly every formula names one variable: it is kept apart, and only further names go into the set.
    std::string_view firstName_;
    std::unordered_set<std::string_view> otherNames_;
    std::size_t at_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
    int nesting_ = 0;
    int errors_ = 0;
    bool stopped_ = false;
    Token cur_;
};

bool Reader::Read(int& inputs) {
    program_.clear();
    // A conversion formula compiles to a few steps: room for them at once spares the growing.
    program_.reserve(8);
    Formula();
    bool ok = errors_ == 0 && !stopped_;
    if (ok && StackDepth(program_) > stackCapacity) {
        Report(false, nbNestedTooDeeply, 0, 0, "the formula is nested too deeply", {});
        ok = false;
    }
    inputs = ok ? static_cast<int>(otherNames_.size()) + (firstName_.empty() ? 0 : 1) : 0;
    if (!ok)
        program_.clear();
    return ok;
}

// --- Scanning

int Reader::Column() const {
    return static_cast<int>(std::min<std::size_t>(at_ - lineStart_ + 1, std::numeric_limits<int>::max()));
}

void Reader::Next() {
    while (!stopped_) {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                ++line_;
                lineStart_ = at_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
                break;
            }
            ++at_;
        }
        cur_ = Token{};
        cur_.line = line_;
        cur_.pos = Column();
        if (at_ == text_.size())
            return;
        char c = text_[at_];
        if (IsDigit(c) || (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
            ScanNumber();
            return;
        }
        if (IsLetter(c)) {
            std::size_t start = at_;
            while (at_ < text_.size() && IsWordChar(text_[at_]))
                ++at_;
            cur_.kind = Tok::name;
            cur_.text = text_.substr(start, at_ - start);
            return;
        }
        if (IsOperatorChar(c)) {
            ScanOperator();
            if (cur_.kind != Tok::end)
                return;
            continue; // a lone '<' or '>' was reported
        }
        ScanStray();
    }
    cur_ = Token{};
}

void Reader::ScanOperator() {
    std::size_t start = at_;
    char c = text_[at_++];
    if (c == '<' || c == '>') {
        if (at_ == text_.size() || text_[at_] != c) {
            cur_.text = text_.substr(start, 1);
            Error(nbUnexpectedCharacter, cur_, "unexpected character '%1'", {cur_.text});
            cur_.kind = Tok::end;
            return;
        }
        ++at_;
    }
    cur_.text = text_.substr(start, at_ - start);
    cur_.kind = c == '(' ? Tok::open : c == ')' ? Tok::close : c == ',' ? Tok::comma : Tok::op;
}

// A byte that starts no token. A run of bytes above 0x7f is one character of some encoding, reported once.
void Reader::ScanStray() {
    std::size_t start = at_;
    auto byte = static_cast<unsigned char>(text_[at_++]);
    if (byte >= 0x80) {
        while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80)
            ++at_;
        Error(nbUnexpectedCharacter, cur_, "unexpected character '%1'", {text_.substr(start, at_ - start)});
    } else if (byte < 0x20 || byte == 0x7f) {
        Error(nbUnexpectedCharacter, cur_, "unexpected control character %1!d!", {int(byte)});
    } else {
        Error(nbUnexpectedCharacter, cur_, "unexpected character '%1'", {text_.substr(start, 1)});
    }
}

void Reader::ScanNumber() {
    std::size_t start = at_;
    bool hex = text_[at_] == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X');
    if (hex)
        at_ += 2;
    // The whole run of characters that may continue a number, so that "12abc" is one malformed number and not
    // a number followed by a name.
    for (char before = at_ > start ? text_[at_ - 1] : '\0'; at_ < text_.size(); ++at_) {
        char c = text_[at_];
        bool sign = !hex && (c == '+' || c == '-') && (before == 'e' || before == 'E');
        if (!IsWordChar(c) && c != '.' && !sign)
            break;
        before = c;
    }
    cur_.kind = Tok::number;
    cur_.text = text_.substr(start, at_ - start);
    std::string_view s = cur_.text;
    if (hex) {
        std::string_view digits = s.substr(2);
        bool valid = !digits.empty();
        for (char c : digits)
            valid = valid && IsHexDigit(c);
        if (!valid) {
            Error(nbMalformedNumber, cur_, "malformed number '%1'", {s});
            return;
        }
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (ec != std::errc()) {
            Error(nbNumberOutOfRange, cur_, "the number '%1' does not fit in 64 bits", {s});
            return;
        }
        cur_.value = static_cast<double>(value);
        return;
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) {
        Error(nbNumberOutOfRange, cur_, "the number '%1' is out of the range of a double", {s});
        return;
    }
    if (ec != std::errc() || end != s.data() + s.size()) {
        Error(nbMalformedNumber, cur_, "malformed number '%1'", {s});
        return;
    }
    cur_.value = value;
    // In C a leading zero makes a number octal; here it is decimal, and the author should know.
    if (s.size() > 1 && s[0] == '0' && s.find_first_not_of("0123456789") == std::string_view::npos)
        Report(true, nbLeadingZero, cur_.line, cur_.pos, "'%1' is read as the decimal number %2, not as octal",
               {s, s.substr(std::min(s.find_first_not_of('0'), s.size() - 1))});
}

// --- The grammar

void Reader::Formula() {
    Next();
    if (cur_.kind == Tok::end) {
        if (errors_ == 0 && !stopped_)
            Error(nbEmptyFormula, cur_, "the formula is empty", {});
        return;
    }
    for (;;) {
        Binary(0);
        if (cur_.kind == Tok::end)
            return;
        // Something follows a complete formula: report it and read on as if it began a new one.
        std::string found = Describe(cur_);
        Error(nbOperatorExpected, cur_, "expected an operator, found %1", {found});
        if (cur_.kind == Tok::close || cur_.kind == Tok::comma) {
            Next();
            if (cur_.kind == Tok::end)
                return;
        }
    }
}

// Precedence climbing: every operator is left-associative, so the right operand takes only tighter operators.
void Reader::Binary(int minLevel) {
    std::size_t left = program_.size();
    Unary();
    for (;;) {
        const BinaryOperator* op = FindBinary(cur_);
        if (!op || op->level < minLevel)
            return;
        Next();
        std::size_t right = program_.size();
        Binary(op->level + 1);
        EmitBinary(op->fn, left, right);
    }
}

// Prefix operators are gathered in a loop, not by recursion, so that a long run of them cannot exhaust the stack.
void Reader::Unary() {
    std::vector<Fn> prefixes;
    while (cur_.kind == Tok::op && (cur_.text == "-" || cur_.text == "+" || cur_.text == "~")) {
        if (cur_.text != "+")
            prefixes.push_back(cur_.text == "-" ? Fn::negate : Fn::complement);
        Next();
    }
    std::size_t operand = program_.size();
    Primary();
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it)
        EmitUnary(*it, operand);
}

void Reader::Primary() {
    switch (cur_.kind) {
    case Tok::number:
        EmitConstant(cur_.value);
        Next();
        return;
    case Tok::name:
        Name();
        return;
    case Tok::open:
        Parenthesis();
        return;
    default: {
        // What is left here (an operator, ')', ',' or the end) belongs to the surroundings: keep it, and let a
        // zero stand for the missing operand.
        std::string found = Describe(cur_);
        Error(nbOperandExpected, cur_, "expected an operand, found %1", {found});
        EmitConstant(0.0);
        return;
    }
    }
}

void Reader::Name() {
    Token name = cur_;
    Next();
    Function function = FindFunction(name.text);
    if (function.arguments > 0 && cur_.kind == Tok::open) {
        Call(function, name);
    } else if (function.arguments > 0) {
        // "sin X": report the missing parenthesis, then take the operand as the argument.
        std::string found = Describe(cur_);
        Error(nbOpenExpected, cur_, "expected '(' after '%1', found %2", {name.text, found});
        if (!Enter())
            return;
        std::size_t operand = program_.size();
        Unary();
        Leave();
        if (function.arguments == 1)
            EmitUnary(function.fn, operand);
    } else if (cur_.kind == Tok::open) {
        Error(nbNotAFunction, name, "'%1' is not a function", {name.text});
        Call(function, name);
    } else {
        EmitInput(name.text);
    }
}

void Reader::Parenthesis() {
    if (!Enter())
        return;
    Next();
    Binary(0);
    if (cur_.kind == Tok::close) {
        Next();
    } else {
        std::string found = Describe(cur_);
        Error(nbCloseExpected, cur_, "expected ')', found %1", {found});
    }
    Leave();
}

void Reader::Call(Function function, const Token& name) {
    if (!Enter())
        return;
    Next();
    std::size_t starts[2] = {};
    int count = 0;
    if (cur_.kind != Tok::close) {
        for (;;) {
            if (count < 2)
                starts[count] = program_.size();
            Binary(0);
            ++count;
            if (cur_.kind != Tok::comma)
                break;
            Next();
        }
    }
    Token end = cur_;
    if (cur_.kind == Tok::close) {
        Next();
    } else {
        std::string found = Describe(cur_);
        Error(nbCloseExpected, cur_, "expected ')', found %1", {found});
    }
    Leave();
    if (function.arguments == 0) {
        EmitConstant(0.0);
    } else if (count != function.arguments) {
        Error(nbArgumentCount, end,
              function.arguments == 1 ? "'%1' takes one argument, not %2!d!" : "'%1' takes two arguments, not %2!d!",
              {name.text, count});
        EmitConstant(0.0);
    } else if (count == 1) {
        EmitUnary(function.fn, starts[0]);
    } else {
        EmitBinary(function.fn, starts[0], starts[1]);
    }
}

bool Reader::Enter() {
    if (++nesting_ <= maxNesting)
        return true;
    --nesting_;
    Error(nbNestedTooDeeply, cur_, "the formula is nested more than %1!d! levels deep", {maxNesting});
    Stop();
    return false;
}

// --- The program

void Reader::EmitInput(std::string_view name) {
    if (firstName_.empty())
        firstName_ = name;
    else if (name != firstName_)
        otherNames_.insert(name);
    program_.push_back({Op::input, Fn::negate, 0.0});
}

// A function of constants is computed now, unless it fails: then the formula fails when it is evaluated.
void Reader::EmitUnary(Fn fn, std::size_t operand) {
    if (program_.size() == operand + 1 && program_.back().op == Op::constant) {
        double v = ApplyUnary(fn, program_.back().value);
        if (Finite(v)) {
            program_.back().value = v;
            return;
        }
    }
    program_.push_back({Op::unary, fn, 0.0});
}

void Reader::EmitBinary(Fn fn, std::size_t left, std::size_t right) {
    bool rightConstant = program_.size() == right + 1 && program_[right].op == Op::constant;
    if (!rightConstant) {
        program_.push_back({StepOf(fn, Op::add, Op::binary), fn, 0.0});
        return;
    }
    double b = program_[right].value;
    program_.pop_back();
    if (right == left + 1 && program_[left].op == Op::constant) {
        double v = ApplyBinary(fn, program_[left].value, b);
        if (Finite(v)) {
            program_[left].value = v;
            return;
        }
    }
    // A square is a multiplication, which rounds once, where the general power may be a unit off in the last
    // place.
    if (fn == Fn::pow && b == 2.0) {
        program_.push_back({Op::square, fn, 0.0});
        return;
    }
    // The variable with up to two constants right beside it becomes one step.
    if (right == left + 1 && IsArithmetic(fn)) {
        NbFormula::Step& start = program_[left];
        if (start.op == Op::input) {
            start = {Op::inputValue, fn, b};
            return;
        }
        if (start.op == Op::inputValue) {
            start.op = Op::inputPair;
            start.fn2 = fn;
            start.value2 = b;
            return;
        }
    }
    program_.push_back({StepOf(fn, Op::addValue, Op::binaryValue), fn, b});
}

// --- Findings

void Reader::Report(bool warning, int code, int line, int pos, std::string_view format,
                    std::initializer_list<JbInsert> inserts) {
    if (stopped_)
        return;
    if (!warning)
        ++errors_;
    // Without a sink nobody hears the findings, so the first error ends the reading.
    bool goOn = sink_ ? sink_->Error(warning, code, JbFormatMessage(format, inserts), line, pos) : warning;
    if (!goOn || errors_ >= maxErrors)
        Stop();
}

void Reader::Stop() {
    stopped_ = true;
    cur_ = Token{};
}

std::string Reader::Describe(const Token& t) {
    if (t.kind == Tok::end)
        return "the end of the formula";
    constexpr std::size_t longest = 32;
    if (t.text.size() > longest)
        return "'" + std::string(t.text.substr(0, longest)) + "...'";
    return "'" + std::string(t.text) + "'";
}

} // namespace

bool Compile(std::string_view text, NbErrorFunction* sink, std::vector<NbFormula::Step>& program, int& inputs) {
    return Reader(text, sink, program).Read(inputs);
}

} // namespace nimbex
