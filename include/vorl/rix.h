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

class KvFailureLocation : public KvKind<KvEntity, KvVorl::failureLocation> {
public:
    using KvKind::KvKind;
};

class KvFailureBitGroup : public KvKind<KvRoot, KvVorl::failureBitGroup> {
public:
    using KvKind::KvKind;
};
