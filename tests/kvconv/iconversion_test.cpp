/*
 * Checks the conversion object on its own, without a project or entities. Tests set a kind, append
 * rows or hand over a formula, and then convert in both directions with HexToPhys, PhysToHex and
 * HexToString. The rounding argument of PhysToHex is 0 for nearest and 1 or -1 for a fixed
 * direction. For formulas, Size() also matters, since it builds the list of approximated points
 * that the element getters read.
 */
#include "support/project.h"
#include "vorl/conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::pair<double, double>>;

KvIConversion Table(JbSymbol kind, const Rows& rows, bool real = false) {
    KvIConversion conv;
    conv.SetKind(kind);
    conv.SetIsReal(real);
    for (auto [internal, physical] : rows)
        conv.AppendConvElem(internal, physical);
    return conv;
}

// Returns a raw pointer meant for SetFormula or SetInvFormula, after which the conversion owns the
// formula; no caller deletes it. The two bounds are the input range and become the ends of the
// approximation.
NbFormula* Formula(const char* text, double lower, double upper) {
    auto* formula = new NbFormula();
    EXPECT_TRUE(formula->SetFormula(text, lower, upper)) << text;
    return formula;
}

} // namespace

// Without a kind, converting yields 0 or an empty text, but reading an element that does not exist
// throws.
TEST(ConversionObject, ANewObjectConvertsToNothing) {
    KvIConversion conv;
    EXPECT_FALSE(conv.GetKind());
    EXPECT_FALSE(conv.IsReal());
    EXPECT_FALSE(conv.HasFormula());
    EXPECT_FALSE(conv.HasInverseFormula());
    EXPECT_EQ(conv.Slope(), 0);
    EXPECT_EQ(conv.Size(), 0u);
    EXPECT_EQ(conv.HexToPhys(12), 0.0);
    EXPECT_EQ(conv.PhysToHex(12.4, 0), 0.0);
    EXPECT_EQ(conv.HexToString(1), "");
    EXPECT_THROW_PTR(conv.GetInt1(0), JbNullPointerException);
}

// Neighbours of one physical value, as a clipped table holds them, give no direction: a falling table with such a
// pair still leads each physical value back to an internal value that reads it.
TEST(ConversionObject, ADiscreteTablePassesNeighboursOfOneValue) {
    for (const Rows& rows : {Rows{{5, 300}, {5, 100}, {10, 100}, {20, 0}}, Rows{{5, 300}, {8, 300}, {10, 100}},
                             Rows{{0, 0}, {6, 100}, {10, 100}, {15, 300}}}) {
        KvIConversion conv = Table(KvVorl::discreteTable, rows);
        for (auto [internal, physical] : rows)
            for (int rounding : {-1, 0, 1}) {
                // The comparison is made on the physical value read back, not on the internal one.
                // In the first table 5 stands in two rows, so HexToPhys(5) can read just one of
                // 300 and 100, and the inverse has to pick an internal value that reads the value
                // asked for.
                const double back = conv.PhysToHex(physical, rounding);
                EXPECT_EQ(conv.HexToPhys(back), physical)
                    << testing::PrintToString(rows) << ": " << physical << " rounding " << rounding << " -> " << back;
            }
    }
}

TEST(ConversionObject, ATableOfOnePointReadsIt) {
    for (JbSymbol kind : {KvVorl::interpolationTable, KvVorl::discreteTable}) {
        KvIConversion conv = Table(kind, {{10, 100}});
        // The single row answers for values below, at and above it, so there is neither a slope to
        // compute nor a range to leave.
        for (double hex : {-3.0, 10.0, 12.5})
            EXPECT_EQ(conv.HexToPhys(hex), 100) << kind.Str() << " at " << hex;
        EXPECT_EQ(conv.PhysToHex(40, 0), 10) << kind.Str();
    }
}

TEST(ConversionObject, DiscreteTableTakesTheNearestRow) {
    KvIConversion conv = Table(KvVorl::discreteTable, {{0, 10}, {2, 20}});
    struct Case {
        double hex, phys;
    };
    // The midpoint 1 still belongs to the lower row, and values outside the table take the nearest
    // end row.
    for (auto [hex, phys] : std::vector<Case>{{-5, 10}, {1, 10}, {1.1, 20}, {2, 20}, {99, 20}})
        EXPECT_EQ(conv.HexToPhys(hex), phys) << "hex " << hex;
    struct Back {
        double phys;
        int rounding;
        double hex;
    };
    // Between two rows, 1 picks the row with the smaller internal value and -1 the one with the
    // greater, also in a falling table. An interpolation table differs: there -1 turns 5.1 into 5
    // and 1 turns it into 6. A physical value that a row holds exactly ignores the rounding.
    for (auto [phys, rounding, hex] :
         std::vector<Back>{{15, 0, 2}, {15, 1, 0}, {15, -1, 2}, {14.9, 0, 0}, {10, -1, 0}, {10, 1, 0}, {25, 0, 2}})
        EXPECT_EQ(conv.PhysToHex(phys, rounding), hex) << "phys " << phys << " rounding " << rounding;
}

TEST(ConversionObject, FallingDiscreteTable) {
    KvIConversion conv = Table(KvVorl::discreteTable, {{0, 20}, {2, 10}});
    EXPECT_EQ(conv.PhysToHex(15, 0), 0) << "the midpoint takes the greater physical value";
    // 14 is nearer to 10 than to 20, so the second row answers.
    EXPECT_EQ(conv.PhysToHex(14, 0), 2);
    EXPECT_EQ(conv.PhysToHex(15, 1), 0);
    EXPECT_EQ(conv.PhysToHex(15, -1), 2);
}

TEST(ConversionObject, InterpolationTableExtrapolatesAndRounds) {
    KvIConversion conv = Table(KvVorl::interpolationTable, {{0, 0}, {10, 100}});
    EXPECT_EQ(conv.HexToPhys(20), 200);
    EXPECT_EQ(conv.HexToPhys(-1), -10);
    EXPECT_EQ(conv.PhysToHex(55, 0), 6);
    EXPECT_EQ(conv.PhysToHex(51, -1), 5);
    EXPECT_EQ(conv.PhysToHex(51, 1), 6);
    // A half is rounded towards the greater number, so 5.5 becomes 6 but -2.5 becomes -2.
    EXPECT_EQ(conv.PhysToHex(-25, 0), -2) << "-2.5 rounds up";
    conv.SetIsReal(true);
    EXPECT_EQ(conv.PhysToHex(55, 0), 5.5);
}

TEST(ConversionObject, AFlatSegmentStopsTheInverseWalk) {
    KvIConversion conv = Table(KvVorl::interpolationTable, {{0, 0}, {10, 100}, {20, 100}, {30, 200}});
    // The walk through the segments ends at the flat one and returns its first internal value, 10,
    // although the last segment reaches 150 at internal 25.
    EXPECT_EQ(conv.PhysToHex(150, 0), 10);
    KvIConversion half = Table(KvVorl::interpolationTable, {{0.5, 0}, {2.5, 0}});
    EXPECT_EQ(half.PhysToHex(0, 1), 0.5) << "the flat answer is not rounded";
}

TEST(ConversionObject, ATurnExtendsTheSegmentBeforeIt) {
    KvIConversion conv = Table(KvVorl::interpolationTable, {{0, 0}, {10, 100}, {20, 50}});
    // The rows rise to 100 and then fall, so 150 is found by extending the rising segment at 10
    // per step, which gives 15.
    EXPECT_EQ(conv.PhysToHex(150, 0), 15);
}

TEST(ConversionObject, ASegmentOfNoWidthGivesItsEndValue) {
    // Both rows have internal value 3, so interpolating would divide by zero. The later row's
    // value serves at 3 and above; below it the result just has to be a number.
    KvIConversion conv = Table(KvVorl::interpolationTable, {{3, 7}, {3, 9}});
    EXPECT_EQ(conv.HexToPhys(3), 9);
    EXPECT_EQ(conv.HexToPhys(5), 9);
    EXPECT_FALSE(std::isnan(conv.HexToPhys(1)));
}

TEST(ConversionObject, TheIdentityIsExactInBothDirections) {
    KvIConversion conv =
        Table(KvVorl::interpolationTable, {{-2147483648.0, -2147483648.0}, {4294967295.0, 4294967295.0}}, true);
    // Computing relative to the first row would lose small inputs: 1e-9 + 2147483648 rounds to
    // 2147483648 in a double, and 0 would come back.
    for (double x : {0.1, -0.3, 1e-9, 123456.789, 4294967294.5}) {
        EXPECT_EQ(conv.HexToPhys(x), x);
        EXPECT_EQ(conv.PhysToHex(x, 0), x);
    }
}

TEST(ConversionObject, StringRangesAndMasks) {
    KvIConversion range;
    range.SetKind(KvVorl::stringRange);
    range.AppendConvElem(1, 3, "low");
    range.AppendConvElem(3, 5, "high");
    // 3 lies in both ranges, and the row added first wins.
    EXPECT_EQ(range.HexToString(3), "low");
    EXPECT_EQ(range.HexToString(4.5), "high");
    EXPECT_EQ(range.HexToString(6), "");
    EXPECT_EQ(range.HexToPhys(3), 0.0);

    KvIConversion mask;
    mask.SetKind(KvVorl::stringMask);
    // A value matches when its bits under the mask equal the second number: 0x2F leaves 0x20 and
    // matches, 0x31 leaves 0x30 and does not.
    mask.AppendConvElem(0xF0, 0x20, "A");
    EXPECT_EQ(mask.HexToString(0x2F), "A");
    EXPECT_EQ(mask.HexToString(0x31), "");
    EXPECT_EQ(mask.HexToString(1e300), "") << "a value beyond 64 bits is taken at the end of the range";
    EXPECT_EQ(mask.HexToString(std::nan("")), "");
}

TEST(ConversionObject, TheSlopeIsTheSignOfTheDifference) {
    KvIConversion conv;
    // The tiny negative difference would become 0 if it were converted to an integer before its
    // sign was taken.
    for (auto [difference, slope] : std::vector<std::pair<double, int>>{{3.5, 1}, {0, 0}, {-1e-300, -1}}) {
        conv.SetSlope(difference);
        EXPECT_EQ(conv.Slope(), slope) << difference;
    }
}

TEST(ConversionObject, AFormulaAndItsApproximation) {
    KvIConversion conv;
    conv.SetKind(KvVorl::formula);
    conv.SetFormula(Formula("X * X", 0, 16));
    EXPECT_EQ(conv.HexToPhys(3), 9);
    EXPECT_EQ(conv.PhysToHex(26, 0), 5) << "the inverse of the forward formula, rounded";
    EXPECT_FALSE(conv.HasApproximation());
    // Size() builds the approximation, so HasApproximation() has to be checked before this call to
    // see the object without one.
    unsigned int n = conv.Size();
    ASSERT_GE(n, 2u);
    EXPECT_TRUE(conv.HasApproximation());
    EXPECT_EQ(conv.GetInt1(0), 0);
    EXPECT_EQ(conv.GetInt1(n - 1), 16);
    EXPECT_EQ(conv.GetReal(n - 1), 256);
    for (unsigned int i = 1; i < n; ++i)
        EXPECT_LT(conv.GetInt1(i - 1), conv.GetInt1(i));

    conv.EraseConversion();
    EXPECT_EQ(conv.Size(), n) << "an empty list is built again";
    conv.SetFormula(Formula("X + 1", 0, 4));
    EXPECT_FALSE(conv.HasApproximation()) << "a new formula drops the approximation's flag";
}

TEST(ConversionObject, AFallingInverseIsApproximatedInAscendingOrder) {
    KvIConversion conv;
    conv.SetKind(KvVorl::rationalFunction);
    auto* function = new NbFormula();
    // The limits set below are physical: 0 gives internal 100 and 50 gives 0. The points therefore
    // have to be reversed for the list to ascend by internal value, from 0 reading 50 up to 100
    // reading 0.
    ASSERT_TRUE(function->SetCoeff(0, -2, 100, 0, 0, 1)); // internal = 100 - 2 * physical
    function->SetMin(0);
    function->SetMax(50);
    conv.SetInvFormula(function);
    ASSERT_GE(conv.Size(), 2u);
    EXPECT_EQ(conv.GetInt1(0), 0);
    EXPECT_EQ(conv.GetReal(0), 50);
    EXPECT_EQ(conv.GetInt1(conv.Size() - 1), 100);
    EXPECT_EQ(conv.HexToPhys(40), 30);
    EXPECT_EQ(conv.PhysToHex(30, 0), 40);
}

TEST(ConversionObject, PhysToHexRestoresTheFormulaMode) {
    KvIConversion conv;
    conv.SetKind(KvVorl::formula);
    NbFormula* inverse = Formula("X / 2", -100, 100);
    // An integer output would leave no fraction for the rounding argument to act on. PhysToHex
    // therefore switches the formula to real output for the call and has to put the flag back
    // afterwards.
    inverse->SetOutIsReal(false);
    conv.SetInvFormula(inverse);
    EXPECT_EQ(conv.PhysToHex(5, -1), 2) << "the output is taken real, then rounded down";
    EXPECT_FALSE(conv.GetInvFormula()->GetOutIsReal());
    NbFormula* forward = Formula("X * 2", -100, 100);
    forward->SetIsReal(false);
    KvIConversion other;
    other.SetKind(KvVorl::formula);
    other.SetIsReal(true);
    other.SetFormula(forward);
    // No whole input gives 5, since 2 gives 4 and 3 gives 6; the search must be allowed to try
    // 2.5.
    EXPECT_EQ(other.PhysToHex(5, 0), 2.5) << "the input is taken real for the search";
    EXPECT_FALSE(other.GetFormula()->GetIsReal());
}

TEST(ConversionObject, CopiesOwnTheirFormulas) {
    auto source = std::make_unique<KvIConversion>();
    source->SetKind(KvVorl::formula);
    source->SetFormula(Formula("X + 10", 0, 100));
    source->AppendConvElem(1, 2);
    KvIConversion copy(*source);
    KvIConversion assigned;
    // The target starts with an inverse formula that the source lacks, so the assignment has to
    // remove it as well as copy the forward one.
    assigned.SetInvFormula(Formula("X", 0, 1));
    assigned = *source;
    EXPECT_NE(copy.GetFormula(), source->GetFormula());
    EXPECT_NE(assigned.GetFormula(), source->GetFormula());
    EXPECT_FALSE(assigned.HasInverseFormula());
    // Destroying the source first shows that the copies do not use its formula or rows.
    source.reset();
    EXPECT_EQ(copy.HexToPhys(5), 15);
    EXPECT_EQ(assigned.HexToPhys(5), 15);
    EXPECT_EQ(copy.GetReal(0), 2);
    KvIConversion& same = assigned;
    // Self-assignment must not release the formula before it is copied; 1 + 10 still gives 11.
    assigned = same;
    EXPECT_EQ(assigned.HexToPhys(1), 11);
}
