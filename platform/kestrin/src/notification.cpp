/*
 * Writes messages to stderr and lets callers silence chosen ones. Notify and Ask first look for a
 * filter under the module and message number; only when there is none do they go on to Message or
 * ChooseAction, which write the line. Terminate and AssertNotify consult no filter. The returned
 * number tells the caller how serious the outcome is, so a filter can change the result as well as
 * the output.
 */
#include "kestrin/notification.h"

#include "kestrin/exception.h"

#include <cstdio>

namespace {

const char* SignificanceWord(int significance) {
    switch (significance) {
    case jbInformation:
        return "info";
    case jbWarning:
        return "warning";
    case jbError:
        return "error";
    default:
        return "message";
    }
}

void WriteLine(const char* what, int module, std::uint32_t id, const std::string& text) {
    // The text is data: it is written as bytes, never used as a format.
    std::fprintf(stderr, "%s %d/%u: ", what, module, static_cast<unsigned>(id));
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

JbNotification::~JbNotification() = default;

int JbNotification::Message(int significance, int module, std::uint32_t id, const std::string& text, int) {
    WriteLine(SignificanceWord(significance), module, id, text);
    return significance;
}

void JbNotification::Terminate(int, int module, std::uint32_t id, const std::string& text) {
    WriteLine("fatal", module, id, text);
    // The line is written before the throw, so it appears even if a caller swallows the exception.
    throw JbTerminate(module, id, text);
}

std::uint32_t JbNotification::ChooseAction(int significance, int module, std::uint32_t id, const std::string& text,
                                           std::uint32_t defaultAction, const char* const* labels, std::uint32_t count,
                                           bool, bool) {
    WriteLine(SignificanceWord(significance), module, id, text);
    // Without labels, or with a default beyond count, no choice is shown, but the default is
    // returned all the same.
    if (labels && defaultAction < count)
        std::fprintf(stderr, "  -> %s\n", labels[defaultAction]);
    return defaultAction;
}

int JbNotification::AssertNotify(bool condition, int module) {
    if (condition)
        return jbInformation;
    WriteLine("assertion", module, 0, "internal assertion failed");
    return jbError;
}

// Each pair holds one filter: setting resume replaces hidden, and the reverse.
void JbNotification::Set2Resume(int module, std::uint32_t id) { filters_[{module, id}] = Filter::resume; }
void JbNotification::Set2Hidden(int module, std::uint32_t id) { filters_[{module, id}] = Filter::hidden; }

void JbNotification::Set2Show(int module, std::uint32_t id) {
    auto it = filters_.find({module, id});
    // Lifts only a hidden filter set for exactly this pair; a resume filter stays until UnSetAll.
    if (it != filters_.end() && it->second == Filter::hidden)
        filters_.erase(it);
}

void JbNotification::UnSetAll(int module, std::uint32_t id) { filters_.erase({module, id}); }

const JbNotification::Filter* JbNotification::FindFilter(int module, std::uint32_t id) const {
    if (filters_.empty())
        return nullptr;
    auto it = filters_.find({module, id});
    // Number 0 stands for the whole module, and an exact entry wins over it. With {7, 0} hidden
    // and {7, 12} on resume, message 12 resumes while message 13 is hidden.
    if (it == filters_.end())
        it = filters_.find({module, 0});
    return it == filters_.end() ? nullptr : &it->second;
}

int JbNotification::Notify(int significance, int module, std::uint32_t id, const std::string& text, int flag) {
    if (const Filter* filter = FindFilter(module, id))
        return *filter == Filter::resume ? jbInformation : significance;
    return Message(significance, module, id, text, flag);
}

std::uint32_t JbNotification::Ask(int significance, int module, std::uint32_t id, const std::string& text,
                                  std::uint32_t defaultAction, const char* const* labels, std::uint32_t count,
                                  bool cancelable, bool modal) {
    // Either kind of filter answers with the default action, without showing the question.
    if (FindFilter(module, id))
        return defaultAction;
    return ChooseAction(significance, module, id, text, defaultAction, labels, count, cancelable, modal);
}

JbProgress::~JbProgress() = default;
JbMonitor::~JbMonitor() = default;
void JbMonitor::UnitStarted(const std::string&, bool) {}
