/*
 * Keeps the process-wide settings in one function-local static and answers questions about the
 * process and its machine from the operating system. The directories exist twice, as a value set
 * by the application and as a registered default, and each getter decides between them at the
 * moment of the call, so the two may be set in either order. Module versions are looked up in a
 * map filled through registration.
 */
#include "kestrin/global.h"

#include <ctime>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace {

struct Settings {
    // Empty means not yet known; corvanename() then fills it from the executable.
    std::string applicationName;
    std::string install, empty;               // set by the application
    std::string defaultInstall, defaultEmpty; // registered by the library
    std::map<std::string, std::string> versions;
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

std::string ProgramName() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    // "/usr/bin/tool" has its last slash at 8, so the name starts at 9: "tool".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string JbGlobal::Time() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

std::string JbGlobal::username() {
    // sysconf gives -1 where the system states no limit; 16384 bytes serve then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // pw_name points into buffer, so it must be copied into the returned string before buffer is
    // destroyed. Without an entry for the effective user, the number stands in for the name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(geteuid());
}

std::string JbGlobal::computername() {
    char buffer[256] = {};
    // The last byte is held back and stays zero, so a name cut short by gethostname still ends
    // properly.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return buffer;
}

std::string JbGlobal::corvanename() {
    Settings& s = TheSettings();
    if (s.applicationName.empty())
        s.applicationName = ProgramName();
    return s.applicationName;
}

void JbGlobal::SetCorvaneName(std::string name) { TheSettings().applicationName = std::move(name); }

void JbGlobal::GetCorvaneInstallDirectory(std::string& out) {
    const Settings& s = TheSettings();
    // An empty directory counts as not set: setting "" brings the default back.
    out = s.install.empty() ? s.defaultInstall : s.install;
}

void JbGlobal::GetCorvaneEmptyDirectory(std::string& out) {
    const Settings& s = TheSettings();
    out = s.empty.empty() ? s.defaultEmpty : s.empty;
}

void JbGlobal::SetCorvaneInstallDirectory(std::string directory) { TheSettings().install = std::move(directory); }
void JbGlobal::SetCorvaneEmptyDirectory(std::string directory) { TheSettings().empty = std::move(directory); }

void JbGlobal::SetDefaultDirectories(std::string install, std::string empty) {
    Settings& s = TheSettings();
    s.defaultInstall = std::move(install);
    s.defaultEmpty = std::move(empty);
}

std::unique_ptr<JbVersionRecord> Jb_Versions::FindDLL(const std::string& moduleFile) {
    const auto& versions = TheSettings().versions;
    auto it = versions.find(moduleFile);
    // An unregistered module still gets a record, with an empty version, so the result is never
    // null.
    return std::make_unique<JbVersionRecord>(
        JbVersionRecord{moduleFile, it == versions.end() ? std::string() : it->second});
}

void Jb_Versions::Register(const std::string& moduleFile, const std::string& version) {
    TheSettings().versions[moduleFile] = version;
}
