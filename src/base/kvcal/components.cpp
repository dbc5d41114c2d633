// Calibration components and the uniqueness of their log files.

#include "vorl/cal.h"

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kvcal/logfiles.h"

#include <string>

namespace {

// Log files are compared without regard to the case of ASCII letters.
void UpperCase(std::string& file) {
    for (char& c : file)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

std::string LogFileKey(std::string file) {
    UpperCase(file);
    return file;
}

// The key is made in the string that the container keeps, and the text is read again only for a report: a run
// asks this of every component, and a copy of each name would cost as much as the lookup itself. One lookup
// finds the file or places it.
template <class Seen> bool ClaimLogFile(const KvCalComponent& component, Seen& seen) {
    std::string key;
    if (!component.GetLogFile(key))
        return true;
    UpperCase(key);
    const auto [at, added] = seen.try_emplace(std::move(key), component);
    if (added || at->second == component)
        return true;
    std::string file;
    std::string other;
    component.GetLogFile(file);
    at->second.GetLogFile(other);
    return component.SemError(Msg::LogFileShared, component.GetRepName(), file, at->second.GetRepName(), other);
}

} // namespace

bool KvCalComponent::GetSemLogFile(std::string& file, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::logFile, file, mode);
}

bool KvCalComponent::CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const {
    return ClaimLogFile(*this, seen);
}

bool kvcal::CheckLogFiles(const KvCalComponent& component, LogFiles& seen) { return ClaimLogFile(component, seen); }

bool KvCalComponent::CheckLogFileUnique() const {
    std::string file;
    if (!GetLogFile(file))
        return true;
    const std::string key = LogFileKey(file);
    KvManager* manager = GetKvManager();
    bool passed = true;
    std::string other;
    for (auto it = manager->CalComponentBegin(); it != manager->CalComponentEnd(); it.Next()) {
        KvCalComponent component = *it;
        if (component == *this || !component.GetLogFile(other) || LogFileKey(other) != key)
            continue;
        passed = SemError(Msg::LogFileShared, GetRepName(), file, component.GetRepName(), other) && passed;
    }
    return passed;
}
