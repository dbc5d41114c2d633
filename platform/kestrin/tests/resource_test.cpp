/*
 * Checks message formatting and the path of an error from a resource to its notification. A string
 * table supplies the text for an id, the resource fills in the inserts, and a recording
 * notification captures what arrives and gives a preset answer. Filters set on that notification
 * decide whether a message arrives and what the caller gets back.
 */
#include "kestrin/exception.h"
#include "kestrin/notification.h"
#include "kestrin/resource.h"

#include <gtest/gtest.h>

namespace {

std::string Format(std::string_view text, std::initializer_list<JbInsert> inserts) {
    return JbFormatMessage(text, inserts);
}

} // namespace

TEST(FormatMessage, NumberedInserts) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // Inserts count from 1, so %4 picks 'A'; %9 is beyond the five given and leaves a visible
    // mark.
    const Case cases[] = {
        {"%1 attribute '%2' must have at least %3!d! values", "P attribute 'x' must have at least 3 values"},
        {"%2 before %1", "x before P"},
        {"100%% of %1!s!", "100% of P"},
        {"char %4!c!", "char A"},
        {"real %5", "real 0.1"},
        {"missing %9", "missing <%9?>"},
        {"trailing %", "trailing %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.text, {"P", "x", 3, 'A', 0.1}), c.expected) << c.text;
}

// The insert for %1 is itself the text %2: a second pass would give "b and b".
TEST(FormatMessage, InsertIsNeverScannedAgain) { EXPECT_EQ(Format("%1 and %2", {"%2", "b"}), "%2 and b"); }

namespace {

struct Recorder : JbNotification {
    int answer = 0;
    std::vector<std::pair<std::uint32_t, std::string>> seen;
    int Message(int, int, std::uint32_t id, const std::string& text, int) override {
        seen.emplace_back(id, text);
        return answer;
    }
};

struct Table : JbStringTable {
    const char* Find(std::uint32_t id) const override { return id == 7 ? "value %1!d! of %2" : nullptr; }
};

} // namespace

TEST(Resource, LocationAndFilters) {
    Recorder recorder;
    Table table;
    JbResource source(&recorder, 76, &table);
    recorder.answer = 2;
    EXPECT_EQ(source.ErrorEx("loc", 7, {5, "x"}), 2);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].second, "loc: value 5 of x");

    recorder.Set2Resume(76, 7);
    // A resumed message yields jbInformation without reaching Message, so the preset answer 2
    // plays no part.
    EXPECT_EQ(source.Error(7, {1, "y"}), jbInformation);
    EXPECT_EQ(recorder.seen.size(), 1u);
    recorder.UnSetAll(76, 7);
    // Id 0 here also covers message 7 of 76.
    recorder.Set2Hidden(76, 0);
    EXPECT_EQ(source.Error(7, {1, "y"}), jbError);
    EXPECT_EQ(recorder.seen.size(), 1u);
    recorder.Set2Show(76, 0);
    source.Error(7, {1, "y"});
    EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST(Resource, TerminateThrowsItsOwnType) {
    JbNotification quiet;
    EXPECT_THROW(quiet.Terminate(2, 76, 1003, "cycle"), JbTerminate);
}
