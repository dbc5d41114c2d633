/*
 * Turns a message number and its inserts into text and hands that to the notification. The V...
 * methods and AssertNotify differ in significance and location and meet in Send, which calls
 * Format, puts the location in front and returns what Notify returns. Format takes the text from
 * the string table and lets JbFormatMessage replace the numbered places, each insert writing
 * itself through AppendTo. Both the table and the notification may be null, and a result still
 * comes back.
 */
#include "kestrin/resource.h"

#include "kestrin/notification.h"

#include <charconv>
#include <cstdio>

JbStringTable::~JbStringTable() = default;

namespace {

void AppendInteger(std::string& out, std::int64_t value) {
    // The longest 64-bit values take 20 characters, sign included. to_chars adds no terminating
    // zero, so result.ptr marks the end.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendReal(std::string& out, double value) {
    // "%.15g", the form in which every message shows a real value.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    out.append(buffer, result.ptr);
}

// Compares against ASCII instead of calling isdigit, which is undefined for negative char values
// such as bytes of UTF-8 text.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Only 'c' and 'd' have an effect, and only where they cross the insert's own kind: the integer 65
// under 'c' gives "A", the character 'A' under 'd' gives "65". Text and real values ignore the
// format.
void JbInsert::AppendTo(std::string& out, char format) const {
    switch (kind_) {
    case Kind::text:
        out.append(text_);
        return;
    case Kind::character:
        if (format == 'd')
            AppendInteger(out, integer_);
        else
            out.push_back(static_cast<char>(integer_));
        return;
    case Kind::integer:
        if (format == 'c')
            out.push_back(static_cast<char>(integer_));
        else
            AppendInteger(out, integer_);
        return;
    case Kind::unsignedInteger:
        if (format == 'c')
            out.push_back(static_cast<char>(unsigned_));
        else
            AppendUnsigned(out, unsigned_);
        return;
    case Kind::real:
        AppendReal(out, real_);
        return;
    }
}

// Works in a single pass from left to right. Inserted text goes straight to the output and is not
// scanned again, so a "%1" inside an insert stays as it is.
std::string JbFormatMessage(std::string_view text, JbInserts inserts) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A percent sign at the very end has nothing to introduce and is copied; this check also
        // makes text[i + 1] valid below.
        if (c != '%' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        if (text[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        if (!IsDigit(text[i + 1])) {
            out.push_back(c);
            continue;
        }
        std::size_t j = i + 1;
        std::size_t number = 0;
        // The bound keeps number from overflowing: "%12345" stops at 1234, and the 5 that is left
        // over is copied as ordinary text.
        while (j < text.size() && IsDigit(text[j]) && number < 1000)
            number = number * 10 + static_cast<std::size_t>(text[j++] - '0');
        char format = 0;
        // "!x!" after the number names the format; anything between the bangs beyond its last letter
        // ("!#x!", "!ld!") is taken by its last letter.
        if (j < text.size() && text[j] == '!') {
            std::size_t close = text.find('!', j + 1);
            // Between one and seven characters may stand between the bangs; otherwise they remain
            // part of the text. In "%1!ld!" j is 2 and close is 5, so format becomes 'd' and j
            // moves on to 6.
            if (close != std::string_view::npos && close > j + 1 && close - j <= 8) {
                format = text[close - 1];
                j = close + 1;
            }
        }
        // Places count from 1. "%0", or "%3" with two inserts, leaves a visible mark such as
        // "<%3?>" instead of reading outside inserts.
        if (number >= 1 && number <= inserts.size()) {
            inserts[number - 1].AppendTo(out, format);
        } else {
            out.append("<%");
            AppendUnsigned(out, number);
            out.append("?>");
        }
        // The loop's own ++i then lands on j, the first character not yet used.
        i = j - 1;
    }
    return out;
}

JbResource::JbResource(JbNotification* notification, int module, const JbStringTable* table)
    : notification_(notification), module_(module), table_(table) {}

std::string JbResource::Format(std::uint32_t id, JbInserts inserts) const {
    const char* text = table_ ? table_->Find(id) : nullptr;
    if (text)
        return JbFormatMessage(text, inserts);
    // A number without text still yields something readable: the inserts 5 and "x" for message 40
    // give "<message 40> 5 x".
    std::string out = "<message " + std::to_string(id) + ">";
    for (const JbInsert& insert : inserts) {
        out.push_back(' ');
        insert.AppendTo(out, 0);
    }
    return out;
}

int JbResource::Send(int significance, std::string_view location, std::uint32_t id, JbInserts inserts) const {
    std::string text = Format(id, inserts);
    if (!location.empty())
        text = std::string(location) + ": " + text;
    // With nobody to tell, the result is jbError whatever the significance, even for plain
    // information.
    if (!notification_)
        return jbError;
    return notification_->Notify(significance, module_, id, text);
}

int JbResource::VErrorEx(std::string_view location, std::uint32_t id, JbInserts inserts) const {
    return Send(jbError, location, id, inserts);
}
int JbResource::VWarningEx(std::string_view location, std::uint32_t id, JbInserts inserts) const {
    return Send(jbWarning, location, id, inserts);
}
int JbResource::VInformationEx(std::string_view location, std::uint32_t id, JbInserts inserts) const {
    return Send(jbInformation, location, id, inserts);
}
int JbResource::VError(std::uint32_t id, JbInserts inserts) const { return Send(jbError, {}, id, inserts); }
int JbResource::VWarning(std::uint32_t id, JbInserts inserts) const { return Send(jbWarning, {}, id, inserts); }
int JbResource::VInformation(std::uint32_t id, JbInserts inserts) const { return Send(jbInformation, {}, id, inserts); }
int JbResource::VInternalError(std::uint32_t id, JbInserts inserts) const { return Send(jbError, {}, id, inserts); }

int JbResource::VAssertNotify(bool condition, std::uint32_t id, JbInserts inserts) const {
    if (condition)
        return jbInformation;
    return Send(jbError, {}, id, inserts);
}

int JbResource::AssertNotify(bool condition, std::uint32_t id, std::string_view file, int line,
                             std::string_view text) const {
    if (condition)
        return jbInformation;
    // The order fixes the numbering for the message text: %1 is the file, %2 the line, %3 the
    // text.
    const JbInsert inserts[] = {file, line, text};
    return Send(jbError, {}, id, inserts);
}
