#include "save.h"

#include "kestrin/notification.h"

#include <optional>

using namespace ormlib;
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
    // A staged file that is gone was moved before the save was cut off.
    for (const auto& [stage, target] : moves)
        if (!fs::RenameIfPresent(Join(stageDirectory, stage), Join(project, target)))
            return false;
    if (!fs::SyncDirectory(project) || !fs::RemoveFile(manifest))
        return false;
    fs::SyncDirectory(stageDirectory);
    recovered = true;
    return true;
}

} // namespace

std::string StagedName(const std::string& file) { return stagePrefix + file; }

JbSaveTransaction::UnitTexts::UnitTexts(const JbEntityManager& manager, const std::vector<const JbUnit*>& units)
    : manager_(manager), units_(manager, units) {
    std::uint64_t largest = 0;
    for (const JbUnit* u : units)
        largest = std::max(largest, u->header_.size() + u->diskSize_);
    // A unit's text is about as long as its file was: room for the longest spares copying the buffer while it grows.
    text_.reserve(static_cast<std::size_t>(largest + largest / 8));
}

bool JbSaveTransaction::UnitTexts::Differs(JbUnit* unit) {
    text_.assign(unit->header_);
    units_.Append(unit, text_);
    hash_ = HashBytes(text_);
    bool same = unit->onDisk_ && unit->HoldsDiskText(text_, hash_, disk_);
    if (unit == manager_.UnknownUnit() && !unit->onDisk_ && text_.empty())
        same = true; // no file is made for an empty unknown unit
    if (same)
        unit->dirty_ = false;
    return !same;
}

JbSaveTransaction::File* JbSaveTransaction::Named(const std::string& name) {
    for (File& f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

void JbSaveTransaction::Add(JbUnit* unit, std::string name, std::string text, std::uint64_t hash) {
    File* f = Named(name);
    if (!f) {
        files.push_back(File{unit, std::move(name), std::move(text), hash});
        return;
    }
    f->text = std::move(text);
    f->hash = hash;
    f->ofUnit = false;
}

void JbSaveTransaction::AddUnit(JbUnit* unit) {
    File* f = Named(unit->fileName_);
    if (!f) {
        files.push_back(File{unit, unit->fileName_, {}, 0, true});
        return;
    }
    f->text.clear();
    f->ofUnit = true;
}

void JbSaveTransaction::Merge(JbSaveTransaction&& other) {
    for (File& f : other.files) {
        if (f.ofUnit)
            AddUnit(f.unit);
        else
            Add(f.unit, std::move(f.name), std::move(f.text), f.hash);
    }
}

bool JbSaveTransaction::Recover(const JbProjectDescription& description, bool& recovered) {
    std::string project = fs::WithoutTrailingSeparators(description.ProjectPath());
    return CarryOut(description.WorkingDirectory(), project, recovered) && CarryOut(project, project, recovered);
}

void JbSaveTransaction::SettleUnits(const JbEntityManager& manager, std::size_t from) {
    std::vector<const JbUnit*> units;
    for (std::size_t i = from; i < files.size(); ++i)
        if (files[i].ofUnit)
            units.push_back(files[i].unit);
    if (units.empty())
        return;
    UnitTexts texts(manager, units);
    for (const JbUnit* unit : units)
        texts.Differs(const_cast<JbUnit*>(unit));
}

bool JbSaveTransaction::Commit(JbProjectDescription& description, JbEntityManager& manager) {
    auto fail = [&](const std::string& what, const std::string& why = fs::LastError()) {
        manager.Report(jbError, msgCannotWrite, what + ": " + why);
        return false;
    };
    bool recovered = false;
    if (!Recover(description, recovered)) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): reading the files may overwrite it
        std::string why = fs::LastError();
        SettleUnits(manager, 0);
        return fail("an interrupted save could not be completed", why);
    }
    std::vector<const JbUnit*> units;
    for (const File& f : files)
        if (f.ofUnit)
            units.push_back(f.unit);
    std::optional<UnitTexts> texts;
    if (!units.empty())
        texts.emplace(manager, units);
    // A monitor hears of each file as it is staged, and may change the database then: every text is made before it
    // hears of the first, from the database as the save found it.
    if (texts && manager.Monitor()) {
        std::erase_if(files, [&](File& f) {
            if (!f.ofUnit)
                return false;
            f.ofUnit = false;
            if (!texts->Differs(f.unit))
                return true;
            f.text = texts->Text();
            f.hash = texts->Hash();
            return false;
        });
        texts.reset();
    }
    // Each file is staged as soon as its text is at hand, so that the disk takes it while the next is made.
    std::optional<Places> places;
    fs::SyncedFiles staged;
    std::vector<File*> written; // in the order of staging
    std::string manifest;
    auto discard = [&]() {
        for (const File* f : written)
            fs::RemoveFile(Join(places->stage, StagedName(f->name)));
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        File& f = files[i];
        if (f.unlessWritten &&
            std::any_of(written.begin(), written.end(), [&](const File* w) { return w->name == f.name; }))
            continue;
        if (f.ofUnit) {
            if (!texts->Differs(f.unit))
                continue;
            f.hash = texts->Hash();
        }
        const std::string_view text = f.ofUnit ? texts->Text() : std::string_view(f.text);
        if (!places)
            places = ChoosePlaces(description, manager);
        if (JbMonitor* monitor = manager.Monitor())
            monitor->UnitStarted(f.unit ? f.unit->Name().Str() : f.name, true);
        written.push_back(&f);
        std::string stage = StagedName(f.name);
        // A failure may leave any of the files written, in part or whole, the one it struck as well.
        if (!staged.Write(Join(places->stage, stage), text)) {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the clean-up overwrites the last error
            std::string why = fs::LastError();
            const std::string& name = written[staged.Failed()]->name;
            discard();
            SettleUnits(manager, i + 1);
            return fail("cannot stage '" + name + "'", why);
        }
        f.size = text.size();
        manifest.append(stage).append("\t").append(f.name).append("\n");
    }
    if (!places)
        return true;
    if (!staged.Finish()) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the clean-up overwrites the last error
        std::string why = fs::LastError();
        const std::string& name = written[staged.Failed()]->name;
        discard();
        return fail("cannot stage '" + name + "'", why);
    }
    manifest.append("end\n");
    std::string pendingManifest = Join(places->stage, manifestName + ".new");
    if (!fs::SyncDirectory(places->stage) || !fs::WriteFileSynced(pendingManifest, manifest) ||
        !fs::Rename(pendingManifest, Join(places->stage, manifestName)) || !fs::SyncDirectory(places->stage)) {
        // The clean-up fails too where the manifest was never written; the first failure is the one to report.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy, since the clean-up overwrites it
        std::string why = fs::LastError();
        fs::RemoveFile(pendingManifest);
        if (!fs::Exists(Join(places->stage, manifestName)))
            discard();
        return fail("cannot record the save", why);
    }
    // From here on the save is decided: what fails now is completed by the next save or open.
    if (!CarryOut(places->stage, places->project, recovered))
        return fail("the save is recorded but not yet complete; it will be completed on the next save or open");
    for (const File* f : written) {
        if (!f->unit)
            continue;
        f->unit->onDisk_ = true;
        f->unit->diskHash_ = f->hash;
        f->unit->diskHashKnown_ = true;
        f->unit->diskSize_ = f->size;
        f->unit->dirty_ = false;
    }
    return true;
}
