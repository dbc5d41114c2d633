#include "save.h"

#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "text.h"

namespace fs = JbFileSystem;

namespace {

constexpr std::uint32_t msgCannotWrite = 1003;
const std::string manifestName = "@commit";
const std::string stagePrefix = "@stage.";

std::string Join(const std::string& directory, const std::string& file) {
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}

struct Places {
    std::string project; // without a trailing separator
    std::string stage;   // where the staged files and the manifest lie
};

Places ChoosePlaces(const JbProjectDescription& description, const JbEntityManager& manager) {
    Places p;
    p.project = fs::WithoutTrailingSeparators(description.ProjectPath());
    std::string work = description.WorkingDirectory();
    if (fs::IsSymbolicLink(work)) {
        // What the link leads to is not the project's: the save goes without it.
        manager.Report(jbWarning, msgCannotWrite,
                       "the working directory '" + work +
                           "' is a symbolic link; it is left alone and the save is "
                           "staged in the project directory");
        p.stage = p.project;
        return p;
    }
    if (!fs::IsDirectory(work))
        fs::MakeDirectory(work);
    p.stage = fs::IsDirectory(work) && fs::SameFileSystem(work, p.project) ? work : p.project;
    return p;
}

bool ValidFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7f)
            return false;
    }
    return true;
}

// Reads a manifest: "stage<TAB>target" lines, then "end". False when it is incomplete or damaged.
bool ParseManifest(const std::string& text, std::vector<std::pair<std::string, std::string>>& moves) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            return false;
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (line == "end")
            return pos == text.size();
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        std::string stage = line.substr(0, tab), target = line.substr(tab + 1);
        if (!ValidFileName(stage) || !ValidFileName(target))
            return false;
        moves.emplace_back(stage, target);
    }
    return false;
}

bool CarryOut(const std::string& stageDirectory, const std::string& project, bool& recovered) {
    std::string manifest = Join(stageDirectory, manifestName);
    // A save never stages through a link, so a manifest found through one was not made by a save.
    if (fs::IsSymbolicLink(stageDirectory) || !fs::Exists(manifest))
        return true;
    std::string text;
    if (!fs::ReadFile(manifest, text))
        return false;
    std::vector<std::pair<std::string, std::string>> moves;
    if (!ParseManifest(text, moves)) {
        // A manifest is made whole before it gets its name, so this one was not made by a save: leave the
        // project as it is.
        return fs::RemoveFile(manifest);
    }
    for (const auto& [stage, target] : moves) {
        std::string from = Join(stageDirectory, stage);
        if (fs::Exists(from) && !fs::Rename(from, Join(project, target)))
            return false;
    }
    if (!fs::SyncDirectory(project) || !fs::RemoveFile(manifest))
        return false;
    fs::SyncDirectory(stageDirectory);
    recovered = true;
    return true;
}

} // namespace

std::string StagedName(const std::string& file) { return stagePrefix + file; }

void JbSaveTransaction::Add(JbUnit* unit, std::string name, std::string text, std::uint64_t hash) {
    for (File& f : files)
        if (f.name == name) {
            f.text = std::move(text);
            f.hash = hash;
            return;
        }
    files.push_back(File{unit, std::move(name), std::move(text), hash});
}

void JbSaveTransaction::Merge(JbSaveTransaction&& other) {
    for (File& f : other.files)
        Add(f.unit, std::move(f.name), std::move(f.text), f.hash);
}

bool JbSaveTransaction::Recover(const JbProjectDescription& description, bool& recovered) {
    std::string project = fs::WithoutTrailingSeparators(description.ProjectPath());
    return CarryOut(description.WorkingDirectory(), project, recovered) && CarryOut(project, project, recovered);
}

bool JbSaveTransaction::Commit(JbProjectDescription& description, JbEntityManager& manager) {
    auto fail = [&](const std::string& what, const std::string& why = fs::LastError()) {
        manager.Report(jbError, msgCannotWrite, what + ": " + why);
        return false;
    };
    bool recovered = false;
    if (!Recover(description, recovered))
        return fail("an interrupted save could not be completed");
    if (files.empty())
        return true;
    Places places = ChoosePlaces(description, manager);
    std::vector<fs::FileContent> staged;
    std::string manifest;
    for (const File& f : files) {
        std::string stage = StagedName(f.name);
        staged.push_back({Join(places.stage, stage), f.text});
        manifest.append(stage).append("\t").append(f.name).append("\n");
    }
    // A failure may leave any of the files written, in part or whole, the one it struck as well.
    auto discard = [&]() {
        for (const fs::FileContent& file : staged)
            fs::RemoveFile(file.path);
    };
    auto starting = [&](std::size_t i) {
        if (JbMonitor* monitor = manager.Monitor())
            monitor->UnitStarted(files[i].unit ? files[i].unit->Name().Str() : files[i].name, true);
    };
    std::size_t failed = 0;
    if (!fs::WriteFilesSynced(staged, failed, starting)) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the clean-up overwrites the last error
        std::string why = fs::LastError();
        discard();
        return fail("cannot stage '" + files[failed].name + "'", why);
    }
    manifest.append("end\n");
    std::string pendingManifest = Join(places.stage, manifestName + ".new");
    if (!fs::SyncDirectory(places.stage) || !fs::WriteFileSynced(pendingManifest, manifest) ||
        !fs::Rename(pendingManifest, Join(places.stage, manifestName)) || !fs::SyncDirectory(places.stage)) {
        // The clean-up fails too where the manifest was never written; the first failure is the one to report.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy, since the clean-up overwrites it
        std::string why = fs::LastError();
        fs::RemoveFile(pendingManifest);
        if (!fs::Exists(Join(places.stage, manifestName)))
            discard();
        return fail("cannot record the save", why);
    }
    // From here on the save is decided: what fails now is completed by the next save or open.
    if (!CarryOut(places.stage, places.project, recovered))
        return fail("the save is recorded but not yet complete; it will be completed on the next save or open");
    for (const File& f : files) {
        if (!f.unit)
            continue;
        f.unit->onDisk_ = true;
        f.unit->diskHash_ = f.hash;
        f.unit->diskHashKnown_ = true;
        f.unit->diskSize_ = f.text.size();
        f.unit->dirty_ = false;
    }
    return true;
}
