#pragma once
// The reference project as Ormlib stores it: written once through the database, then opened and saved by
// the benchmark through the project manager, as an application opens and saves it.

#include "kestrin/notification.h"
#include "ormlib/manager.h"
#include "project.h"
#include "reference.h"
#include "vorl/manager.h"

#include <string>

namespace bench {

/// Counts what a check reports, and accepts it all.
struct Counting : JbNotification {
    std::uint64_t findings = 0;
    int Message(int, int, std::uint32_t, const std::string&, int) override {
        ++findings;
        return jbInformation;
    }
};

/// One project manager over one project directory, which it opens under its lock.
struct Database {
    Strict notification;
    KvManager project{&notification};
    JbEntityManager& manager = project.GetJbManager();

    bool Open(const std::string& directory);
    /// Writes every changed unit and the description, all or nothing.
    bool Save();
};

/// The number of configuration units of the open project.
std::uint32_t ConfigurationUnits(const Database& db);

/// Copies the empty project at `emptyProject` to `directory` (which must not exist yet), adds the content
/// in its units and saves it. False with the reason in `error`.
bool WriteProject(const Content& content, const std::string& emptyProject, const std::string& directory,
                  std::string& error);

/// Changes the upper limit of the first object of `unit`, so that every call changes that unit's text.
void EditUnit(Database& db, const Content& content, std::uint32_t unit);

} // namespace bench
