// Value expressions: reading the text into a tree, storing the tree as embedded entities, evaluating it with
// C-like arithmetic, and writing it back as text.

#include "vorl/cdesc.h"
#include "vorl/messages.h"
#include "vorl/values.h"

#include "kvvorl/library.h"

#include "ormlib/manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

using EValType = KvValExpression::EValType;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Faults

enum Fault : std::int32_t {
    ConstantOfOtherKind = 1,
    ConstantWithoutValue = 2,
    TooDeep = 3,
    DivisionByZero = 4,
    ModuloOfReals = 5,
    ModuloByZero = 6,
    OperatorMissing = 7,
    LeftOperandMissing = 8,
    RightOperandMissing = 9,
    OperandsMissing = 10,
    DefineGone = 11,
    HexDigitExpected = 12,
    HexBeyond32Bits = 13,
    DigitAroundPoint = 14,
    ExponentDigitsExpected = 17,
    RealBeyondRange = 18,
    IntegerBeyondRange = 20,
    ParenthesisNotClosed = 21,
    DefineNotFound = 22,
    DefineNotANumber = 23,
    FactorExpected = 24,
    EndInsteadOfFactor = 25,
    DivisionByZeroConstant = 26,
    ModuloByZeroConstant = 27,
    ModuloOfRealConstant = 28,
    CharactersLeft = 29,
};

const char* FaultText(Fault fault) {
    switch (fault) {
    case ConstantOfOtherKind:
        return "Invalid type of define value (required is integer or real type)!";
    case ConstantWithoutValue:
        return "Attribute 'value' is missing!";
    case TooDeep:
        return "Expression is recursive or too complex!";
    case DivisionByZero:
    case ModuloByZero:
        return "Division by 0";
    case ModuloOfReals:
        return "Modulo operator not allowed with floating point data types!";
    case OperatorMissing:
        return "Attribute for operator is missing in KAZ entity definition!";
    case LeftOperandMissing:
        return "Left operand is missing in KAZ entity definition!";
    case RightOperandMissing:
        return "Right operand is missing in KAZ entity definition!";
    case OperandsMissing:
        return "Both operands are missing in KAZ entity definition!";
    case DefineGone:
        return "Referenced '#define' is not defined!";
    case HexDigitExpected:
        return "Hex digit expected!";
    case HexBeyond32Bits:
        return "Number exceeeds valid range of unsigned 32bit integer!";
    case DigitAroundPoint:
        return "Digit expected after '.'!";
    case ExponentDigitsExpected:
        return "At least one digit expected for exponent!";
    case RealBeyondRange:
        return "Number exceeeds valid range of 64bit floating point!";
    case IntegerBeyondRange:
        return "Number exceeeds valid range of signed 32bit integer!";
    case ParenthesisNotClosed:
        return "')' expected!";
    case DefineNotFound:
        return "Identifier '%s' not found in database in '#define' subtree";
    case DefineNotANumber:
        return "Referenced definition must be of type 'Evaluatable', 'DEC', 'HEX' or 'REAL'!";
    case FactorExpected:
        return "Unexpected characters in input stream; expecting int/real constant or reference to '#define' "
               "definition!";
    case EndInsteadOfFactor:
        return "Unexpected end of input stream; expecting int/real constant or reference to '#define' definition!";
    case DivisionByZeroConstant:
    case ModuloByZeroConstant:
        return "Division by 0!";
    case ModuloOfRealConstant:
        return "Modulo not allowed with floating point data types!";
    case CharactersLeft:
        return "Unexpected characters (-> '%s') at end of input stream!";
    }
    return "";
}

// A fault of the text or of the stored tree. Its own type keeps it apart from the database's exceptions, which
// the public operations let pass.
class ExpressionFault : public JbException {
public:
    using JbException::JbException;
};

// The tool layer's exception texts hold 255 characters. A long insert (the rest of a text, a name) is cut
// rather than the fixed words around it, and never inside a UTF-8 sequence.
std::string WithInsert(std::string_view text, std::string_view insert) {
    constexpr std::size_t room = 255;
    std::size_t at = text.find("%s");
    std::string_view before = text.substr(0, at), after = text.substr(at + 2);
    std::string_view mark = "...";
    if (before.size() + insert.size() + after.size() > room) {
        std::size_t keep = room - before.size() - after.size() - mark.size();
        while (keep > 0 && (static_cast<unsigned char>(insert[keep]) & 0xC0) == 0x80)
            --keep;
        insert = insert.substr(0, keep);
    } else {
        mark = {};
    }
    std::string out(before);
    out.append(insert).append(mark).append(after);
    return out;
}

[[noreturn]] void Fail(Fault fault, std::string_view insert = {}) {
    std::string_view text = FaultText(fault);
    std::string message = text.find("%s") == std::string_view::npos ? std::string(text) : WithInsert(text, insert);
    kvvorl::Throw<ExpressionFault>(kvModule, fault, std::move(message));
}

// The deepest nesting of an expression: of the evaluation (operands and the defines they name), and of the
// text (parentheses and signs), so that the parser's recursion is bounded too.
constexpr std::uint32_t maxNesting = 128;

// ---------------------------------------------------------------------------------------------------------------
// What the stored tree holds

enum class Operator { none, plus, minus, mul, div, modulo };

const JbSymbol& OperatorName(Operator op) {
    switch (op) {
    case Operator::plus:
        return KvVorl::kv_plus;
    case Operator::minus:
        return KvVorl::kv_minus;
    case Operator::mul:
        return KvVorl::mul;
    case Operator::div:
        return KvVorl::div;
    case Operator::modulo:
        return KvVorl::modulo;
    case Operator::none:
        break;
    }
    return KvVorl::null;
}

// The operator that an expression node's `operator` refers to; none for anything but the five enumerators.
Operator OperatorOf(const JbAttribute& attribute) {
    const JbEntity* e = attribute.EntityAt(0);
    if (!e || !e->IsKindOf(KvVorl::expressionOperator))
        return Operator::none;
    for (Operator op : {Operator::plus, Operator::minus, Operator::mul, Operator::div, Operator::modulo})
        if (e->Name() == OperatorName(op))
            return op;
    return Operator::none;
}

// The first element of the entity's own `value`; null when there is none.
const JbEntity* FirstValue(const JbEntity& holder, bool* embedded = nullptr) {
    JbConstAttributePtr value = holder.ConstOwnAttribute(KvVorl::value);
    if (!value)
        return nullptr;
    if (embedded)
        *embedded = value->IsEmbedded(0);
    return value->EntityAt(0);
}

// An operand is an embedded expression. Anything else in its place counts as missing: only then is the stored
// expression a tree, whose walks end and visit each entity once.
const JbEntity* Operand(const JbEntity& node, JbSymbol side) {
    JbConstAttributePtr a = node.ConstOwnAttribute(side);
    if (!a || !a->IsEmbedded(0))
        return nullptr;
    const JbEntity* e = a->EntityAt(0);
    return e->IsKindOf(KvVorl::valExpression) ? e : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the text

struct ParseNode {
    enum Kind { operation, integerConstant, realConstant, defineReference };
    Kind kind = integerConstant;
    Operator op = Operator::none;
    std::unique_ptr<ParseNode> left, right;
    std::int32_t integer = 0;
    double real = 0.0;
    JbEntityPtr entity; // the define referred to, or the operator's enumerator
    std::uint32_t height = 0;

    bool IsConstant() const { return kind == integerConstant || kind == realConstant; }
};

using Tree = std::unique_ptr<ParseNode>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
int HexDigit(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Parser {
public:
    Parser(std::string_view text, const KvRoot& expression) : text_(text), expression_(expression) {}

    Tree Whole() {
        Tree tree = Expression();
        SkipBlanks();
        if (pos_ < text_.size())
            Fail(CharactersLeft, text_.substr(pos_));
        return tree;
    }

private:
    // Counts the levels of the recursion that is under way.
    struct Level {
        explicit Level(std::uint32_t& depth) : depth_(depth) {
            if (++depth_ > maxNesting)
                Fail(TooDeep);
        }
        ~Level() { --depth_; }
        std::uint32_t& depth_;
    };

    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    // Steps over the one-character token at the position and the blanks after it.
    void Take() {
        ++pos_;
        SkipBlanks();
    }

    Tree Expression() {
        Tree tree = Term();
        while (Peek() == '+' || Peek() == '-') {
            Operator op = Peek() == '+' ? Operator::plus : Operator::minus;
            Take();
            tree = Operation(op, std::move(tree), Term());
        }
        return tree;
    }

    Tree Term() {
        Tree tree = Factor(false);
        while (Peek() == '*' || Peek() == '/' || Peek() == '%') {
            Operator op = Peek() == '*' ? Operator::mul : Peek() == '/' ? Operator::div : Operator::modulo;
            Take();
            tree = Operation(op, std::move(tree), Factor(false));
        }
        return tree;
    }

    // `negated`: the factor stands directly after a unary minus, where the magnitude of the smallest integer
    // may be written.
    Tree Factor(bool negated) {
        if (AtEnd())
            Fail(EndInsteadOfFactor);
        char c = Peek();
        if (c == '(') {
            Level level(depth_);
            Take();
            Tree inner = Expression();
            if (Peek() != ')')
                Fail(ParenthesisNotClosed);
            Take();
            return inner;
        }
        if (c == '+') {
            Level level(depth_);
            Take();
            return Factor(false);
        }
        if (c == '-') {
            Level level(depth_);
            Take();
            return Negation(Factor(true));
        }
        if (IsLetter(c))
            return Define();
        if (IsDigit(c) || c == '.')
            return Number(negated);
        Fail(FactorExpected);
    }

    // A constant is negated where it stands; anything else becomes 0 minus it.
    Tree Negation(Tree operand) {
        if (operand->kind == ParseNode::integerConstant) {
            operand->integer = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(operand->integer));
            return operand;
        }
        if (operand->kind == ParseNode::realConstant) {
            operand->real = -operand->real;
            return operand;
        }
        return Operation(Operator::minus, Integer(0), std::move(operand));
    }

    Tree Operation(Operator op, Tree left, Tree right) {
        if (op == Operator::div && right->IsConstant() &&
            (right->kind == ParseNode::integerConstant ? right->integer == 0 : right->real == 0.0))
            Fail(DivisionByZeroConstant);
        if (op == Operator::modulo) {
            if (right->kind == ParseNode::integerConstant && right->integer == 0)
                Fail(ModuloByZeroConstant);
            if (left->kind == ParseNode::realConstant || right->kind == ParseNode::realConstant)
                Fail(ModuloOfRealConstant);
        }
        auto node = std::make_unique<ParseNode>();
        node->kind = ParseNode::operation;
        node->op = op;
        node->height = 1 + std::max(left->height, right->height);
        if (node->height > maxNesting)
            Fail(TooDeep);
        node->entity = OperatorEntity(op);
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Looked up while reading, so that a project that lacks one fails before anything is stored.
    JbEntityPtr OperatorEntity(Operator op) {
        JbEntityPtr& cached = operators_[static_cast<int>(op)];
        if (!cached)
            cached = expression_.TestEnumExistence(KvVorl::expressionOperator, OperatorName(op));
        return cached;
    }

    static Tree Integer(std::int32_t value) {
        auto node = std::make_unique<ParseNode>();
        node->kind = ParseNode::integerConstant;
        node->integer = value;
        return node;
    }

    Tree Define() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_])))
            ++pos_;
        std::string_view name = text_.substr(start, pos_ - start);
        SkipBlanks();
        // A name that was never interned names no entity; looking it up must not intern it.
        JbSymbol symbol = JbSymbol::Find(name);
        const JbEntityManager* database = expression_.GetEntityPtr()->GetManager();
        JbEntityPtr define = symbol && database ? database->Entity({KvVorl::cDefine, symbol}) : nullptr;
        if (!define)
            Fail(DefineNotFound, name);
        const JbEntity* value = FirstValue(*define);
        if (!value || !(value->IsKindOf(KvVorl::valExpression) || value->IsKindOf(KvVorl::valInt) ||
                        value->IsKindOf(KvVorl::valReal)))
            Fail(DefineNotANumber);
        auto node = std::make_unique<ParseNode>();
        node->kind = ParseNode::defineReference;
        node->entity = define;
        return node;
    }

    std::size_t Digits() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        return pos_ - start;
    }

    Tree Number(bool negated) {
        std::size_t start = pos_;
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X")
            return Hexadecimal();
        std::size_t whole = Digits();
        bool isReal = false;
        if (Peek() == '.') {
            ++pos_;
            if (whole == 0 && Digits() == 0)
                Fail(DigitAroundPoint);
            Digits();
            isReal = true;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            if (Digits() == 0)
                Fail(ExponentDigitsExpected);
            isReal = true;
        }
        std::string_view literal = text_.substr(start, pos_ - start);
        SkipBlanks();
        return isReal ? Real(literal) : Decimal(literal, negated);
    }

    Tree Hexadecimal() {
        pos_ += 2;
        if (HexDigit(Peek()) < 0)
            Fail(HexDigitExpected);
        std::uint64_t value = 0;
        for (int digit; (digit = HexDigit(Peek())) >= 0; ++pos_) {
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > std::numeric_limits<std::uint32_t>::max())
                Fail(HexBeyond32Bits);
        }
        SkipBlanks();
        // The bit pattern is kept: 0xFFFFFFFF is the integer -1.
        return Integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }

    static Tree Decimal(std::string_view digits, bool negated) {
        const std::uint64_t limit = negated ? 2147483648u : 2147483647u;
        std::uint64_t value = 0;
        for (char c : digits) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > limit)
                Fail(IntegerBeyondRange);
        }
        // 2147483648 after a minus becomes the smallest integer once negated.
        return Integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }

    static Tree Real(std::string_view literal) {
        double value = 0.0;
        auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        if (error == std::errc::result_out_of_range) {
            if (DecimalExponent(literal) >= 0)
                Fail(RealBeyondRange);
            value = 0.0; // too small for a double: it underflows to zero
        }
        auto node = std::make_unique<ParseNode>();
        node->kind = ParseNode::realConstant;
        node->real = value;
        return node;
    }

    // The power of ten of the leading digit of a real literal that has a non-zero digit, roughly: enough to
    // tell a literal too large for a double from one too small.
    static std::int64_t DecimalExponent(std::string_view literal) {
        std::size_t e = literal.find_first_of("eE");
        std::string_view mantissa = literal.substr(0, e);
        std::int64_t exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view digits = literal.substr(e + 1);
            bool negative = !digits.empty() && digits[0] == '-';
            if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
                digits.remove_prefix(1);
            for (char c : digits)
                exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), std::int64_t(1) << 40);
            if (negative)
                exponent = -exponent;
        }
        std::size_t point = mantissa.find('.');
        if (point == std::string_view::npos)
            point = mantissa.size();
        std::size_t first = mantissa.find_first_of("123456789");
        if (first == std::string_view::npos)
            return std::numeric_limits<std::int64_t>::min();
        std::int64_t lead =
            first < point ? static_cast<std::int64_t>(point - first - 1) : -static_cast<std::int64_t>(first - point);
        return exponent + lead;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t depth_ = 0;
    const KvRoot& expression_;
    JbEntityPtr operators_[6];
};

// ---------------------------------------------------------------------------------------------------------------
// Storing the tree

std::uint32_t DepthOf(const JbEntity& entity) {
    std::uint32_t depth = 0;
    for (const JbEntity* e = &entity; e->Parent(); e = e->Parent())
        ++depth;
    return depth;
}

JbEntityPtr Embed(JbAttribute& attribute, JbSymbol kind) {
    return attribute.AddEmbedded(JbAttribute::append, {kind, JbSymbol()});
}

// Writes `node` as the one value of a `value` attribute.
void Write(JbAttribute& value, const ParseNode& node) {
    switch (node.kind) {
    case ParseNode::integerConstant:
        Embed(value, KvVorl::valInt)->Attribute(KvVorl::value)->AddLong(JbAttribute::append, node.integer);
        return;
    case ParseNode::realConstant:
        Embed(value, KvVorl::valReal)->Attribute(KvVorl::value)->AddDouble(JbAttribute::append, node.real);
        return;
    case ParseNode::defineReference:
        value.AddEntity(JbAttribute::append, node.entity.get());
        return;
    case ParseNode::operation:
        break;
    }
    JbEntityPtr operation = Embed(value, KvVorl::expressionNode);
    for (auto [side, operand] : {std::pair{KvVorl::kv_left, node.left.get()}, {KvVorl::kv_right, node.right.get()}}) {
        JbEntityPtr expression = Embed(*operation->Attribute(side), KvVorl::valExpression);
        Write(*expression->Attribute(KvVorl::value), *operand);
    }
    operation->Attribute(KvVorl::kv_operator)->AddEntity(JbAttribute::append, node.entity.get());
}

void Store(JbEntity& expression, const ParseNode& tree) {
    // Each level of operations nests two entities (the node and its operand's expression), and the database
    // bounds the nesting. A tree that would not fit is refused before the old one is taken away.
    if (DepthOf(expression) + 2 + 2 * tree.height > JbEntity::maxDepth)
        Fail(TooDeep);
    JbAttributePtr value = expression.Attribute(KvVorl::value);
    value->RemoveAll();
    Write(*value, tree);
}

// ---------------------------------------------------------------------------------------------------------------
// Evaluation

struct Outcome {
    double value = 0.0;
    EValType type = KvValExpression::ValTypeNone; // none: the caller's type stays as it was
    std::uint32_t height = 0;                     // how many levels the evaluation went below where it started
};

bool ShowsHex(const JbEntity& define) {
    JbConstAttributePtr flag = define.ConstOwnAttribute(KvVorl::displayIntValueInHex);
    const JbEntity* e = flag ? flag->EntityAt(0) : nullptr;
    return e && e->IsKindOf(KvVorl::boolean) && e->Name() == KvVorl::kv_true;
}

Outcome Constant(const JbEntity& constant, bool hex) {
    if (!constant.IsKindOf(KvVorl::valInt) && !constant.IsKindOf(KvVorl::valReal))
        Fail(ConstantOfOtherKind);
    JbConstAttributePtr value = constant.IsDeleted() ? nullptr : constant.ConstOwnAttribute(KvVorl::value);
    if (constant.IsKindOf(KvVorl::valReal)) {
        double real = 0.0;
        if (!value || !value->GetDouble(0, real))
            Fail(ConstantWithoutValue);
        return {real, KvValExpression::ValTypeReal};
    }
    std::int32_t integer = 0;
    if (!value || !value->GetLong(0, integer))
        Fail(ConstantWithoutValue);
    if (hex && integer < 0)
        return {static_cast<double>(static_cast<std::uint32_t>(integer)), KvValExpression::ValTypeUnsigned};
    return {static_cast<double>(integer), KvValExpression::ValTypeInt};
}

Outcome Real(Operator op, double a, double b) {
    switch (op) {
    case Operator::plus:
        return {a + b, KvValExpression::ValTypeReal};
    case Operator::minus:
        return {a - b, KvValExpression::ValTypeReal};
    case Operator::mul:
        return {a * b, KvValExpression::ValTypeReal};
    case Operator::div:
        if (b == 0.0)
            Fail(DivisionByZero);
        return {a / b, KvValExpression::ValTypeReal};
    case Operator::modulo:
        Fail(ModuloOfReals);
    case Operator::none:
        break;
    }
    Fail(OperatorMissing);
}

// The bit pattern of an operand of integer arithmetic, which holds a signed or an unsigned 32-bit value exactly.
std::uint32_t Bits(double value) {
    if (value >= 0.0)
        return static_cast<std::uint32_t>(std::min(value, 4294967295.0));
    return static_cast<std::uint32_t>(kvvorl::ToInteger(value));
}

// Sums, differences and products wrap; they are formed unsigned, where wrapping is defined.
std::uint32_t Wrapping(Operator op, std::uint32_t a, std::uint32_t b) {
    return op == Operator::plus ? a + b : op == Operator::minus ? a - b : a * b;
}

Outcome Signed(Operator op, std::uint32_t a, std::uint32_t b) {
    auto x = static_cast<std::int32_t>(a), y = static_cast<std::int32_t>(b);
    std::int32_t result = 0;
    if (op == Operator::div || op == Operator::modulo) {
        if (y == 0)
            Fail(op == Operator::div ? DivisionByZero : ModuloByZero);
        // The smallest integer divided by -1 wraps to itself, and its remainder is 0, where C would trap.
        if (y == -1)
            result = op == Operator::div ? static_cast<std::int32_t>(0u - a) : 0;
        else
            result = op == Operator::div ? x / y : x % y;
    } else {
        result = static_cast<std::int32_t>(Wrapping(op, a, b));
    }
    return {static_cast<double>(result), KvValExpression::ValTypeInt};
}

Outcome Unsigned(Operator op, std::uint32_t a, std::uint32_t b) {
    std::uint32_t result = 0;
    if (op == Operator::div || op == Operator::modulo) {
        if (b == 0)
            Fail(op == Operator::div ? DivisionByZero : ModuloByZero);
        result = op == Operator::div ? a / b : a % b;
    } else {
        result = Wrapping(op, a, b);
    }
    return {static_cast<double>(result), KvValExpression::ValTypeUnsigned};
}

// One evaluation. A define is evaluated once however often it is named, with how deep its evaluation went, so
// that naming it again deeper down fails exactly where evaluating it again would have.
class Evaluator {
public:
    // The value of an entity that holds an expression in its `value`, at nesting `depth`.
    Outcome Holder(const JbEntity& holder, std::uint32_t depth) {
        if (depth >= maxNesting)
            Fail(TooDeep);
        bool embedded = false;
        const JbEntity* v = FirstValue(holder, &embedded);
        if (!v)
            return {};
        if (v->IsKindOf(KvVorl::val))
            return Constant(*v, false);
        if (v->IsKindOf(KvVorl::expressionNode) && embedded)
            return Operation(*v, depth);
        if (v->IsKindOf(KvVorl::cDefine))
            return Define(*v, depth);
        return {};
    }

private:
    struct Memo {
        Outcome outcome;
        bool done = false;
    };

    Outcome Operation(const JbEntity& node, std::uint32_t depth) {
        JbConstAttributePtr op = node.ConstOwnAttribute(KvVorl::kv_operator);
        if (!node.ConstOwnAttribute(KvVorl::kv_left) || !node.ConstOwnAttribute(KvVorl::kv_right) || !op)
            return {};
        Operator which = OperatorOf(*op);
        if (which == Operator::none)
            Fail(OperatorMissing);
        const JbEntity* left = Operand(node, KvVorl::kv_left);
        const JbEntity* right = Operand(node, KvVorl::kv_right);
        if (!left)
            Fail(right ? LeftOperandMissing : OperandsMissing);
        if (!right)
            Fail(RightOperandMissing);
        Outcome a = Holder(*left, depth + 1);
        Outcome b = Holder(*right, depth + 1);
        Outcome result = Combine(which, a, b);
        result.height = 1 + std::max(a.height, b.height);
        return result;
    }

    static Outcome Combine(Operator op, const Outcome& a, const Outcome& b) {
        // An operand that holds nothing counts as the integer 0.
        EValType left = a.type == KvValExpression::ValTypeNone ? KvValExpression::ValTypeInt : a.type;
        EValType right = b.type == KvValExpression::ValTypeNone ? KvValExpression::ValTypeInt : b.type;
        if (right == KvValExpression::ValTypeReal || left == KvValExpression::ValTypeReal)
            return Real(op, a.value, b.value);
        if (right == KvValExpression::ValTypeUnsigned || left == KvValExpression::ValTypeUnsigned)
            return Unsigned(op, Bits(a.value), Bits(b.value));
        return Signed(op, Bits(a.value), Bits(b.value));
    }

    Outcome Define(const JbEntity& define, std::uint32_t depth) {
        if (define.IsDeleted() || define.IsUndefined())
            Fail(DefineGone);
        const JbEntity* value = FirstValue(define);
        if (!value || value->IsDeleted() || value->IsUndefined())
            Fail(ConstantOfOtherKind);
        if (!value->IsKindOf(KvVorl::valExpression))
            return Constant(*value, ShowsHex(define));
        if (auto found = defines_.find(&define); found != defines_.end()) {
            // A define that is still being evaluated names itself: evaluating on would only go deeper.
            const Memo& memo = found->second;
            if (!memo.done || depth + 1 + memo.outcome.height >= maxNesting)
                Fail(TooDeep);
            Outcome again = memo.outcome;
            again.height += 1;
            return again;
        }
        defines_.emplace(&define, Memo{});
        Outcome outcome = Holder(*value, depth + 1);
        defines_[&define] = {outcome, true};
        outcome.height += 1;
        return outcome;
    }

    std::unordered_map<const JbEntity*, Memo> defines_;
};

// ---------------------------------------------------------------------------------------------------------------
// Writing the text

// How tightly a text holds together as an operand: a number, a name or a negation; a product; a sum; an
// operation of an unknown operator, which holds together least.
enum Binding { loose = 0, sum = 1, product = 2, single = 3 };

struct Shown {
    std::string text;
    Binding binding = single;
    bool constant = false;
    bool zero = false; // the integer 0
};

// The shortest text that reads back to the same double, laid out in fixed notation for decimal exponents from
// -1 to 15 and in exponent notation (three exponent digits) otherwise, always with a decimal point.
std::string RealText(double value) {
    char buffer[64];
    if (!std::isfinite(value)) {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return std::string(buffer, end);
    }
    std::string out = std::signbit(value) ? "-" : "";
    auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view power = scientific.substr(e + 1);
    if (!power.empty() && power[0] == '+')
        power.remove_prefix(1);
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    if (exponent >= -1 && exponent <= 15) {
        if (exponent == -1)
            return out + "0." + digits;
        auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole)
            return out + digits + std::string(whole - digits.size(), '0') + ".";
        return out + digits.substr(0, whole) + "." + digits.substr(whole);
    }
    out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + (exponent < 0 ? "-" : "+");
    std::string magnitude = std::to_string(std::abs(exponent));
    return out + std::string(magnitude.size() < 3 ? 3 - magnitude.size() : 0, '0') + magnitude;
}

const char* OperatorText(Operator op) {
    switch (op) {
    case Operator::plus:
        return "+";
    case Operator::minus:
        return "-";
    case Operator::mul:
        return "*";
    case Operator::div:
        return "/";
    case Operator::modulo:
        return "%";
    case Operator::none:
        break;
    }
    return "<op>";
}

Binding BindingOf(Operator op) {
    switch (op) {
    case Operator::plus:
    case Operator::minus:
        return sum;
    case Operator::mul:
    case Operator::div:
    case Operator::modulo:
        return product;
    case Operator::none:
        break;
    }
    return loose;
}

std::string Enclosed(const Shown& shown, bool parenthesised) {
    return parenthesised ? "(" + shown.text + ")" : shown.text;
}

Shown Show(const JbEntity& holder);

Shown ShowOperand(const JbEntity& node, JbSymbol side) {
    const JbEntity* operand = Operand(node, side);
    return operand ? Show(*operand) : Shown{};
}

Shown ShowOperation(const JbEntity& node) {
    JbConstAttributePtr attribute = node.ConstOwnAttribute(KvVorl::kv_operator);
    Operator op = attribute ? OperatorOf(*attribute) : Operator::none;
    Shown left = ShowOperand(node, KvVorl::kv_left), right = ShowOperand(node, KvVorl::kv_right);
    // 0 minus an operand is written as its negation, which reads back as 0 minus it. A constant is not: its
    // negation would read back as another constant, which a division may refuse where the operation was fine.
    if (op == Operator::minus && left.zero && !right.constant)
        return {"-" + Enclosed(right, right.binding < single)};
    // Operations of one binding are read from left to right, so an operand on the right that binds no tighter
    // than the operator needs parentheses, and one on the left only when it binds looser.
    // An unknown operator keeps its operands apart from everything else.
    Binding binding = BindingOf(op);
    bool unknown = op == Operator::none;
    std::string text = Enclosed(left, left.binding < (unknown ? single : binding)) + " " + OperatorText(op) + " " +
                       Enclosed(right, unknown ? right.binding < single : right.binding <= binding);
    return {std::move(text), binding};
}

Shown Show(const JbEntity& holder) {
    bool embedded = false;
    const JbEntity* v = FirstValue(holder, &embedded);
    if (!v)
        return {};
    // A removed define keeps its name, and the text names it.
    if (v->IsKindOf(KvVorl::cDefine))
        return {v->Name().Str()};
    if (v->IsDeleted())
        return {};
    if (v->IsKindOf(KvVorl::expressionNode))
        return embedded ? ShowOperation(*v) : Shown{};
    JbConstAttributePtr value = v->ConstOwnAttribute(KvVorl::value);
    std::int32_t integer = 0;
    double real = 0.0;
    if (v->IsKindOf(KvVorl::valInt) && value && value->GetLong(0, integer))
        return {std::to_string(integer), single, true, integer == 0};
    if (v->IsKindOf(KvVorl::valReal) && value && value->GetDouble(0, real))
        return {RealText(real), single, true};
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Reports

bool IsDatabaseFault(JbException* e) {
    return dynamic_cast<JbDeletedObjectException*>(e) || dynamic_cast<JbNullPointerException*>(e);
}

// Runs `step`. A fault that it raises is reported as 2403 with the owner's name (computed only then) and the
// operation, and answers false; the entity database's own faults pass through.
template <class Name, class Step>
bool Reported(const KvRoot& expression, Name&& name, const char* operation, Step&& step) {
    try {
        step();
        return true;
    } catch (JbException* raised) {
        if (IsDatabaseFault(raised))
            throw;
        JbExceptionHolder fault(raised);
        std::string owner = name();
        std::string what = operation;
        std::string text = fault->Text().substr(0, 999);
        expression.SemError(Msg::InvalidExpression, owner, what, text);
        return false;
    }
}

std::string OwnerName(const KvRoot& expression) { return expression.GetParent(KvRoot::NonEmbeddedParent).GetRepName(); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// KvValExpression

void KvValExpression::_ParseExpression(const std::string& text) {
    Tree tree = Parser(text, *this).Whole();
    Store(Alive(), *tree);
}

double KvValExpression::_dCalcValExpression(EValType* type) const {
    Outcome outcome = Evaluator().Holder(Alive(), 0);
    if (type && outcome.type != ValTypeNone)
        *type = outcome.type;
    return outcome.value;
}

std::string KvValExpression::_csFormatValExpression() const { return Show(Alive()).text; }

bool KvValExpression::SetExpression(const std::string& text) {
    return Reported(
        *this, [this] { return OwnerName(*this); }, "SetExpression", [&] { _ParseExpression(text); });
}

std::string KvValExpression::ToString() const { return _csFormatValExpression(); }

double KvValExpression::CalculateValue(EValType& type) const {
    double value = 0.0;
    if (!Reported(
            *this, [this] { return OwnerName(*this); }, "CalculateValue",
            [&] { value = _dCalcValExpression(&type); })) {
        type = ValTypeNone;
        return 1.0;
    }
    return value;
}

bool KvValExpression::_ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions&,
                                 const std::string& name) const {
    bool result = CheckSchemaConsistency(names, name, true);
    if (!result || !(level & 1))
        return result;
    EValType type = ValTypeNone;
    if (!Reported(
            *this, [&name] { return name; }, "Check", [&] { _dCalcValExpression(&type); })) {
        names += KvVorl::value;
        return false;
    }
    return true;
}

bool KvValExpression::HasValidExpression() const {
    KvINames names;
    return _ImplCheck(1, names, KvICheckOptions(), OwnerName(*this));
}

// ---------------------------------------------------------------------------------------------------------------
// KvCDefine: its value expression

bool KvCDefine::GetExpressionValue(KvValExpression& out) const {
    JbConstAttributePtr value = Alive().ConstAttribute(KvVorl::value);
    JbEntity* first = value ? value->EntityAt(0) : nullptr;
    if (!first || first->IsDeleted() || first->IsUndefined())
        return false;
    out = KvValExpression(JbEntityPtr(first), true);
    return true;
}

KvValExpression KvCDefine::GetExpressionValue() {
    return KvValExpression(Alive().Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valExpression, JbSymbol()}));
}
