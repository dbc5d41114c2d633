// Reads a formula's text into its postfix program: a scanner with one token of look-ahead and a recursive
// descent by precedence levels. After a finding the reader repairs what it can and goes on, so that one pass
// tells the author as much as possible; the program of a text with errors is thrown away.
//
// The scanner makes nothing for a token: a token is a kind, a place and a span of the text, and a number's value is
// taken as its digits are scanned wherever that is exact.

#include "program.h"

#include "kestrin/resource.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace nimbex {
namespace {

// Parentheses and calls nested deeper than this are refused: the reader recurses on them, and the stack of
// an evaluation must hold what they leave pending.
constexpr int maxNesting = 32;
// A text full of faults is not worth more reports than this.
constexpr int maxErrors = 25;

// Each level of nesting leaves at most one operand pending per binary precedence level, and a call one more.
static_assert(stackCapacity >= (maxNesting + 1) * 7 + 1);

enum class Tok : std::uint8_t { end, number, name, op, open, close, comma };

/// What a byte is to the scanner.
enum class Class : std::uint8_t { other, blank, newline, digit, dot, letter, op, open, close, comma };

constexpr std::array<Class, 256> classes = [] {
    std::array<Class, 256> table{};
    for (char c : std::string_view(" \t\r\f\v"))
        table[static_cast<unsigned char>(c)] = Class::blank;
    table['\n'] = Class::newline;
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<unsigned char>(c)] = Class::digit;
    table['.'] = Class::dot;
    for (char c = 'a'; c <= 'z'; ++c)
        table[static_cast<unsigned char>(c)] = Class::letter;
    for (char c = 'A'; c <= 'Z'; ++c)
        table[static_cast<unsigned char>(c)] = Class::letter;
    table['_'] = Class::letter;
    for (char c : std::string_view("+-*/%&|^~<>"))
        table[static_cast<unsigned char>(c)] = Class::op;
    table['('] = Class::open;
    table[')'] = Class::close;
    table[','] = Class::comma;
    return table;
}();

Class ClassOf(char c) { return classes[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return ClassOf(c) == Class::digit; }
bool IsWordChar(char c) { return ClassOf(c) == Class::digit || ClassOf(c) == Class::letter; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsPrefix(char c) { return c == '-' || c == '+' || c == '~'; }

struct BinaryOperator {
    int level; // of precedence, from the loosest
    Fn fn;
};

/// The binary operator of the operator token that begins with `c`; null for '~', which is a prefix only.
const BinaryOperator* FindBinary(char c) {
    static constexpr BinaryOperator bitOr{0, Fn::bitOr}, bitXor{1, Fn::bitXor}, bitAnd{2, Fn::bitAnd},
        shiftLeft{3, Fn::shiftLeft}, shiftRight{3, Fn::shiftRight}, add{4, Fn::add}, sub{4, Fn::sub}, mul{5, Fn::mul},
        div{5, Fn::div}, mod{5, Fn::mod};
    switch (c) {
    case '|':
        return &bitOr;
    case '^':
        return &bitXor;
    case '&':
        return &bitAnd;
    case '<':
        return &shiftLeft;
    case '>':
        return &shiftRight;
    case '+':
        return &add;
    case '-':
        return &sub;
    case '*':
        return &mul;
    case '/':
        return &div;
    case '%':
        return &mod;
    default:
        return nullptr;
    }
}

/// Where a token begins in the text.
struct Place {
    int line = 1;
    int pos = 1;
};

// A decimal number of at most this mantissa and a power of ten up to maxExactPower either way is the quotient or
// product of two doubles that hold it exactly, and so one rounding gives it as the full conversion would.
constexpr std::uint64_t maxExactMantissa = std::uint64_t{1} << 53;
constexpr int maxExactPower = 22;
// Fraction digits and exponents longer than this are left to the full conversion, so that counting them cannot
// overflow.
constexpr int longestPart = 100000;
constexpr double powersOfTen[maxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsArithmetic(Fn fn) { return fn == Fn::add || fn == Fn::sub || fn == Fn::mul || fn == Fn::div; }

// The four arithmetic operators and the group of their steps on two entries stand in the same order, so that one
// offset maps an operator to its step; any other function takes the general step.
static_assert(static_cast<int>(Fn::div) - static_cast<int>(Fn::add) == 3);
static_assert(static_cast<int>(Op::div) - static_cast<int>(Op::add) == 3);
Op StepOf(Fn fn) {
    if (!IsArithmetic(fn))
        return Op::binary;
    return static_cast<Op>(static_cast<int>(Op::add) + static_cast<int>(fn) - static_cast<int>(Fn::add));
}

/// The steps as the reader makes them: in place up to a length that nearly every formula stays within, beyond it on
/// the heap.
/// The step that runs `first` and `second`, two steps on the top with a value each, as one; end for none.
Op PairOf(Op first, Op second) {
    static_assert(static_cast<int>(Op::mulValue) == static_cast<int>(Op::addValue) + 1);
    static_assert(static_cast<int>(Op::divValue) == static_cast<int>(Op::addValue) + 2);
    // By the first step, then the second, each of addValue, mulValue and divValue.
    static constexpr Op pairs[3][3] = {
        {Op::end, Op::addMul, Op::addDiv}, {Op::mulAdd, Op::end, Op::end}, {Op::divAdd, Op::end, Op::end}};
    auto row = static_cast<unsigned>(first) - static_cast<unsigned>(Op::addValue);
    auto column = static_cast<unsigned>(second) - static_cast<unsigned>(Op::addValue);
    return row < 3 && column < 3 ? pairs[row][column] : Op::end;
}

class Steps {
public:
    Steps() = default;
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    std::size_t size() const { return size_; }
    NbFormula::Step& operator[](std::size_t i) { return data_[i]; }
    NbFormula::Step& back() { return data_[size_ - 1]; }
    void push_back(const NbFormula::Step& step) {
        if (size_ == capacity_)
            Grow();
        data_[size_++] = step;
    }
    void pop_back() { --size_; }
    void erase(std::size_t i) {
        std::copy(data_ + i + 1, data_ + size_, data_ + i);
        --size_;
    }
    std::span<const NbFormula::Step> View() const { return {data_, size_}; }

private:
    [[gnu::noinline]] void Grow() {
        if (heap_.empty())
            heap_.assign(data_, data_ + size_);
        heap_.resize(2 * capacity_);
        data_ = heap_.data();
        capacity_ = heap_.size();
    }

    std::array<NbFormula::Step, 32> local_;
    std::vector<NbFormula::Step> heap_;
    NbFormula::Step* data_ = local_.data();
    std::size_t size_ = 0;
    std::size_t capacity_ = local_.size();
};

class Reader {
public:
    Reader(std::string_view text, NbErrorFunction* sink) : text_(text), sink_(sink) {}

    /// Reads the formula; false when it has errors. `inputs` is then its number of variables, and Program() its
    /// steps.
    bool Read(int& inputs);
    std::span<const NbFormula::Step> Program() const { return program_.View(); }

private:
    // Scanning.
    void Next();
    void SkipBlanks();
    void ScanNumber();
    bool ScanDecimal();
    void ScanRun(bool hex);
    void ScanHex();
    void ScanOperator();
    [[gnu::noinline]] void ScanStray();
    int Column() const;
    /// The byte at i, or NUL past the end: a NUL continues nothing, as the end does not.
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    /// The text of the present token.
    std::string_view Text() const { return text_.substr(start_, at_ - start_); }
    // The grammar.
    void Formula();
    void Binary(int minLevel);
    void Unary();
    void Primary();
    void Name();
    void Parenthesis();
    void Call(Function function, std::string_view name);
    bool Enter();
    void Leave() { --nesting_; }
    // The program.
    void EmitConstant(double value) { program_.push_back({Op::constant, Fn::negate, value}); }
    void EmitInput(std::string_view name);
    void EmitUnary(Fn fn, std::size_t operand);
    void EmitBinary(Fn fn, std::size_t left, std::size_t right);
    bool EmitWithValue(Fn fn, double b);
    bool EmitWithLeftValue(Fn fn, std::size_t left);
    void Finish();
    // Findings.
    void Report(bool warning, int code, int line, int pos, std::string_view format,
                std::initializer_list<JbInsert> inserts);
    void Error(int code, Place at, std::string_view format, std::initializer_list<JbInsert> inserts) {
        Report(false, code, at.line, at.pos, format, inserts);
    }
    void Stop();
    std::string Describe() const;

    std::string_view text_;
    NbErrorFunction* sink_;
    Steps program_;
    // Nearly every formula names one variable: it is kept apart, and only further names go into the set, which is
    // made for the first of them.
    std::string_view firstName_;
    std::optional<std::unordered_set<std::string_view>> otherNames_;
    std::size_t at_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
    int nesting_ = 0;
    int errors_ = 0;
    bool stopped_ = false;
    // The present token: its kind, its text from start_ to at_, its place, a number's value and an operator's
    // meaning between two operands (null for '~').
    Tok tok_ = Tok::end;
    std::size_t start_ = 0;
    Place place_;
    double value_ = 0.0;
    const BinaryOperator* binary_ = nullptr;
};

bool Reader::Read(int& inputs) {
    Formula();
    bool ok = errors_ == 0 && !stopped_;
    if (ok)
        Finish();
    // A program holds at least as many steps as entries at once.
    if (ok && program_.size() > stackCapacity && StackDepth(program_.View()) > stackCapacity) {
        Report(false, nbNestedTooDeeply, 0, 0, "the formula is nested too deeply", {});
        ok = false;
    }
    inputs = ok ? static_cast<int>(otherNames_ ? otherNames_->size() : 0) + (firstName_.empty() ? 0 : 1) : 0;
    return ok;
}

// --- Scanning

int Reader::Column() const {
    return static_cast<int>(std::min<std::size_t>(at_ - lineStart_ + 1, std::numeric_limits<int>::max()));
}

void Reader::SkipBlanks() {
    std::size_t i = at_;
    for (Class c; (c = ClassOf(At(i))) == Class::blank || c == Class::newline; ++i) {
        if (c == Class::newline) {
            ++line_;
            lineStart_ = i + 1;
        }
    }
    at_ = i;
}

// Every path ends in a call or none, so that the common tokens cost no saved registers. A byte that was reported
// scans again from the next; the errors end the reading before that recurses far.
void Reader::Next() {
    if (stopped_) {
        tok_ = Tok::end;
        return;
    }
    SkipBlanks();
    start_ = at_;
    place_ = {line_, Column()};
    if (at_ == text_.size()) {
        tok_ = Tok::end;
        return;
    }
    switch (ClassOf(text_[at_])) {
    case Class::digit:
        ScanNumber();
        return;
    case Class::dot:
        if (at_ + 1 < text_.size() && IsDigit(text_[at_ + 1])) {
            ScanNumber();
            return;
        }
        ++at_;
        ScanStray();
        return;
    case Class::letter: {
        std::size_t i = at_ + 1;
        while (IsWordChar(At(i)))
            ++i;
        at_ = i;
        tok_ = Tok::name;
        return;
    }
    case Class::op:
        ScanOperator();
        return;
    case Class::open:
        ++at_;
        tok_ = Tok::open;
        return;
    case Class::close:
        ++at_;
        tok_ = Tok::close;
        return;
    case Class::comma:
        ++at_;
        tok_ = Tok::comma;
        return;
    default:
        ++at_;
        ScanStray();
        return;
    }
}

// A '<' or '>' that does not begin a shift is reported, and the scan goes on after it.
void Reader::ScanOperator() {
    char c = text_[at_++];
    if (c == '<' || c == '>') {
        if (at_ == text_.size() || text_[at_] != c) {
            ScanStray();
            return;
        }
        ++at_;
    }
    tok_ = Tok::op;
    binary_ = FindBinary(c);
}

// A byte that starts no token, or a '<' or '>' alone, reported before the scan goes on after it. A run of bytes above
// 0x7f is one character of some encoding, reported once. Apart from the common tokens, so that those need no
// registers saved.
void Reader::ScanStray() {
    auto byte = static_cast<unsigned char>(text_[start_]);
    if (byte >= 0x80) {
        while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80)
            ++at_;
        Error(nbUnexpectedCharacter, place_, "unexpected character '%1'", {Text()});
    } else if (byte < 0x20 || byte == 0x7f) {
        Error(nbUnexpectedCharacter, place_, "unexpected control character %1!d!", {int(byte)});
    } else {
        Error(nbUnexpectedCharacter, place_, "unexpected character '%1'", {Text()});
    }
    Next();
}

void Reader::ScanNumber() {
    tok_ = Tok::number;
    value_ = 0.0;
    if (text_[at_] == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
        ScanHex();
        return;
    }
    if (!ScanDecimal()) {
        // Not a plain decimal number, or not one whose value is exact: the rest of its run, then the full
        // conversion.
        ScanRun(false);
        std::string_view s = Text();
        double value = 0.0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
        if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) {
            Error(nbNumberOutOfRange, place_, "the number '%1' is out of the range of a double", {s});
            return;
        }
        if (ec != std::errc() || end != s.data() + s.size()) {
            Error(nbMalformedNumber, place_, "malformed number '%1'", {s});
            return;
        }
        value_ = value;
    }
    // In C a leading zero makes a number octal; here it is decimal, and the author should know.
    std::string_view s = Text();
    if (s.size() > 1 && s[0] == '0' && std::all_of(s.begin(), s.end(), IsDigit))
        Report(true, nbLeadingZero, place_.line, place_.pos, "'%1' is read as the decimal number %2, not as octal",
               {s, s.substr(std::min(s.find_first_not_of('0'), s.size() - 1))});
}

// Digits, a point with digits and an exponent, the value taken as they come. False where what follows would go on
// with the number, or where the value would not be exact: the scan then stops within the number.
bool Reader::ScanDecimal() {
    std::size_t i = at_;
    std::uint64_t mantissa = 0;
    int power = 0;
    bool exact = true;
    auto digits = [&](bool fraction) {
        for (char c; IsDigit(c = At(i)); ++i) {
            if (fraction && power == -longestPart) {
                exact = false;
                continue;
            }
            power -= fraction ? 1 : 0;
            if (mantissa > (maxExactMantissa - 9) / 10)
                exact = false;
            else
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        }
    };
    digits(false);
    if (At(i) == '.') {
        ++i;
        digits(true);
    }
    if (At(i) == 'e' || At(i) == 'E') {
        bool negative = At(++i) == '-';
        if (At(i) == '+' || At(i) == '-')
            ++i;
        int exponent = 0;
        bool any = false;
        for (char c; IsDigit(c = At(i)); ++i, any = true) {
            if (exponent > longestPart)
                exact = false;
            else
                exponent = exponent * 10 + (c - '0');
        }
        exact = exact && any;
        power += negative ? -exponent : exponent;
    }
    at_ = i;
    if (IsWordChar(At(i)) || At(i) == '.' || !exact || power < -maxExactPower || power > maxExactPower)
        return false;
    auto m = static_cast<double>(mantissa);
    value_ = power < 0 ? m / powersOfTen[-power] : m * powersOfTen[power];
    return true;
}

// The whole run of characters that may continue a number, so that "12abc" is one malformed number and not a number
// followed by a name.
void Reader::ScanRun(bool hex) {
    for (char before = at_ > start_ ? text_[at_ - 1] : '\0'; at_ < text_.size(); ++at_) {
        char c = text_[at_];
        bool sign = !hex && (c == '+' || c == '-') && (before == 'e' || before == 'E');
        if (!IsWordChar(c) && c != '.' && !sign)
            break;
        before = c;
    }
}

void Reader::ScanHex() {
    at_ += 2;
    ScanRun(true);
    std::string_view s = Text();
    std::string_view digits = s.substr(2);
    bool valid = !digits.empty();
    for (char c : digits)
        valid = valid && IsHexDigit(c);
    if (!valid) {
        Error(nbMalformedNumber, place_, "malformed number '%1'", {s});
        return;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc()) {
        Error(nbNumberOutOfRange, place_, "the number '%1' does not fit in 64 bits", {s});
        return;
    }
    value_ = static_cast<double>(value);
}

// --- The grammar

void Reader::Formula() {
    Next();
    if (tok_ == Tok::end) {
        if (errors_ == 0 && !stopped_)
            Error(nbEmptyFormula, place_, "the formula is empty", {});
        return;
    }
    for (;;) {
        Binary(0);
        if (tok_ == Tok::end)
            return;
        // Something follows a complete formula: report it and read on as if it began a new one.
        std::string found = Describe();
        Error(nbOperatorExpected, place_, "expected an operator, found %1", {found});
        if (tok_ == Tok::close || tok_ == Tok::comma) {
            Next();
            if (tok_ == Tok::end)
                return;
        }
    }
}

// Precedence climbing: every operator is left-associative, so the right operand takes only tighter operators.
void Reader::Binary(int minLevel) {
    std::size_t left = program_.size();
    Unary();
    for (;;) {
        const BinaryOperator* op = tok_ == Tok::op ? binary_ : nullptr;
        if (!op || op->level < minLevel)
            return;
        Next();
        std::size_t right = program_.size();
        Binary(op->level + 1);
        EmitBinary(op->fn, left, right);
    }
}

// Prefix operators are gathered in a loop, not by recursion, so that a long run of them cannot exhaust the stack.
// They are not kept either: the text before the operand holds them, with nothing between but blanks, '+' and bytes
// that were reported, and they apply from the one nearest the operand outward.
void Reader::Unary() {
    std::size_t from = start_;
    while (tok_ == Tok::op && IsPrefix(text_[start_]))
        Next();
    std::size_t to = start_;
    std::size_t operand = program_.size();
    Primary();
    for (std::size_t i = to; i > from; --i) {
        if (text_[i - 1] == '-')
            EmitUnary(Fn::negate, operand);
        else if (text_[i - 1] == '~')
            EmitUnary(Fn::complement, operand);
    }
}

void Reader::Primary() {
    switch (tok_) {
    case Tok::number:
        EmitConstant(value_);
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
        std::string found = Describe();
        Error(nbOperandExpected, place_, "expected an operand, found %1", {found});
        EmitConstant(0.0);
        return;
    }
    }
}

void Reader::Name() {
    std::string_view name = Text();
    Place at = place_;
    Next();
    Function function = FindFunction(name);
    if (function.arguments > 0 && tok_ == Tok::open) {
        Call(function, name);
    } else if (function.arguments > 0) {
        // "sin X": report the missing parenthesis, then take the operand as the argument.
        std::string found = Describe();
        Error(nbOpenExpected, place_, "expected '(' after '%1', found %2", {name, found});
        if (!Enter())
            return;
        std::size_t operand = program_.size();
        Unary();
        Leave();
        if (function.arguments == 1)
            EmitUnary(function.fn, operand);
    } else if (tok_ == Tok::open) {
        Error(nbNotAFunction, at, "'%1' is not a function", {name});
        Call(function, name);
    } else {
        EmitInput(name);
    }
}

void Reader::Parenthesis() {
    if (!Enter())
        return;
    Next();
    Binary(0);
    if (tok_ == Tok::close) {
        Next();
    } else {
        std::string found = Describe();
        Error(nbCloseExpected, place_, "expected ')', found %1", {found});
    }
    Leave();
}

void Reader::Call(Function function, std::string_view name) {
    if (!Enter())
        return;
    Next();
    std::size_t starts[2] = {};
    int count = 0;
    if (tok_ != Tok::close) {
        for (;;) {
            if (count < 2)
                starts[count] = program_.size();
            Binary(0);
            ++count;
            if (tok_ != Tok::comma)
                break;
            Next();
        }
    }
    Place end = place_;
    if (tok_ == Tok::close) {
        Next();
    } else {
        std::string found = Describe();
        Error(nbCloseExpected, place_, "expected ')', found %1", {found});
    }
    Leave();
    if (function.arguments == 0) {
        EmitConstant(0.0);
    } else if (count != function.arguments) {
        Error(nbArgumentCount, end,
              function.arguments == 1 ? "'%1' takes one argument, not %2!d!" : "'%1' takes two arguments, not %2!d!",
              {name, count});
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
    Error(nbNestedTooDeeply, place_, "the formula is nested more than %1!d! levels deep", {maxNesting});
    Stop();
    return false;
}

// --- The program

void Reader::EmitInput(std::string_view name) {
    if (firstName_.empty())
        firstName_ = name;
    else if (name != firstName_)
        (otherNames_ ? *otherNames_ : otherNames_.emplace()).insert(name);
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
    program_.push_back({fn == Fn::negate ? Op::negate : Op::unary, fn, 0.0});
}

void Reader::EmitBinary(Fn fn, std::size_t left, std::size_t right) {
    bool leftConstant = right == left + 1 && program_[left].op == Op::constant;
    bool rightConstant = program_.size() == right + 1 && program_[right].op == Op::constant;
    if (rightConstant) {
        double b = program_[right].value;
        program_.pop_back();
        if (leftConstant) {
            double v = ApplyBinary(fn, program_[left].value, b);
            if (Finite(v)) {
                program_[left].value = v;
                return;
            }
        }
        if (!EmitWithValue(fn, b))
            program_.push_back({Op::binaryValue, fn, b});
        return;
    }
    if (!(leftConstant && EmitWithLeftValue(fn, left)))
        program_.push_back({StepOf(fn), fn, 0.0});
}

// The top combined with the constant b in one step, where a step gives exactly what the operator gives.
bool Reader::EmitWithValue(Fn fn, double b) {
    switch (fn) {
    case Fn::add:
        program_.push_back({Op::addValue, fn, b});
        return true;
    case Fn::sub:
        program_.push_back({Op::addValue, Fn::add, -b});
        return true;
    case Fn::mul:
        program_.push_back({Op::mulValue, fn, b});
        return true;
    case Fn::div:
        program_.push_back({Op::divValue, fn, b});
        return true;
    case Fn::pow:
        // A square is a multiplication, which rounds once, where the general power may be a unit off in the last
        // place.
        if (b != 2.0)
            return false;
        program_.push_back({Op::square, fn, 0.0});
        return true;
    default:
        return false;
    }
}

// The constant at `left` combined with the operand after it in one step, which leaves the constant out: a sum and a
// product are the same in either order.
bool Reader::EmitWithLeftValue(Fn fn, std::size_t left) {
    static constexpr Op steps[] = {Op::addValue, Op::valueSub, Op::mulValue, Op::valueDiv};
    if (!IsArithmetic(fn))
        return false;
    double a = program_[left].value;
    program_.erase(left);
    program_.push_back({steps[static_cast<int>(fn) - static_cast<int>(Fn::add)], fn, a});
    return true;
}

// The machine starts with the variable on top, where nearly every program starts. A linear conversion or its inverse,
// two steps on the top, runs as one.
void Reader::Finish() {
    if (program_[0].op == Op::input)
        program_.erase(0);
    program_.push_back({Op::end, Fn::negate, 0.0});
    if (program_.size() == 3) {
        Op pair = PairOf(program_[0].op, program_[1].op);
        if (pair != Op::end)
            program_[0].op = pair;
    }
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
    tok_ = Tok::end;
}

std::string Reader::Describe() const {
    if (tok_ == Tok::end)
        return "the end of the formula";
    constexpr std::size_t longest = 32;
    std::string_view text = Text();
    if (text.size() > longest)
        return "'" + std::string(text.substr(0, longest)) + "...'";
    return "'" + std::string(text) + "'";
}

} // namespace

bool Compile(std::string_view text, NbErrorFunction* sink, std::span<NbFormula::Step> room,
             std::vector<NbFormula::Step>& longer, const NbFormula::Step*& program, int& inputs) {
    Reader reader(text, sink);
    if (!reader.Read(inputs))
        return false;
    std::span<const NbFormula::Step> steps = reader.Program();
    if (steps.size() <= room.size()) {
        std::copy(steps.begin(), steps.end(), room.begin());
        program = room.data();
    } else {
        longer.assign(steps.begin(), steps.end());
        program = longer.data();
    }
    return true;
}

} // namespace nimbex
