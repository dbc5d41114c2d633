/*
 * Checks printf-like number formats at three levels. First a text alone is judged for validity and
 * kind of value, then a format is chosen for a wanted kind, and last the same is done through a
 * format entity. The choice goes from the given text to the project's default and then to a fixed
 * one, with a message when a given format had to be replaced.
 */
#include "support/project.h"
#include "vorl/conv.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

namespace {

class NumberFormat : public ProjectTest {
protected:
    // Needs the settings entity to exist, so it must not be called after a test has removed it.
    // Changes made through the result apply to the project.
    KvProjectSettings Settings() {
        KvRoot found;
        EXPECT_TRUE(manager.GetDefinition(found, KvVorl::projectSettings, KvVorl::empty));
        return KvProjectSettings(found.GetEntityPtr());
    }
};

} // namespace

TEST_F(NumberFormat, CheckFormat) {
    using F = KvNumFormat;
    // The type is expected for invalid texts too: "abc%d" is refused but still recognised as an
    // integer format. An empty insert means that the message text is not compared.
    struct Case {
        const char* text;
        bool valid;
        F::FormatType type;
        std::vector<std::uint32_t> ids;
        const char* insert; // the second insert of the first message
    };
    // In "%%%d" the doubled percent sign is passed over and %d decides. A text that ends before
    // its conversion letter, such as "%-", is reported with a blank in the quotes.
    for (const auto& [text, valid, type, ids, insert] : std::vector<Case>{
             {"%8.3f", true, F::FormatReal, {}, ""},
             {"%-5d", true, F::FormatInteger, {}, ""},
             {"%s", true, F::FormatString, {}, ""},
             {"%lx", true, F::FormatInteger, {}, ""},
             {"%+#010.4Le", true, F::FormatReal, {}, ""},
             {"%%%d", true, F::FormatInteger, {}, ""},
             {"abc%d", false, F::FormatInteger, {Msg::FormatWithoutPercent}, ""},
             {"%5.2fV", false, F::FormatReal, {Msg::FormatTrailingText}, "'f'"},
             {"%q", false, F::FormatNone, {Msg::UnsupportedFormatConversion}, "'q'"},
             {"%%", false, F::FormatNone, {Msg::UnsupportedFormatConversion}, "' '"},
             {"%-", false, F::FormatNone, {Msg::UnsupportedFormatConversion}, "' '"},
             {"%5.", false, F::FormatNone, {Msg::UnsupportedFormatConversion}, "' '"},
             {"", false, F::FormatNone, {Msg::FormatWithoutPercent, Msg::UnsupportedFormatConversion}, ""},
         }) {
        recorder.Clear();
        // Starts with a kind that most rows don't expect, so FormatNone has to be written by the
        // call.
        F::FormatType found = F::FormatString;
        EXPECT_EQ(F::CheckFormat(text, found, manager, true, ""), valid) << text;
        EXPECT_EQ(found, type) << text;
        EXPECT_EQ(recorder.Ids(), ids) << text;
        if (*insert) {
            EXPECT_NE(recorder.messages.at(0).text.find(insert), std::string::npos) << recorder.All();
        }
        recorder.Clear();
        F::CheckFormat(text, found, manager, false, "");
        EXPECT_TRUE(recorder.messages.empty()) << "silent";
    }
}

TEST_F(NumberFormat, BuildIFormat) {
    using F = KvNumFormat;
    std::string format;
    EXPECT_TRUE(F::BuildIFormat("%d", format, manager, F::FormatReal, true, ""));
    EXPECT_EQ(format, "%d") << "an integer format serves for reals";
    EXPECT_TRUE(recorder.messages.empty());

    EXPECT_TRUE(F::BuildIFormat("", format, manager, F::FormatReal, true, ""));
    EXPECT_EQ(format, "%f") << "the project default, silently";
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();

    // "%s" cannot show a real, so the project's "%.2f" replaces it, and this time a message says
    // so, beginning with the given context.
    Settings().SetString(KvVorl::numberFormat, "%.2f");
    EXPECT_TRUE(F::BuildIFormat("%s", format, manager, F::FormatReal, true, "ctx"));
    EXPECT_EQ(format, "%.2f");
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::FormatDefaultUsed});
    EXPECT_NE(recorder.messages[0].text.find("ctx erroneous -> temporary uses default '%.2f'"), std::string::npos)
        << recorder.All();

    recorder.Clear();
    // Neither candidate yields a string: "%x" and the project's "%d" are both integer formats,
    // which leaves "%s".
    Settings().SetString(KvVorl::stringFormat, "%d");
    EXPECT_TRUE(F::BuildIFormat("%x", format, manager, F::FormatString, false, ""));
    EXPECT_EQ(format, "%s") << "a default that does not fit gives way too";
    EXPECT_TRUE(recorder.messages.empty());

    Settings().RemoveAll();
    // With the settings gone, the "%.2f" stored above can no longer be found, and the result is
    // the fixed "%f".
    manager.GetJbManager().RemoveEntity({KvVorl::projectSettings, KvVorl::empty});
    EXPECT_TRUE(F::BuildIFormat("%s", format, manager, F::FormatReal, true, ""));
    EXPECT_EQ(format, "%f");
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::FormatDefaultUsed});
}

TEST_F(NumberFormat, TheEntitysFormatIsItsName) {
    KvNumFormat f = Make<KvNumFormat>(KvVorl::numFormat, "%6.1f");
    std::string format;
    EXPECT_TRUE(f.GetSemIFormat(format, true, KvNumFormat::FormatReal));
    EXPECT_EQ(format, "%6.1f");
    // The name is accepted when the entity is made and judged only on use, which gives two
    // messages: one for the letter q and one for the default taken instead.
    KvNumFormat bad = Make<KvNumFormat>(KvVorl::numFormat, "%6.1q");
    EXPECT_TRUE(bad.GetSemIFormat(format, true, KvNumFormat::FormatReal));
    EXPECT_EQ(format, "%f");
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::UnsupportedFormatConversion, Msg::FormatDefaultUsed}));
}
