#pragma once
// A save of several files, all or nothing. The new texts are staged and synced in the working directory
// (inside the project directory when that lies on another file system), a manifest naming them is made
// durable in one rename, and then each staged file is renamed over its original. A manifest left behind by
// a kill or a failure is carried out by the next save or open, so the project is found old or new, whole.

#include "internal.h"
#include "kestrin/filesystem.h"
#include "text.h"

#include <string>
#include <vector>

/// The name under which a save stages the file `file` before it renames it into place.
std::string StagedName(const std::string& file);

struct JbSaveTransaction {
    struct File {
        JbUnit* unit;
        std::string name; // in the project directory
        std::string text;
        std::uint64_t hash; // of the text
        /// The text is the unit's as it stands when the save is carried out, written then unless the file holds it.
        bool ofUnit = false;
        /// A replacement of the file of a unit that is written as well: written only where that unit is not.
        bool unlessWritten = false;
        std::uint64_t size = 0; // of the text that was staged
    };
    std::vector<File> files;

    /// The texts that a save writes for units, one after another in one buffer: each unit's header, then its
    /// entities.
    class UnitTexts {
    public:
        UnitTexts(const JbEntityManager& manager, const std::vector<const JbUnit*>& units);
        /// Writes the text of `unit`, one of the units, into the buffer. True where it differs from the unit's
        /// file; otherwise the unit counts as saved.
        bool Differs(JbUnit* unit);
        std::string_view Text() const { return text_; }
        std::uint64_t Hash() const { return hash_; }

    private:
        const JbEntityManager& manager_;
        JbTextWriter::Units units_;
        std::string text_;
        std::uint64_t hash_ = 0;
        JbFileSystem::FileBuffer disk_; // the files that the texts are compared with
    };

    /// Adds a file, or replaces the text of the file of that name. `hash` is HashBytes(text), which the
    /// caller has at hand.
    void Add(JbUnit* unit, std::string name, std::string text, std::uint64_t hash);
    /// Adds the file of `unit`, or takes the place of the file of that name, with the unit's text as it stands
    /// when the save is carried out.
    void AddUnit(JbUnit* unit);
    void Merge(JbSaveTransaction&& other);
    /// Writes every file into place; false, with the project as it was or as the manifest will complete it,
    /// when a step fails.
    bool Commit(JbProjectDescription& description, JbEntityManager& manager);
    /// Carries out a manifest left in the project's working directory or the project directory.
    static bool Recover(const JbProjectDescription& description, bool& recovered);
    /// For a save that is refused or fails: the units from the file `from` on whose texts are their files' count
    /// as saved all the same, as the save would have found them.
    void SettleUnits(const JbEntityManager& manager, std::size_t from = 0);

private:
    File* Named(const std::string& name);
};
