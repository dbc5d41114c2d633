// The message front ends of a handle.

#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kestrin/notification.h"
#include "kvvorl/library.h"

bool KvRoot::Report(int significance, std::uint32_t id, std::initializer_list<JbInsert> inserts) const {
    const std::string location = MakeNotificationString();
    KvManager* manager = GetKvManager();
    return kvvorl::ReportAt(manager ? manager->GetResource() : nullptr, significance, location, id, inserts);
}

bool KvRoot::ReportInternal(std::uint32_t id, std::initializer_list<JbInsert> inserts) const {
    KvManager* manager = GetKvManager();
    JbResource* source = manager ? manager->GetResource() : nullptr;
    return source && kvvorl::Accepted(source->VInternalError(id, inserts));
}

void KvRoot::AssertMessage(std::uint32_t id, std::initializer_list<JbInsert> inserts) const {
    KvManager* manager = GetKvManager();
    if (JbResource* source = manager ? manager->GetResource() : nullptr)
        source->VAssertNotify(false, id, inserts);
}

void KvRoot::KvAssert(bool condition) const {
    if (condition)
        return;
    KvManager* manager = GetKvManager();
    if (JbNotification* n = manager ? manager->GetNotification() : nullptr)
        n->AssertNotify(false, kvModule);
}

void KvRoot::MaxLevelTerminate() const {
    const std::string repName = GetRepName();
    const JbInsert name[] = {repName};
    std::string text = JbFormatMessage(kvvorl::MessageText(Msg::CyclicTypeChain), name);
    JbEntityManager* database = Alive().GetManager();
    JbNotification* n = database ? database->Notification() : nullptr;
    if (n)
        n->Terminate(jbError, kvModule, Msg::CyclicTypeChain, text);
    // Without a notification object the search is abandoned all the same.
    throw JbTerminate(kvModule, Msg::CyclicTypeChain, text);
}
