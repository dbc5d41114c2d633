/*
 * Picks the printf-style format a number is shown with and checks it before use. BuildIFormat
 * tries the given text first, then the project's default format, then a plain built-in one; a text
 * is taken only if CheckFormat accepts its syntax and Fits accepts its type. With `report` off the
 * same choice is made silently. The caller gets a format and true in every case, so a fallback
 * shows only in the messages.
 */
#include "vorl/conv.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <cstring>

namespace {

bool IsFlag(char c) { return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

KvNumFormat::FormatType TypeOf(char c) {
    if (std::strchr("eEfgG", c))
        return KvNumFormat::FormatReal;
    if (std::strchr("diuoxXbc", c))
        return KvNumFormat::FormatInteger;
    if (c == 's')
        return KvNumFormat::FormatString;
    return KvNumFormat::FormatNone;
}

// FormatNone accepts whatever type was found. An integer format may serve where a real one is
// wanted, but not the reverse: "%d" fits FormatReal, "%f" does not fit FormatInteger.
bool Fits(KvNumFormat::FormatType type, KvNumFormat::FormatType wanted) {
    return wanted == KvNumFormat::FormatNone || type == wanted ||
           (wanted == KvNumFormat::FormatReal && type == KvNumFormat::FormatInteger);
}

const char* Plain(KvNumFormat::FormatType wanted) { return wanted == KvNumFormat::FormatString ? "%s" : "%f"; }

} // namespace

bool KvNumFormat::CheckFormat(const std::string& text, FormatType& type, KvManager& manager, bool report,
                              std::string context) {
    type = FormatNone;
    // The context opens the messages alone.
    if (report && context.empty())
        context = text;
    auto error = [&](std::uint32_t id, char c) {
        if (report)
            manager.SemError(id, context, c);
        return false;
    };
    // A bad start does not end the check: "x%d" is refused, yet the scan goes on, sets the type to
    // integer and can report further errors.
    bool result = true;
    if (text.empty() || text[0] != '%')
        result = error(Msg::FormatWithoutPercent, ' ');
    // In "%%%d" the first two characters are skipped as a pair and the scan stops at index 2,
    // where the conversion opens.
    std::size_t i = 0, n = text.size();
    // A doubled percent sign is a literal one; the first single one opens the conversion.
    while (i < n && !(text[i] == '%' && !(i + 1 < n && text[i + 1] == '%')))
        i += text[i] == '%' ? 2u : 1u;
    if (i >= n)
        return error(Msg::UnsupportedFormatConversion, ' ');
    ++i;
    while (i < n && IsFlag(text[i]))
        ++i;
    if (i >= n)
        return error(Msg::UnsupportedFormatConversion, ' ');
    while (i < n && IsDigit(text[i]))
        ++i;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    // One length letter is passed over, so in "%lld" the second 'l' is read as the conversion and
    // refused, and the 'd' counts as trailing text.
    if (i < n && (text[i] == 'L' || text[i] == 'h' || text[i] == 'l'))
        ++i;
    if (i >= n)
        return error(Msg::UnsupportedFormatConversion, ' ');
    char conversion = text[i];
    type = TypeOf(conversion);
    if (type == FormatNone)
        result = error(Msg::UnsupportedFormatConversion, conversion);
    // The conversion must end the text: "%d km" is refused, though `type` still says integer.
    if (i + 1 < n)
        result = error(Msg::FormatTrailingText, conversion);
    return result;
}

bool KvNumFormat::BuildIFormat(const std::string& text, std::string& format, KvManager& manager, FormatType wanted,
                               bool report, std::string context) {
    if (report && context.empty())
        context = text;
    bool defaulted = false;
    FormatType type = FormatNone;
    if (!text.empty()) {
        // A well-formed text of the wrong type, such as "%s" for a real, draws no message from
        // CheckFormat; only the closing FormatDefaultUsed tells of it.
        if (CheckFormat(text, type, manager, report, report ? context : std::string()) && Fits(type, wanted)) {
            format = text;
            return true;
        }
        defaulted = true;
    }
    // An empty text arrives here with `defaulted` still false, so taking a fitting project default
    // for it is not reported.
    KvProjectSettings settings;
    if (!manager.GetProjectSettings(settings)) {
        format = Plain(wanted);
        defaulted = true;
    } else {
        std::string candidate = text;
        if (wanted == FormatString)
            settings.GetSemStringFormat(candidate);
        else
            settings.GetSemNumberFormat(candidate);
        // The second context names the default in findings, and only a report shows it.
        const std::string second =
            report ? context + ": " + settings.GetRepTypeName() + " default format '" + candidate + "'" : std::string();
        if (CheckFormat(candidate, type, manager, report, second) && Fits(type, wanted)) {
            format = candidate;
        } else {
            format = Plain(wanted);
            // The closing message then names the project default that failed instead of the
            // caller's context.
            context = second;
            defaulted = true;
        }
    }
    if (report && defaulted)
        manager.SemError(Msg::FormatDefaultUsed, context, format);
    return true;
}

bool KvNumFormat::GetSemIFormat(std::string& format, bool report, FormatType wanted) const {
    return BuildIFormat(InstanceName().Str(), format, *GetKvManager(), wanted, report, GetRepName());
}
