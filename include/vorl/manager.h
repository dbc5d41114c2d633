#pragma once
// The project manager: the object through which an application works with one project.

#include "kestrin/notification.h"
#include "kestrin/resource.h"
#include "ormlib/manager.h"
#include "vorl/root.h"

#include <memory>
#include <string>

/// Owns one project database, the message source through which the library reports, and the lock of the open
/// project. Every handle reaches its manager through the database.
class KvManager : public JbProjectDescription {
public:
    explicit KvManager(JbNotification* notification = nullptr, JbMonitor* monitor = nullptr);
    /// Ends the work (see Exit) and releases the lock; never saves.
    ~KvManager() override;
    KvManager(const KvManager&) = delete;
    KvManager& operator=(const KvManager&) = delete;

    /// Creates a project at `path` (which must not exist) from the empty project, and opens it.
    bool New(const std::string& path, bool reserved = false, bool loadFromDescription = false, bool noLock = false);
    /// Opens the project at `path`.
    bool Open(const std::string& path, bool reserved = false, bool loadFromDescription = false, bool noLock = false,
              bool skipVersionCheck = false);
    /// Writes every changed unit; false when they could not be written.
    bool Save();

    void SetNotification(JbNotification* notification);
    JbNotification* GetNotification() const { return entityManager_.Notification(); }
    JbMonitor* GetMonitor() const { return entityManager_.Monitor(); }
    void SetMonitor(JbMonitor* monitor) { entityManager_.SetMonitor(monitor); }
    /// The message source; null while there is no notification object.
    JbResource* GetResource() const { return messageSource_.get(); }
    JbEntityManager& GetJbManager() { return entityManager_; }
    const JbEntityManager& GetJbManager() const { return entityManager_; }
    JbProjectDescription& GetJbProjectDescr() { return *this; }
    const JbProjectDescription& GetJbProjectDescr() const { return *this; }
    /// Whether a directory exists at `path`.
    static bool TestProjectName(const std::string& path) { return TestProjectPath(path); }

    /// The language of multi-language texts, for all managers of the process.
    static std::uint32_t languageId;
    static std::uint32_t LanguageId() { return languageId; }

    /// The entity of key {type, name} among the top-level entities, into `out` (no kind check).
    bool GetDefinition(KvRoot& out, JbSymbol type, JbSymbol name) const;

    // Messages without a location; each answers whether the notification accepted it.
    template <class... Inserts> bool SemError(std::uint32_t id, const Inserts&... inserts) const {
        return messageSource_ && Accepted(messageSource_->Error(id, {JbInsert(inserts)...}));
    }
    template <class... Inserts> bool SemWarning(std::uint32_t id, const Inserts&... inserts) const {
        return messageSource_ && Accepted(messageSource_->Warning(id, {JbInsert(inserts)...}));
    }
    /// Reported only while the verbose switch is on (set by the whole-project check); true otherwise.
    template <class... Inserts> bool SemInfo(std::uint32_t id, const Inserts&... inserts) const {
        if (!verbose_)
            return true;
        return messageSource_ && Accepted(messageSource_->Information(id, {JbInsert(inserts)...}));
    }
    void SetVerbose(bool verbose) { verbose_ = verbose; }

private:
    static bool Accepted(int significance) { return significance >= -1 && significance <= 1; }

    JbEntityManager entityManager_;
    std::unique_ptr<JbResource> messageSource_;
    bool verbose_ = false;
};
