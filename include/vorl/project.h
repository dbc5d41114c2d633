#pragma once
// Project-wide entities: responsibles, entity-type defaults, configuration units, project info and settings, aliases
// and comments.

#include "vorl/entity.h"
#include "vorl/values.h"
#include "vorl/wrappers.h"

/// One comment: a comment kind and a multi-language text.
class KvCommentVal : public KvKind<KvRoot, KvVorl::commentVal> {
public:
    using KvKind::KvKind;

    /// The comment kind; the null symbol when there is none.
    JbSymbol GetKind() const { return GetEnum(KvVorl::kind); }
    /// Raises JbTofaException (76/1011) when `kind` is no enumerator of `commentKind`.
    void SetKind(JbSymbol kind) { SetEnum(KvVorl::kind, KvVorl::commentKind, kind); }
    /// The text in the current language; empty when there is none.
    std::string GetValue() const;
    /// The text in the current language; false when the comment holds no text yet and that language is not 0.
    bool SetValue(const std::string& text) { return SetMlString(KvVorl::value, text); }
};

namespace KvVorl {
/// A read-only view of the entity's comments (its own, else its template's); false (and `comments` unchanged)
/// when it has none.
bool GetComments(const KvRoot& entity, KvAttributeArrayEmbedded<KvCommentVal>& comments);
/// A writable view of the entity's own comments; the list is created when missing.
KvAttributeArrayEmbedded<KvCommentVal> GetComments(KvRoot entity);
} // namespace KvVorl

/// Another name of an entity: the alias is the instance name.
class KvAlias : public KvKind<KvRoot, KvVorl::alias> {
public:
    using KvKind::KvKind;
};

/// A person responsible for entities.
class KvResponsible : public KvKind<KvEntity, KvVorl::responsible> {
public:
    using KvKind::KvKind;
};

/// The defaults of one kind, named after the kind: how its default configuration unit is chosen, and through
/// its display name the word that names the kind in messages. Every value is the entity's own (or its
/// template's); the semantic getters only add the flags.
class KvEntityTypeDefault : public KvKind<KvEntity, KvVorl::entityTypeDefault> {
public:
    using KvKind::KvKind;

    /// An enumerator of `defaultKind`: subsystem, headerModule, sourceModule, mainFunction, localFunction,
    /// entityName.
    bool GetDefaultKind(JbSymbol& kind) const { return GetEnum(KvVorl::defaultKind, kind); }
    bool GetSemDefaultKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    void SetDefaultKind(JbSymbol kind) { SetEnum(KvVorl::defaultKind, KvVorl::defaultKind, kind); }
    /// The name of the configuration unit.
    bool GetDefaultUnit(std::string& unit) const { return GetString(KvVorl::defaultUnit, unit); }
    bool GetSemDefaultUnit(std::string& unit, KvIMode* mode = nullptr) const;
    void SetDefaultUnit(const std::string& unit) { SetString(KvVorl::defaultUnit, unit); }
    /// Whether the kind is shown; stored for the applications.
    bool GetShow(bool& show) const { return GetBoolean(KvVorl::show, show); }
    /// False also when there is no value.
    bool GetShow() const { return GetBoolean(KvVorl::show); }
    bool GetSemShow(bool& show, KvIMode* mode = nullptr) const;
    void SetShow(bool show) { SetBoolean(KvVorl::show, show); }
};

class KvConfigurationUnit : public KvKind<KvEntity, KvVorl::configurationUnit> {
public:
    using KvKind::KvKind;
};

class KvProjectInfo : public KvKind<KvEntity, KvVorl::projectInfo> {
public:
    using KvKind::KvKind;
};

class KvProjectSettings : public KvKind<KvEntity, KvVorl::projectSettings> {
public:
    using KvKind::KvKind;

    /// Whether a tuning session is on: then only what the schema marks as tunable may be changed. The own
    /// value only; false when there is none.
    bool GetSemTuningSession(bool& on, KvIMode* mode = nullptr) const;
    void SetTuningSession(bool on) { SetBoolean(KvVorl::tuningSession, on); }
};
