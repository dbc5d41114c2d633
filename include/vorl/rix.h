#pragma once
// RIX protocol descriptions and failure locations.

#include "vorl/cal.h"

class KvRixEditorList : public KvKind<KvEntity, KvVorl::rixEditorList> {
public:
    using KvKind::KvKind;

    // The registry of editor lists
    // Its `memberList` refers to exactly the editor lists whose `editorList` names it. Entries are matched by
    // the editor list's key (type and name), not by identity.
    bool HasMemberList() const { return static_cast<bool>(Alive().ConstAttribute(KvVorl::memberList)); }
    /// The list as the entity sees it, read-only (invalid when there is none).
    KvEditorListSet GetMemberList() const { return KvEditorListSet(Alive().ConstAttribute(KvVorl::memberList)); }
    /// The own list, created empty when missing.
    KvEditorListSet GetMemberList() { return KvEditorListSet(Alive().Attribute(KvVorl::memberList)); }
    /// False (and `lists` unchanged) when there is no list, or it is empty.
    bool GetMemberList(KvEditorListSet& lists) const;
    bool GetSemMemberList(KvEditorListSet& lists, KvIMode* mode = nullptr) const;
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    /// Moves the entry at `from` to `to` (kvAppend: the last position).
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }
    /// The listed editor list with the key {type, name}; false when there is none.
    bool GetMember(KvEditorList& list, JbSymbol type, JbSymbol name) const;
    /// The entry at `pos`, which must exist; false without the list.
    bool GetSemMember(KvEditorList& list, std::uint32_t pos) const;
    /// Puts `list` at `position` (kvAppend appends), or only moves it there when it is listed; a new entry makes
    /// this registry the list's `editorList`.
    bool AddSemMember(KvEditorList& list, std::uint32_t position);
    /// Removes the entry, and the list's `editorList` where it names this registry; false when it was not listed.
    bool RemoveSemMember(KvEditorList& list);
    /// The entry at `pos` must exist; always true.
    bool RemoveSemMember(std::uint32_t pos);

    /// Reports (2201) the entries whose `editorList` names another registry and (2200) the editor lists that
    /// name this one but are not listed. A null `consistent` repairs; otherwise *consistent becomes false at
    /// every finding.
    void SynchronizeMemberList(bool* consistent);
    /// The generic check, then the synchronisation; a finding blames `memberList`.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

    using KvEntity::_LookUpMember;
    bool _LookUpMember(EmbeddEntity how, const KvEntity& member, JbSymbol attr) const override;
    bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const override;
    JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) override;
    JbConstAttributePtr _GetAttrPtrOfMember(JbEntityPtr member) override;
};

class KvRixProtocol : public KvKind<KvEntity, KvVorl::rixProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixRegionProtocol : public KvKind<KvEntity, KvVorl::rixRegionProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixGenericProtocol : public KvKind<KvEntity, KvVorl::rixGenericProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixLumTransfer : public KvKind<KvEntity, KvVorl::rixLumTransfer> {
public:
    using KvKind::KvKind;
};

class KvRixUDKTrigger : public KvKind<KvEntity, KvVorl::rixUDKTrigger> {
public:
    using KvKind::KvKind;
};

class KvRixCheck : public KvKind<KvEntity, KvVorl::rixCheck> {
public:
    using KvKind::KvKind;
};

class KvRixRamCells : public KvKind<KvEntity, KvVorl::rixRamCells> {
public:
    using KvKind::KvKind;
};

// Failure locations
// A failure location describes the kind of a failure as groups of bits, each with its texts. The texts of a
// group are addressed at the current language (KvManager::languageId) only: no fallback to language 0.

class KvFailureBitGroup;

/// The `texts` of a bit group: embedded mlString entities, one text per language id in each.
class KvFailureTextsArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The current language's text of the element at `pos`; false (`text` unchanged) where there is no element
    /// or it holds no text in that language.
    bool Get(std::string& text, std::uint32_t pos) const;
    /// Writes the current language's text of the element at `pos`; languages up to it that the element lacks
    /// are filled with empty texts. False, and nothing changes, where there is no element at `pos`.
    bool Set(const std::string& text, std::uint32_t pos);
    /// Inserts an element before `pos` (kvAppend appends) holding `text` at the current language, with empty
    /// texts before it.
    void Add(const std::string& text, std::uint32_t pos = kvAppend);
};

/// The `failureKindDesc` of a failure location: embedded failureBitGroup entities.
class KvFailureBitGroupArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The group at `pos`; empty beyond the end.
    KvFailureBitGroup Get(std::uint32_t pos) const;
    /// A new empty group in place of the one at `pos`.
    KvFailureBitGroup Set(std::uint32_t pos);
    /// A new empty group inserted before `pos` (kvAppend appends).
    KvFailureBitGroup Add(std::uint32_t pos = kvAppend);
};

class KvFailureLocation : public KvKind<KvEntity, KvVorl::failureLocation> {
public:
    using KvKind::KvKind;

    /// False (`code` unchanged) when there is none.
    bool GetCode(std::int32_t& code) const { return GetInteger(KvVorl::code, code); }
    void SetCode(std::int32_t code) { SetInteger(KvVorl::code, code); }
    bool GetSemCode(std::int32_t& code, KvIMode* mode = nullptr) const;

    /// The paths of the environment. The const form wraps the list as the location sees it, read-only (invalid
    /// where there is none); the other one the own list, created where missing.
    bool HasEnvironment() const { return HasAttribute(KvVorl::environment); }
    KvPathArray GetEnvironment() const { return KvPathArray(Alive().ConstAttribute(KvVorl::environment)); }
    KvPathArray GetEnvironment() { return KvPathArray(Alive().Attribute(KvVorl::environment)); }
    /// False (`list` unchanged) when there is no list or it is empty.
    bool GetEnvironment(KvPathArray& list) const;
    bool GetSemEnvironment(KvPathArray& list, KvIMode* mode = nullptr) const;

    /// The bit groups, in the forms of the environment's accessors.
    bool HasFailureKindDesc() const { return HasAttribute(KvVorl::failureKindDesc); }
    KvFailureBitGroupArray GetFailureKindDesc() const;
    KvFailureBitGroupArray GetFailureKindDesc();
    bool GetFailureKindDesc(KvFailureBitGroupArray& groups) const;
    bool GetSemFailureKindDesc(KvFailureBitGroupArray& groups, KvIMode* mode = nullptr) const;

    /// The generic rules of KvEntity alone.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// One group of bits of a failure kind: where it starts, how wide it is and its texts.
class KvFailureBitGroup : public KvKind<KvRoot, KvVorl::failureBitGroup> {
public:
    using KvKind::KvKind;

    /// Bit position and width; false (`value` unchanged) when not set.
    bool GetStartPosition(std::int32_t& value) const { return GetInteger(KvVorl::startPosition, value); }
    void SetStartPosition(std::int32_t value) { SetInteger(KvVorl::startPosition, value); }
    bool GetNumberOfBits(std::int32_t& value) const { return GetInteger(KvVorl::numberOfBits, value); }
    void SetNumberOfBits(std::int32_t value) { SetInteger(KvVorl::numberOfBits, value); }

    /// The number of texts.
    std::uint32_t GetTextsSize() const { return GetSize(KvVorl::texts); }
    bool HasTexts() const { return HasAttribute(KvVorl::texts); }
    KvFailureTextsArray GetTexts() const { return KvFailureTextsArray(Alive().ConstAttribute(KvVorl::texts)); }
    KvFailureTextsArray GetTexts() { return KvFailureTextsArray(Alive().Attribute(KvVorl::texts)); }
    /// False (`texts` unchanged) when there is no list or it is empty.
    bool GetTexts(KvFailureTextsArray& texts) const;
    /// The current language's text at `pos`; empty where there is none.
    std::string GetTexts(std::uint32_t pos) const;
    /// As KvFailureTextsArray::Set and Add on the own list.
    bool SetTexts(const std::string& text, std::uint32_t pos);
    void AddTexts(const std::string& text, std::uint32_t pos = kvAppend);
};
