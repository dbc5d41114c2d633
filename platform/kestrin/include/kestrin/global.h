#pragma once
// Process-wide answers: the time, the user, the computer, the application and the installation.

#include <memory>
#include <string>

class JbGlobal {
public:
    /// The current local time, "YYYY-MM-DD HH:MM:SS".
    static std::string Time();
    /// The login name of the user the process runs as.
    static std::string username();
    /// The name of this computer.
    static std::string computername();
    /// The application's name: set by the application, else the name of the running program.
    static std::string corvanename();
    static void SetCorvaneName(std::string name);

    /// The installation directory (which holds the migration templates) and the empty-project directory.
    /// An application may set either; otherwise the defaults that the library registered are answered.
    static void GetCorvaneInstallDirectory(std::string& out);
    static void GetCorvaneEmptyDirectory(std::string& out);
    static void SetCorvaneInstallDirectory(std::string directory);
    static void SetCorvaneEmptyDirectory(std::string directory);
    /// Registered by the library at load: where its data lies in the build tree or the installation.
    static void SetDefaultDirectories(std::string install, std::string empty);
};

/// The version of a loaded module.
struct JbVersionRecord {
    std::string moduleFile;
    std::string version;
};

class Jb_Versions {
public:
    /// The version record of a module, by its file name; owned by the caller.
    static std::unique_ptr<JbVersionRecord> FindDLL(const std::string& moduleFile);
    /// Registers the version that FindDLL answers for a module file.
    static void Register(const std::string& moduleFile, const std::string& version);
};
