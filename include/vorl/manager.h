#pragma once
// The project manager: the object through which an application works with one project.

#include "kestrin/notification.h"
#include "kestrin/resource.h"
#include "ormlib/manager.h"
#include "vorl/iterators.h"
#include "vorl/root.h"

#include <memory>
#include <string>

// The handle classes that the iterators give; vorl/vorl.h has them all.
#define VORL_ITERATOR(Name, kind, Element) class Element;
#include "vorl/iterators.def"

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

    // Iteration
    // One iterator per kind over the top-level entities of the kind and its derived kinds, with its begin and
    // end: ParameterIterator, ParameterBegin(), ParameterEnd() and so on, as vorl/iterators.def lists them. A
    // loop compares with End after every Next. Begin may stand on a placeholder that is referred to but not
    // defined; every step passes placeholders.
#define VORL_ITERATOR(Name, kind, Element)                                                                             \
    using Name##Iterator = KvKindIterator<KvVorl::kind, Element, KvManager>;                                           \
    Name##Iterator Name##Begin() const { return Name##Iterator::Begin(&entityManager_); }                              \
    Name##Iterator Name##End() const { return Name##Iterator::End(&entityManager_); }
#define VORL_STEP_ITERATOR(Name, kind) using Name##Iterator = KvKindStep<KvVorl::kind, KvManager>;
#include "vorl/iterators.def"

    /// Every top-level entity, of every kind, grouped by kind.
    class RootIterator : public KvIterator {
    public:
        RootIterator() = default;
        /// Steps to the next entity, passing placeholders; raises JbNullPointerException at the end.
        RootIterator& Next() {
            Incr();
            return *this;
        }
        /// The entity, without a kind check.
        KvRoot operator*() const { return Get(); }
        KvRoot Get() const { return KvRoot(GetEntityPtr(), true); }

    private:
        friend class KvManager;
        RootIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container)
            : KvIterator(position, container) {}
    };
    /// Stands on the first top-level entity, even a placeholder.
    RootIterator RootBegin() const { return RootIterator(entityManager_.EntityBegin(), &entityManager_); }
    RootIterator RootEnd() const { return RootIterator(entityManager_.EntityEnd(), &entityManager_); }

    /// Every top-level entity in database order (the order of the files), across all kinds. The filtered begin
    /// and step forms move on to the next entity that passes their test; none passes placeholders by itself.
    /// Templates are the entities whose own `isTemplate` is true; a value from their template does not count.
    class OrderedIterator : public KvOrderedIterator {
    public:
        /// The entity, without a kind check.
        KvRoot operator*() const { return Get(); }
        KvRoot Get() const { return KvRoot(GetEntityPtr(), true); }
        /// Steps once, to whatever entity follows.
        OrderedIterator& Next() {
            Step();
            return *this;
        }
        /// Steps to the next entity of exactly `kind`.
        OrderedIterator& Next(JbSymbol kind);
        /// Steps to the next C type: a number type, a tag, or a base whose `typedef` is true; not a template.
        OrderedIterator& NextCType();
        /// Steps to the next C instance: a base that is no C type and no template.
        OrderedIterator& NextCInstance();
        OrderedIterator& NextTemplate();
        OrderedIterator& NextNoTemplate();

    private:
        friend class KvManager;
        OrderedIterator(const JbEntity::EntityOrderedIterator& position, const JbConstEntityPtr& container)
            : KvOrderedIterator(position, container) {}
        OrderedIterator& Seek(Filter filter, JbSymbol kind) {
            SkipTo(filter, kind);
            return *this;
        }
    };
    OrderedIterator OrderedBegin() const;
    OrderedIterator OrderedEnd() const;
    /// The first entity of exactly `kind`.
    OrderedIterator OrderedBegin(JbSymbol kind) const;
    OrderedIterator OrderedBeginCType() const;
    OrderedIterator OrderedBeginCInstance() const;
    OrderedIterator OrderedBeginTemplate() const;
    OrderedIterator OrderedBeginNoTemplate() const;

    /// Predicate iterations over the top-level entities (see KvVorl::TPBegin); compare with TPEnd().
    KvTPIterator TPBegin(const KvQueryParams& query) const { return KvVorl::TPBegin(&entityManager_, query); }
    KvTPIterator TPBegin(const JbSymbol* kinds, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kinds, predicate);
    }
    KvTPIterator TPBegin(const JbSymbol* kinds, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kinds, predicate2, data);
    }
    KvTPIterator TPBegin(JbSymbol kind, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kind, predicate);
    }
    KvTPIterator TPBegin(JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kind1, kind2, predicate);
    }
    KvTPIterator TPBegin(JbSymbol kind, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kind, predicate2, data);
    }
    KvTPIterator TPBegin(JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kind1, kind2, predicate2, data);
    }
    KvIterator TPEnd() const { return KvIterator(entityManager_.EntityEnd(), &entityManager_); }

private:
    static bool Accepted(int significance) { return significance >= -1 && significance <= 1; }

    JbEntityManager entityManager_;
    std::unique_ptr<JbResource> messageSource_;
    bool verbose_ = false;
};
