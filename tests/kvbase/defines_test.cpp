/*
 * Checks the value of a C define, which is the head of a list of embedded entities whose kind
 * tells the type of the value. Setters exchange the head and keep what follows; typed getters
 * refuse a value of another kind and leave their argument alone. A list inherited from a template
 * is copied before the first write. GetSemIntValue goes further than the plain getters and
 * evaluates expressions that may name other defines.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/values.h"

#include <string>
#include <vector>

using namespace vorltest;

namespace {

// The define starts without a value list, so a test can tell whether a read created one.
class Define : public ProjectTest {
protected:
    KvCDefine define;

    void SetUp() override {
        ProjectTest::SetUp();
        define = Make<KvCDefine>(KvVorl::cDefine, "LIMIT");
    }

    /// The kinds of the value list as the define sees it.
    static std::vector<std::string> KindsOf(const KvCDefine& d) {
        std::vector<std::string> kinds;
        JbConstAttributePtr values = d.GetEntityPtr()->ConstAttribute(KvVorl::value);
        // The attribute is null when neither the define nor a template has a list; the result is
        // then empty.
        for (std::uint32_t i = 0; values && i < values->Size(); ++i)
            kinds.push_back(values->EntityAt(i)->Kind().Str());
        return kinds;
    }
    // Adds an element at the end, past the setters, which only touch the head. This is how the
    // tests build lists of several elements; the attribute is created if the define has none.
    static KvVal Append(KvCDefine& d, JbSymbol kind) {
        return KvVal(d.GetEntityPtr()->Attribute(KvVorl::value)->AddEmbedded(JbAttribute::append, {kind, KvVorl::null}),
                     true);
    }
};

using Kinds = std::vector<std::string>;

} // namespace

TEST_F(Define, WithoutAValueEveryReadAnswersFalse) {
    EXPECT_FALSE(define.GetVal().IsValid());
    KvVal val;
    EXPECT_FALSE(define.GetVal(val));
    KvValExpression expression;
    EXPECT_FALSE(define.GetExpressionValue(expression));
    // This and the following variables start with recognisable values, so that a getter which
    // writes despite answering false is caught.
    JbSymbol kind = KvVorl::valInt;
    EXPECT_FALSE(define.GetTypeOfValue(kind));
    EXPECT_EQ(kind, KvVorl::valInt);
    std::int32_t number = 5;
    double real = 5.0;
    std::string text = "kept";
    EXPECT_FALSE(define.GetIntValue(number));
    EXPECT_FALSE(define.GetRealValue(real));
    EXPECT_FALSE(define.GetStringValue(text));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(real, 5.0);
    EXPECT_EQ(text, "kept");
    // Starts valid on purpose: unlike the value arguments, the mode must be reset by a failed
    // read.
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(define.GetSemVal(val, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(define.GetEntityPtr()->ConstOwnAttribute(KvVorl::value).IsNull(), true) << "a read created the list";
}

TEST_F(Define, EachSetterPutsOneNewValueAtTheHead) {
    define.SetStringValue("abc");
    EXPECT_EQ(KindsOf(define), Kinds{"valString"});
    // The string element is replaced by one of another kind, not kept beside it, so the list still
    // has one element.
    define.SetIntValue(-7);
    EXPECT_EQ(KindsOf(define), Kinds{"valInt"});
    std::int32_t number = 0;
    ASSERT_TRUE(define.GetIntValue(number));
    EXPECT_EQ(number, -7);
    double real = 0;
    // There is no conversion between kinds: the integer -7 is not offered as a real or as text.
    EXPECT_FALSE(define.GetRealValue(real));
    std::string text;
    EXPECT_FALSE(define.GetStringValue(text));

    define.SetRealValue(0.125);
    EXPECT_EQ(KindsOf(define), Kinds{"valReal"});
    ASSERT_TRUE(define.GetRealValue(real));
    // Exact comparison works because 0.125 is a power of two and has an exact binary form.
    EXPECT_EQ(real, 0.125);
    EXPECT_FALSE(define.GetIntValue(number));
    JbSymbol kind;
    ASSERT_TRUE(define.GetTypeOfValue(kind));
    EXPECT_EQ(kind, KvVorl::valReal);

    Append(define, KvVorl::valString).SetString(KvVorl::value, "tail");
    define.SetIntValue(1);
    EXPECT_EQ(KindsOf(define), (Kinds{"valInt", "valString"})) << "the elements after the head stay";
}

TEST_F(Define, SetValReplacesTheHeadByAnEmptyEntity) {
    define.SetStringValue("abc");
    KvVal val = define.SetVal(KvVorl::valInt);
    EXPECT_EQ(KindsOf(define), Kinds{"valInt"});
    // The new entity has the requested kind but no content; the caller has to fill it through the
    // returned handle, which refers to the head itself.
    EXPECT_EQ(val.GetSize(KvVorl::value), 0u);
    EXPECT_EQ(define.GetVal(), val);
}

TEST_F(Define, GetExpressionValueReadsAnyKindAndTheWritableFormReplaces) {
    define.SetIntValue(3);
    KvValExpression head;
    ASSERT_TRUE(define.GetExpressionValue(head));
    EXPECT_EQ(head.TypeName(), KvVorl::valInt) << "the reading form checks no kind";
    // The form without an argument writes: it drops the integer 3 and puts an empty expression at
    // the head. Use the bool form to look at a value without losing it.
    KvValExpression expression = define.GetExpressionValue();
    EXPECT_EQ(expression.TypeName(), KvVorl::valExpression);
    EXPECT_EQ(KindsOf(define), Kinds{"valExpression"});
    EXPECT_EQ(expression.GetSize(KvVorl::value), 0u);
}

TEST_F(Define, TheTextsOfAllStringElementsAreJoined) {
    Append(define, KvVorl::valString).SetString(KvVorl::value, "ab");
    // The integer between the two strings is skipped and does not end the joining, so ab, 4, cd
    // reads as abcd.
    Append(define, KvVorl::valInt).AddInteger(KvVorl::value, 4);
    Append(define, KvVorl::valString).SetString(KvVorl::value, "cd");
    std::string text;
    ASSERT_TRUE(define.GetStringValue(text));
    EXPECT_EQ(text, "abcd");
}

TEST_F(Define, TheTemplatesValueShowsAndAWriteCopiesItFirst) {
    KvCDefine templ = Make<KvCDefine>(KvVorl::cDefine, "TEMPLATE");
    templ.SetIntValue(10);
    // The second element makes the copy visible: after the write it must be in the define's own
    // list as well.
    Append(templ, KvVorl::valString).SetString(KvVorl::value, "tail");
    define.SetTemplate(templ);

    std::int32_t number = 0;
    ASSERT_TRUE(define.GetIntValue(number));
    EXPECT_EQ(number, 10);
    KvVal val;
    KvIMode mode;
    ASSERT_TRUE(define.GetSemVal(val, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_TRUE(mode.IsInTemplate());

    // The write first copies the inherited integer and string, then exchanges the head, giving
    // real and string. Without the copy the tail would be lost or the template changed.
    define.SetRealValue(2.5);
    EXPECT_EQ(KindsOf(define), (Kinds{"valReal", "valString"}));
    EXPECT_EQ(KindsOf(templ), (Kinds{"valInt", "valString"})) << "the template is not changed";
    ASSERT_TRUE(define.GetSemVal(val, &mode));
    EXPECT_FALSE(mode.IsInTemplate());
}

TEST_F(Define, FlagsAndDefiningFile) {
    using Getter = bool (KvCDefine::*)(bool&) const;
    using Setter = void (KvCDefine::*)(bool);
    struct Case {
        JbSymbol attr;
        Getter get;
        Setter set;
    };
    for (const Case& c :
         {Case{KvVorl::displayIntValueInHex, &KvCDefine::GetDisplayIntValueInHex, &KvCDefine::SetDisplayIntValueInHex},
          Case{KvVorl::displayStringValueAsChar, &KvCDefine::GetDisplayStringValueAsChar,
               &KvCDefine::SetDisplayStringValueAsChar},
          Case{KvVorl::displayStringValueAsTokenString, &KvCDefine::GetDisplayStringValueAsTokenString,
               &KvCDefine::SetDisplayStringValueAsTokenString}}) {
        bool flag = true;
        EXPECT_FALSE((define.*c.get)(flag)) << c.attr.Str();
        EXPECT_TRUE(flag);
        (define.*c.set)(false);
        // The answer is true because the flag is stored, although its value is false.
        ASSERT_TRUE((define.*c.get)(flag)) << c.attr.Str();
        EXPECT_FALSE(flag);
        (define.*c.set)(true);
        // Reads by attribute name, so a setter that wrote to one of the other flags would fail
        // here.
        EXPECT_TRUE(define.GetBoolean(c.attr)) << c.attr.Str();
    }

    KvCFile file = Make<KvCFile>(KvVorl::cFile, "limits.h");
    KvCFile found;
    KvIMode mode;
    EXPECT_FALSE(define.GetDefFile(found));
    EXPECT_FALSE(define.GetSemDefFile(found, &mode));
    define.SetDefFile(file);
    ASSERT_TRUE(define.GetSemDefFile(found, &mode));
    EXPECT_EQ(found, file);
    EXPECT_EQ(mode.Word(), KvIMode::valid);
    // An invalid file handle removes the reference.
    define.SetDefFile(KvCFile());
    EXPECT_FALSE(define.GetDefFile(found));
}

TEST_F(Define, TheIntegerValueOfIntegersAndOfIntegerExpressions) {
    KvCDefine zero = Make<KvCDefine>(KvVorl::cDefine, "ZERO");
    zero.SetIntValue(0);
    KvCDefine allBits = Make<KvCDefine>(KvVorl::cDefine, "ALL_BITS");
    allBits.SetIntValue(-1);
    // The hexadecimal display also makes the value count as unsigned, which the two ALL_BITS cases
    // below expect.
    allBits.SetDisplayIntValueInHex(true);
    KvCDefine half = Make<KvCDefine>(KvVorl::cDefine, "HALF");
    half.SetRealValue(0.5);

    struct Case {
        const char* expression;
        bool found;
        std::int32_t value;
        bool isSigned;
    };
    // The sum past 2147483647 wraps to the smallest 32-bit integer, written as -2147483647 - 1
    // because its positive part does not fit an int. HALF * 4 is a real and 7 / ZERO cannot be
    // evaluated, so both leave 99 in place. The division must stay last, as the check after the
    // loop reads its message.
    for (const Case& c : {Case{"1 + 2 * 3", true, 7, true}, Case{"ALL_BITS", true, -1, false},
                          Case{"ALL_BITS - 1", true, -2, false}, Case{"2147483647 + 1", true, -2147483647 - 1, true},
                          Case{"HALF * 4", false, 99, false}, Case{"7 / ZERO", false, 99, false}}) {
        // Cleared in each round, so after the loop only the messages of the last case remain.
        recorder.Clear();
        ASSERT_TRUE(define.GetExpressionValue().SetExpression(c.expression)) << c.expression << recorder.All();
        std::int32_t value = 99;
        // Starts as the opposite of the expected answer, so a getter that never sets it fails.
        bool isSigned = !c.isSigned;
        EXPECT_EQ(define.GetSemIntValue(value, &isSigned), c.found) << c.expression;
        EXPECT_EQ(value, c.value) << c.expression;
        if (c.found) {
            EXPECT_EQ(isSigned, c.isSigned) << c.expression;
        }
    }
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2403}) << "the failed evaluation is reported";

    std::int32_t value = 0;
    bool isSigned = false;
    ASSERT_TRUE(zero.GetSemIntValue(value, &isSigned));
    EXPECT_TRUE(isSigned);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(half.GetSemIntValue(value)) << "a real define has no integer value";
    define.SetStringValue("7");
    // A string of digits is not turned into an integer.
    EXPECT_FALSE(define.GetSemIntValue(value));
    EXPECT_FALSE(Make<KvCDefine>(KvVorl::cDefine, "EMPTY").GetSemIntValue(value));
}

TEST_F(Define, GetValChecksTheKindOfWhatTheListHolds) {
    KvCBase stranger = Make<KvCBase>(KvVorl::cBase, "stranger");
    // Puts a foreign entity into the list directly, since the setters would only create value
    // entities.
    define.GetEntityPtr()->Attribute(KvVorl::value)->AddEntity(JbAttribute::append, stranger.GetEntityPtr().get());
    EXPECT_THROW_PTR(define.GetVal(), JbSchemaException);
    KvVal unchecked;
    // The bool form hands out the head without a kind check, so its caller must check the kind
    // before relying on it.
    ASSERT_TRUE(define.GetVal(unchecked));
    EXPECT_EQ(unchecked.GetEntityPtr(), stranger.GetEntityPtr());
    std::int32_t value = 0;
    // A head of a foreign kind counts as having no integer value and does not throw here.
    EXPECT_FALSE(define.GetSemIntValue(value));
}
