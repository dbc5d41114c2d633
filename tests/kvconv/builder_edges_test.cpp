// The builder where its inputs are at their edges: tables that are there but empty, enumerators that people
// know by another name.

#include "kvconv/conversions.h"
#include "vorl/messages.h"

using namespace vorltest;

namespace {

// One conversion object serves several builds within a test, so a later build also has to replace
// what an earlier one left.
class BuilderEdges : public ConversionTest {
protected:
    KvIConversion conv;
};

} // namespace

TEST_F(BuilderEdges, AnEmptyNumberTableIsNotMissing) {
    struct Case {
        bool present;
        std::vector<std::uint32_t> ids;
    };
    // Both cases fail on the size of 0; only the table that was never made is reported as missing
    // as well.
    for (const auto& [present, ids] : std::vector<Case>{
             {false, {Msg::NumberTableMissing, Msg::ConversionSizeNotAllowed}},
             {true, {Msg::ConversionSizeNotAllowed}},
         }) {
        recorder.Clear();
        KvConversion c = Conversion(present ? "empty" : "none", KvVorl::interpolationTable);
        // Asking for the table is enough to create it, without rows, as the next line confirms.
        if (present)
            c.GetIntRealTable();
        ASSERT_EQ(c.HasIntRealTable(), present);
        bool ok = true;
        EXPECT_FALSE(KvVorl::BuildIConversion(conv, 0, 10, KvBase(), c, true, 0, &ok, ""));
        EXPECT_EQ(recorder.Ids(), ids) << "table present: " << present << "\n" << recorder.All();
        // The complaint about the size comes last in both cases, after the one about the missing
        // table where there is one.
        EXPECT_NE(recorder.messages.back().text.find("size 0 is not allowed"), std::string::npos) << recorder.All();
    }
}

TEST_F(BuilderEdges, EnumeratorsAreShownByTheirDisplayNames) {
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "lamp");
    tag.SetKind(KvVorl::kv_enum);
    for (const char* name : {"LAMP_OFF", "LAMP_ON"}) {
        KvCEnumerator e = Make<KvCEnumerator>(KvVorl::cEnumerator, name);
        // Only the second enumerator gets a display name, so the first shows that the plain name
        // is used where there is none.
        if (std::string(name) == "LAMP_ON")
            e.SetDisplayName("lamp lit");
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
    }
    KvBase m = Measurement("m", tag);
    bool ok = true;
    EXPECT_TRUE(KvVorl::BuildIConversion(conv, -2147483648.0, 4294967295.0, m, KvConversion(), true, 0, &ok, ""));
    ASSERT_EQ(conv.GetKind(), KvVorl::stringRange);
    EXPECT_EQ(conv.HexToString(0), "LAMP_OFF");
    EXPECT_EQ(conv.HexToString(1), "lamp lit");

    // Length 4 cuts "lamp lit" to "lamp", while the 0 in the build before left the text whole.
    EXPECT_TRUE(KvVorl::BuildIConversion(conv, -2147483648.0, 4294967295.0, m, KvConversion(), true, 4, &ok, ""));
    EXPECT_EQ(conv.HexToString(1), "lamp") << "the display name is cut like any text";
}

// Without an entity there is no type whose numbers the conversion could fail to fit; the report would name an
// integer type that does not exist.
TEST_F(BuilderEdges, WithoutATypeNoKindOfNumberIsReported) {
    // The same rows are built as real and as integer. With an empty base neither is reported, and
    // IsReal follows the conversion alone.
    for (bool real : {false, true}) {
        recorder.Clear();
        KvConversion c = Table(real ? "real" : "integer", KvVorl::interpolationTable, {{0, 0}, {255, 25.5}}, real);
        bool ok = true;
        EXPECT_TRUE(c.GetSemIConversion(conv, KvBase(), true, 0, &ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << recorder.All();
        EXPECT_EQ(conv.IsReal(), real);
    }
}
