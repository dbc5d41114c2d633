#pragma once
// A save of several files, all or nothing. The new texts are staged and synced in the working directory
// (inside the project directory when that lies on another file system), a manifest naming them is made
// durable in one rename, and then each staged file is renamed over its original. A manifest left behind by
// a kill or a failure is carried out by the next save or open, so the project is found old or new, whole.

#include "internal.h"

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
    };
    std::vector<File> files;

    /// Adds a file, or replaces the text of the file of that name. `hash` is HashBytes(text), which the
    /// caller has at hand.
    void Add(JbUnit* unit, std::string name, std::string text, std::uint64_t hash);
    void Merge(JbSaveTransaction&& other);
    /// Writes every file into place; false, with the project as it was or as the manifest will complete it,
    /// when a step fails.
    bool Commit(JbProjectDescription& description, JbEntityManager& manager);
    /// Carries out a manifest left in the project's working directory or the project directory.
    static bool Recover(const JbProjectDescription& description, bool& recovered);
};
