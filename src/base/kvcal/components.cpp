// Calibration components and the uniqueness of their log files.

#include "vorl/cal.h"

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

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

} // namespace

bool KvCalComponent::GetSemLogFile(std::string& file, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::logFile, file, mode);
}

// The key is made in the string that the map keeps, and the text is read again only for a report: a run asks
// this of every component, and a copy of each name would cost as much as the lookup itself.
bool KvCalComponent::CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const {
    std::string key;
    if (!GetLogFile(key))
        return true;
    UpperCase(key);
    auto at = seen.lower_bound(key);
    if (at == seen.end() || at->first != key) {
        seen.emplace_hint(at, std::move(key), *this);
        return true;
    }
    if (at->second == *this)
        return true;
    std::string file;
    std::string other;
    GetLogFile(file);
    at->second.GetLogFile(other);
    return SemError(Msg::LogFileShared, GetRepName(), file, at->second.GetRepName(), other);
}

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
