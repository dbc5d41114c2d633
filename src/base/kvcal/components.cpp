// Calibration components and the uniqueness of their log files.

#include "vorl/cal.h"

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include <string>

namespace {

// Log files are compared without regard to the case of ASCII letters.
std::string LogFileKey(std::string file) {
    for (char& c : file)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return file;
}

} // namespace

bool KvCalComponent::GetSemLogFile(std::string& file, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::logFile, file, mode);
}

bool KvCalComponent::CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const {
    std::string file;
    if (!GetLogFile(file))
        return true;
    const auto [first, isNew] = seen.emplace(LogFileKey(file), *this);
    if (isNew || first->second == *this)
        return true;
    std::string other;
    first->second.GetLogFile(other);
    return SemError(Msg::LogFileShared, GetRepName(), file, first->second.GetRepName(), other);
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
