#pragma once
// What the targets that take a project through the whole library share: a notification that shows nothing, scratch
// directories, the guard that lets the documented exceptions pass and no other, a reader of every object, and the save
// that must open again as it was.

#include "kestrin/exception.h"
#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fuzz {

/// Shows nothing and takes the default of every question. With `acceptErrors` it accepts every message, so that
/// opening, checking and repairing go as far as a damaged project lets them; without, it refuses errors as an
/// application does by default, so that what is read-only stays so.
class Quiet : public JbNotification {
public:
    explicit Quiet(bool acceptErrors) : acceptErrors_(acceptErrors) {}
    int Message(int significance, int, std::uint32_t, const std::string&, int) override {
        return acceptErrors_ ? jbInformation : significance;
    }
    std::uint32_t ChooseAction(int, int, std::uint32_t, const std::string&, std::uint32_t defaultAction,
                               const char* const*, std::uint32_t, bool, bool) override {
        return defaultAction;
    }
    int AssertNotify(bool, int) override { return jbInformation; }
    [[noreturn]] void Terminate(int, int module, std::uint32_t id, const std::string& text) override {
        throw JbTerminate(module, id, text);
    }

private:
    bool acceptErrors_;
};

/// A new directory of its own, on a memory file system where there is one: every save syncs its files.
inline std::string ScratchDirectory(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : (JbFileSystem::IsDirectory("/dev/shm") ? "/dev/shm" : "/tmp");
    std::string pattern = root + "/" + name + ".XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (!mkdtemp(text.data()))
        std::abort();
    return text.data();
}

/// Runs `step`. The exceptions that the headers name (the library's, thrown as pointers, and the end of an
/// operation that a notification terminated) end the step and are answered false; any other leaves the target
/// and counts as a finding.
template <class Step> bool Guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (JbException* e) {
        JbExceptionHolder hold(e);
        return false;
    } catch (const JbTerminate&) {
        return false;
    }
}

/// Runs `step`, an operation whose header promises an answer rather than an exception (opening, saving, the
/// checks): the end of an operation that a notification terminated may leave it, and nothing else does. Any
/// exception of the library that leaves it is a finding, named before the target ends.
template <class Step> bool Answered(Step&& step) {
    try {
        step();
        return true;
    } catch (JbException* e) {
        std::fprintf(stderr, "raised where an answer is promised: %s\n", e->Describe().c_str());
        std::abort();
    } catch (const JbTerminate&) {
        return false;
    }
}

/// The number of elements whose conversion is asked: enough to reach every branch of a small block, few enough
/// that a block declared huge costs little.
constexpr std::int32_t elementsConverted = 64;

inline void ReadValues(const KvInstrEntity& entity) {
    KvIConversion conv;
    bool usable = true;
    entity.GetSemIConversion(conv, &usable);
    std::string format;
    entity.GetSemIFormat(format, true, KvNumFormat::FormatReal);
    KvPhysUnit unit;
    entity.GetSemPhysUnit(unit);
    KvBase type;
    entity.GetSemElemType(type);
    for (bool cLayout : {false, true}) {
        KvIValues values;
        entity.GetSemIValues(values, cLayout, nullptr, true);
        if (values.IsString())
            continue;
        std::int32_t count = std::min(values.GetInternalSize(), elementsConverted);
        for (std::int32_t i = 0; i < count; ++i) {
            double internal = values.GetInternalElem(i);
            conv.HexToString(internal);
            conv.PhysToHex(conv.HexToPhys(internal), 0);
        }
    }
    double lower = 0, upper = 0;
    if (entity.GetSemLowerLimit(lower) && entity.GetSemUpperLimit(upper)) {
        conv.PhysToHex(lower, 0);
        conv.PhysToHex(upper, 1);
    }
}

inline void ReadLayout(const KvBase& base) {
    KvNavigator navigator(base);
    std::uint32_t address = 0;
    std::int32_t bit = 0;
    navigator.CalculateAddress(address, bit);
    navigator.GetRepName();
    navigator.GetDisplayPathName(true);
    std::int32_t d1 = 0, d2 = 0, d3 = 0;
    navigator.GetSemIntArraySize(d1, d2, d3);
    std::uint32_t bytes = 0, bits = 0;
    base.CalculateSize(bytes, bits);
    base.CalculateOffset(bytes, bits, kvAppend, -1);
    KvIValues values;
    base.GetSemIValues(values, false);
}

inline void ReadDefine(const KvCDefine& define) {
    JbSymbol kind;
    define.GetTypeOfValue(kind);
    std::int32_t integer = 0;
    double real = 0;
    std::string text;
    define.GetIntValue(integer);
    define.GetRealValue(real);
    define.GetStringValue(text);
    KvValExpression expression;
    if (define.GetExpressionValue(expression) && expression.IsKindOf(KvVorl::valExpression)) {
        KvValExpression::EValType type = KvValExpression::ValTypeNone;
        expression.CalculateValue(type);
        expression.ToString();
    }
}

/// Reads one entity as an application shows it: its text, its name in messages and, by its kind, its values,
/// their conversion, its address and layout, a define's value.
inline void ReadEntity(const KvRoot& entity) {
    std::string text;
    KvTransaction::Print(entity, text, true);
    entity.GetRepName();
    if (entity.IsKindOf(KvVorl::instrEntity))
        Guarded([&] { ReadValues(KvInstrEntity(entity.GetEntityPtr())); });
    if (entity.IsKindOf(KvVorl::base))
        Guarded([&] { ReadLayout(KvBase(entity.GetEntityPtr())); });
    if (entity.IsKindOf(KvVorl::cDefine))
        Guarded([&] { ReadDefine(KvCDefine(entity.GetEntityPtr())); });
}

/// Every defined entity below `container`, at any depth, in database order.
inline void Collect(const JbEntity& container, std::vector<KvRoot>& out, std::size_t limit) {
    for (auto it = container.EntityOrderedBegin(); it != container.EntityOrderedEnd() && out.size() < limit; ++it) {
        if ((*it)->IsUndefined() || (*it)->IsDeleted())
            continue;
        out.emplace_back(JbEntityPtr(*it));
        Collect(**it, out, limit);
    }
}

inline std::vector<KvRoot> Entities(KvManager& manager, std::size_t limit = 100000) {
    std::vector<KvRoot> out;
    Collect(manager.GetJbManager(), out, limit);
    return out;
}

/// The project's content as text, independent of the order in which entities were made: each top-level entity
/// in its file form, sorted.
inline std::vector<std::string> Content(KvManager& manager) {
    std::vector<std::string> texts;
    const JbEntity& root = manager.GetJbManager();
    for (auto it = root.EntityOrderedBegin(); it != root.EntityOrderedEnd(); ++it) {
        if ((*it)->IsUndefined() || (*it)->IsDeleted())
            continue;
        std::string text;
        (*it)->Write2TOFA(text);
        texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

/// Ends the target, naming the first difference, when `after` is not `before`.
inline void Unchanged(const std::vector<std::string>& before, const std::vector<std::string>& after, const char* what) {
    if (after == before)
        return;
    std::size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    std::fprintf(stderr, "%s changed the project; before:\n%s\nafter:\n%s\n", what,
                 i < before.size() ? before[i].c_str() : "(nothing)",
                 i < after.size() ? after[i].c_str() : "(nothing)");
    std::abort();
}

/// Reads every entity; reading never writes, so the project holds afterwards what it held before.
inline void ReadEverything(KvManager& manager) {
    std::vector<std::string> before = Content(manager);
    for (const KvRoot& entity : Entities(manager))
        Guarded([&] { ReadEntity(entity); });
    Unchanged(before, Content(manager), "reading");
}

inline bool Open(KvManager& manager, const std::string& path) { return manager.Open(path, false, false, true); }

using Files = std::vector<std::pair<std::string, std::string>>;

/// Whether `name` may stand for a file of the project directory: a plain name that leads nowhere else.
inline bool PlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '@' && c != '_' && c != '-' && c != '.' && c != ' ')
            return false;
    }
    return true;
}

/// The files of an input that lays files over a project:
///
///     @@ @ProDat.tfa
///     ...the description...
///     @@ Engine.tfa
///     ...a unit...
///
/// A line "@@ NAME" starts the file NAME; what stands before the first such line is ignored, and so is a file
/// whose name is not plain (see PlainFileName).
inline Files Split(std::string_view input) {
    Files files;
    std::size_t at = 0;
    bool taking = false;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        std::size_t next = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(at, next - at);
        if (line.substr(0, 3) == "@@ ") {
            std::string_view name = line.substr(3);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.remove_suffix(1);
            taking = PlainFileName(name);
            if (taking)
                files.emplace_back(std::string(name), std::string());
        } else if (taking) {
            files.back().second.append(line);
        }
        at = next;
    }
    return files;
}

/// The plain files of `directory`, by name in the order the directory lists them.
inline Files ReadFiles(const std::string& directory) {
    Files files;
    std::vector<JbFileSystem::DirectoryEntry> entries;
    JbFileSystem::ListDirectory(directory, entries);
    for (const auto& entry : entries) {
        std::string content;
        if (!entry.isDirectory && JbFileSystem::ReadFile(directory + "/" + entry.name, content))
            files.emplace_back(entry.name, std::move(content));
    }
    return files;
}

/// A project directory that each input finds anew: the files of a new project, with what `fill` made of it,
/// saved once (or the files `base`); then for each input those files and the input's own laid over them.
class Site {
public:
    template <class Fill> Site(const char* name, Fill&& fill) : path_(ScratchDirectory(name) + "/project") {
        Quiet quiet(true);
        KvManager manager(&quiet);
        if (!manager.New(path_, false, false, true))
            std::abort();
        fill(manager);
        if (!manager.Save())
            std::abort();
        base_ = ReadFiles(path_);
    }
    Site(const char* name, Files base) : path_(ScratchDirectory(name) + "/project"), base_(std::move(base)) {}

    const std::string& Path() const { return path_; }

    /// Empties the project, its working directory and its backups, and writes the files anew.
    void Lay(const Files& files) const {
        for (const char* suffix : {"", "@work", "@backup", "@backup@old"}) {
            std::string dir = path_ + suffix;
            if (JbFileSystem::IsDirectory(dir)) {
                JbFileSystem::EmptyDirectory(dir);
                JbFileSystem::RemoveDirectory(dir);
            }
        }
        JbFileSystem::MakeDirectory(path_);
        for (const auto& [name, content] : base_)
            JbFileSystem::WriteFileSynced(path_ + "/" + name, content);
        for (const auto& [name, content] : files)
            JbFileSystem::WriteFileSynced(path_ + "/" + name, content);
    }

private:
    std::string path_;
    Files base_;
};

/// Saves; what was saved must open again with the same content. False when the save refused, which the
/// library may do (a read-only or unfitting unit); a saved project that does not open again, or opens with
/// another content, aborts.
inline bool SaveAndReopen(KvManager& manager, bool user) {
    bool saved = false;
    if (!Answered([&] { saved = user ? manager.UserSave() : manager.Save(); }) || !saved)
        return false;
    std::vector<std::string> before = Content(manager);
    Quiet quiet(true);
    KvManager again(&quiet);
    bool opened = false;
    if (!Answered([&] { opened = Open(again, manager.ProjectPath()); }) || !opened)
        std::abort();
    Unchanged(before, Content(again), "saving and opening again");
    return true;
}

} // namespace fuzz
