#include "kestrin/testing.h"
#include "vorl/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<double> Held(const KvIValues& values) {
    std::vector<double> held;
    for (std::int32_t i = 0; i < values.GetInternalSize(); ++i)
        held.push_back(values.GetInternalElem(i));
    return held;
}

} // namespace

TEST(IValues, ANewBlockIsAnEmptyScalarOrTheSizesGiven) {
    KvIValues scalar;
    EXPECT_EQ(scalar.GetDim(), 0);
    EXPECT_EQ(scalar.GetSize(), 1);
    EXPECT_FALSE(scalar.IsString());
    EXPECT_EQ(scalar.GetInternalSize(), 0);
    EXPECT_EQ(scalar.GetElem(0), 0.0);

    KvIValues map(2, 4, 3, 1);
    EXPECT_EQ(map.GetSize(), 12);
    EXPECT_EQ((std::vector<std::int32_t>{map.GetRSize(0), map.GetRSize(1), map.GetRSize(2)}),
              (std::vector<std::int32_t>{4, 3, 1}));
    EXPECT_EQ(map.GetSize(0), 3) << "the first index is the slowest";
    EXPECT_EQ(map.GetSize(1), 4);
    EXPECT_EQ(map.GetSize(2), 1) << "beyond the dimension";
    EXPECT_EQ(map.GetESize(true, 0), 4);
    EXPECT_EQ(map.GetESize(false, 0), 3);
    EXPECT_EQ(map.GetRSize(3), 1);
}

TEST(IValues, BothOrdersAddressTheSameStorage) {
    // The points (2, 1) of a map over axes of 3 and 4 points, in a C array and with the first axis fastest.
    KvIValues cArray(2, 4, 3, 1), firstFastest(2, 3, 4, 1);
    EXPECT_EQ(cArray.Index(2, 1), 9);
    EXPECT_EQ(cArray.EIndex(false, 2, 1), 9);
    EXPECT_EQ(firstFastest.RIndex(2, 1), 5);
    EXPECT_EQ(firstFastest.EIndex(true, 2, 1), 5);

    struct Case {
        std::int32_t dim, r0, r1, r2, a, b, c, index, rIndex;
    };
    for (const Case& k : {Case{0, 1, 1, 1, 0, 0, 0, 0, 0}, Case{1, 5, 1, 1, 3, 0, 0, 3, 3},
                          Case{3, 2, 3, 4, 1, 2, 1, (1 * 3 + 2) * 2 + 1, (1 * 3 + 2) * 2 + 1},
                          Case{3, 5, 3, 2, 1, 2, 4, (1 * 3 + 2) * 5 + 4, (4 * 3 + 2) * 5 + 1}}) {
        KvIValues v(k.dim, k.r0, k.r1, k.r2);
        EXPECT_EQ(v.Index(k.a, k.b, k.c), k.index) << "dim " << k.dim;
        EXPECT_EQ(v.RIndex(k.a, k.b, k.c), k.rIndex) << "dim " << k.dim;
    }
    // Every point of a three-dimensional block has its own position, in either order.
    KvIValues cube(3, 2, 3, 4);
    std::vector<int> seenIndex(24), seenRIndex(24);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 2; ++c)
                ++seenIndex[static_cast<std::size_t>(cube.Index(a, b, c))];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 4; ++c)
                ++seenRIndex[static_cast<std::size_t>(cube.RIndex(a, b, c))];
    EXPECT_EQ(seenIndex, std::vector<int>(24, 1));
    EXPECT_EQ(seenRIndex, std::vector<int>(24, 1));
}

TEST(IValues, TheElementListNeverEndsInAZero) {
    KvIValues v(1, 10, 1, 1);
    for (std::int32_t i = 0; i < 5; ++i)
        v.SetInternalElem(i + 1.0, i);
    v.SetInternalElem(7.0, 9);
    EXPECT_EQ(v.GetInternalSize(), 10) << "zeros up to the position";
    EXPECT_EQ(v.GetInternalElem(7), 0.0);
    v.SetInternalElem(0.0, 9);
    EXPECT_EQ(Held(v), (std::vector<double>{1, 2, 3, 4, 5})) << "cut back to the last that is not 0";
    v.SetInternalElem(0.0, 2);
    EXPECT_EQ(Held(v), (std::vector<double>{1, 2, 0, 4, 5})) << "a 0 inside stays";
    v.SetInternalElem(0.0, 20);
    EXPECT_EQ(v.GetInternalSize(), 5) << "a 0 beyond the end changes nothing";
    v.SetInternalElem(std::nan(""), 4);
    v.SetInternalElem(-0.0, 3);
    EXPECT_EQ(Held(v), (std::vector<double>{1, 2})) << "NaN and -0 count as 0";

    KvIValues zeros(1, 10, 1, 1);
    zeros.SetInternalElem(1.0, 9);
    for (std::int32_t i = 0; i < 9; ++i)
        zeros.SetInternalElem(0.0, i);
    zeros.SetInternalElem(0.0, 9);
    EXPECT_EQ(zeros.GetInternalSize(), 0);
}

TEST(IValues, ANegativePositionReadsZeroAndCannotBeWritten) {
    KvIValues v(1, 4, 1, 1);
    v.SetElem(3.0, 0);
    EXPECT_EQ(v.GetInternalElem(-1), 0.0);
    EXPECT_EQ(v.GetInternalElem(std::numeric_limits<std::int32_t>::min()), 0.0);
    EXPECT_THROW_PTR(v.SetInternalElem(1.0, -1), JbException);
    EXPECT_THROW_PTR(v.SetInternalElem(0.0, -5), JbException);
    EXPECT_EQ(Held(v), std::vector<double>{3.0}) << "nothing changed";
}

TEST(IValues, ElementsByIndexTextsAndErasing) {
    KvIValues v(3, 2, 3, 4);
    v.SetElem(5.0, 3, 2, 1);
    EXPECT_EQ(v.GetInternalElem(v.Index(3, 2, 1)), 5.0);
    EXPECT_EQ(v.GetElem(3, 2, 1), 5.0);
    EXPECT_EQ(v.GetInternalSize(), v.Index(3, 2, 1) + 1);
    v.Reserve(100);
    EXPECT_EQ(v.GetInternalSize(), v.Index(3, 2, 1) + 1) << "room, not elements";

    KvIValues copy = v;
    v.SetIsString(true);
    v.SetString("text");
    EXPECT_EQ(copy.GetElem(3, 2, 1), 5.0) << "a copy is a value";
    EXPECT_FALSE(copy.IsString());
    v.EraseValues();
    EXPECT_FALSE(v.IsString());
    EXPECT_EQ(v.GetString(), "");
    EXPECT_EQ(v.GetInternalSize(), 0);
    EXPECT_EQ(v.GetDim(), 3) << "the shape stays";
    EXPECT_EQ(v.GetSize(), 24);
}
