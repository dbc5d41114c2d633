// The life of a project: create, open, save.

#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kestrin/filesystem.h"
#include "kestrin/global.h"
#include "kvvorl/library.h"

#include <vector>

namespace fs = JbFileSystem;

std::uint32_t KvManager::languageId = 0;

KvManager::KvManager(JbNotification* notification, JbMonitor* monitor)
    : JbProjectDescription(nullptr), entityManager_(JbSymbol::Intern("theManager"), nullptr, notification, monitor) {
    entityManager_.SetUserData(this);
    SetEntityManager(&entityManager_);
    JbProjectDescription::SetNotification(notification);
    JbProjectDescription::SetMonitor(monitor);
    if (notification)
        messageSource_ = std::make_unique<JbResource>(notification, kvModule, &kvvorl::StringTable());
}

KvManager::~KvManager() = default;

void KvManager::SetNotification(JbNotification* notification) {
    if (notification == entityManager_.Notification())
        return;
    entityManager_.SetNotification(notification);
    JbProjectDescription::SetNotification(notification);
    messageSource_.reset();
    if (notification)
        messageSource_ = std::make_unique<JbResource>(notification, kvModule, &kvvorl::StringTable());
}

bool KvManager::New(const std::string& path, bool reserved, bool loadFromDescription, bool noLock) {
    if (TestProjectPath(path)) {
        SemError(1907, path);
        return false;
    }
    std::string empty;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    std::vector<fs::DirectoryEntry> entries;
    if (!fs::ListDirectory(empty, entries) || !fs::MakeDirectory(path))
        return false;
    for (const fs::DirectoryEntry& entry : entries) {
        if (entry.isDirectory || entry.isLink)
            continue;
        std::string target = path + "/" + entry.name;
        // The files of a new project are writable, however the installation's are.
        if (!fs::CopyFile(empty + "/" + entry.name, target) || !fs::SetWriteBit(target, true))
            return false;
    }
    return Open(path, reserved, loadFromDescription, noLock, false);
}

bool KvManager::Open(const std::string& path, bool, bool loadFromDescription, bool, bool) {
    bool ok = loadFromDescription ? Load(false, false) : Load(path, "@ProDat.tfa", "@Schema.tfa");
    ok = ok && InitializeManager(entityManager_);
    return ok && entityManager_.OpenUnits(false);
}

bool KvManager::Save() {
    if (!entityManager_.FastSave(false, true))
        return false;
    UpdateDescription(entityManager_);
    return JbProjectDescription::Save(false);
}

bool KvManager::GetDefinition(KvRoot& out, JbSymbol type, JbSymbol name) const {
    JbEntityPtr found = entityManager_.Entity({type, name});
    if (!found)
        return false;
    out = KvRoot(found, true);
    return true;
}
