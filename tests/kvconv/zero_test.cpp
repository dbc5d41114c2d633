// A physical or internal value of zero is +0: a zero with its sign bit set reads and prints as "-0".

#include "kvconv/conversions.h"

#include <cmath>
#include <functional>

using namespace vorltest;

namespace {

class SignedZero : public ConversionTest {
protected:
    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function that returns void.
    // After a failure the caller therefore still gets a conversion and goes on.
    KvIConversion Built(KvConversion& conversion) {
        KvIConversion conv;
        bool ok = true;
        EXPECT_TRUE(conversion.GetSemIConversion(conv, KvBase(), false, 0, &ok)) << recorder.All();
        EXPECT_TRUE(ok) << recorder.All();
        return conv;
    }
};

TEST_F(SignedZero, ConversionsThatMeetZeroGiveAPositiveZero) {
    struct Case {
        const char* what;
        bool real;
        std::function<void(KvConversion&)> fill;
        double hexOfZero; // the internal value whose physical value is 0
    };
    auto rational = [](std::vector<double> coefficients) {
        return [coefficients](KvConversion& c) {
            KvCoefficientsTable table = c.GetCoefficients();
            for (double v : coefficients)
                table.Add(v);
            c.SetPhysMin(-10);
            c.SetPhysMax(10);
        };
    };
    // The pointers are captured, not the texts, which works because the cases pass string
    // literals.
    auto formula = [](const char* text, const char* inverse) {
        return [=](KvConversion& c) {
            c.SetFormula(text);
            if (*inverse)
                c.SetInverseFormula(inverse);
            c.SetRangeMin(-10);
            c.SetRangeMax(10);
        };
    };
    const Case cases[] = {
        {"rational identity", true, rational({0, 1, 0, 0, 0, 1}), 0},
        {"rational scaled", true, rational({0, 4, 0, 0, 0, 1}), 0},
        {"rational falling", true, rational({0, -2, 0, 0, 0, 1}), 0},
        {"rational over a denominator", true, rational({0, 1, 0, 0, 0, 2}), 0},
        {"rational with an offset", true, rational({0, 2, 6, 0, 0, 1}), 6},
        {"rational integer", false, rational({0, 1, 0, 0, 0, 1}), 0},
        {"negated formula", true, formula("-X", "-X"), 0},
        {"negated integer formula", false, formula("-X", "-X"), 0},
        {"formula falling through zero", true, formula("X * -0.5", ""), 0},
    };
    for (const Case& c : cases) {
        // The first letter of the name picks the kind, so a formula case must not have a name that
        // starts with 'r'.
        KvConversion conversion =
            Conversion(c.what, c.what[0] == 'r' ? KvVorl::rationalFunction : KvVorl::formula, c.real);
        c.fill(conversion);
        const KvIConversion conv = Built(conversion);
        const double phys = conv.HexToPhys(c.hexOfZero);
        EXPECT_EQ(phys, 0.0) << c.what;
        // The comparison above cannot tell the two zeros apart, since -0.0 == 0.0 holds. Only the
        // sign bit shows a negative zero, such as the one that 0 / -2 yields in the falling
        // rational case.
        EXPECT_FALSE(std::signbit(phys)) << c.what << ": physical value " << phys;
        // The sign must be right under each rounding direction. With an offset the expected
        // internal value is not zero: internal = 2 * 0 + 6 gives 6.
        for (int rounding : {-1, 0, 1}) {
            const double hex = conv.PhysToHex(0.0, rounding);
            EXPECT_EQ(hex, c.hexOfZero) << c.what << ", rounding " << rounding;
            EXPECT_FALSE(std::signbit(hex)) << c.what << ", rounding " << rounding << ": internal value " << hex;
        }
    }
    // Rounding up a small negative internal value gives zero, not minus zero.
    KvConversion falling = Conversion("falling", KvVorl::formula);
    formula("X * -2", "X / -2")(falling);
    // 0.6 / -2 is -0.3, and a plain ceil of that is -0.0, so the sign has to be dropped after the
    // rounding.
    const double up = Built(falling).PhysToHex(0.6, 1);
    EXPECT_EQ(up, 0.0);
    EXPECT_FALSE(std::signbit(up));
}

} // namespace
