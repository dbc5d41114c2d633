#pragma once
// The C-language description: subsystems, files, defines, types and instances, value entities.

#include "vorl/conv.h"
#include "vorl/entity.h"
#include "vorl/iterators.h"
#include "vorl/wrappers.h"

#include <cstddef>
#include <cstdint>
#include <string>

class KvConversion;
class KvNumFormat;
class KvPhysUnit;
class KvCFile;
class KvCEnumerator;
class KvSourceSection;

// Value entities
// A number or text of the C-language description is kept in a small embedded value entity, whose own `value`
// holds its content: a row of integers (valInt) or reals (valReal; a scalar is a row of one), one text
// (valString), the value entities of the rows of a layer (valArray), or an expression (valExpression). The
// wrappers below read and change such a `value` list in place; a wrapper without attribute is invalid, its
// Size() is 0, and every other operation raises JbNullPointerException on it. Positions count from 0.

/// The integers of a valInt.
class KvValInt : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The integer at `pos`; 0 at or beyond the end.
    std::int32_t Get(std::uint32_t pos) const;
    /// Overwrites the integer at `pos` (at the end: appends).
    void Set(std::int32_t value, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends).
    void Add(std::int32_t value, std::uint32_t pos = kvAppend);
};

/// The reals of a valReal.
class KvValReal : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The real at `pos`; 0.0 at or beyond the end.
    double Get(std::uint32_t pos) const;
    void Set(double value, std::uint32_t pos);
    void Add(double value, std::uint32_t pos = kvAppend);
};

/// The value entities of a valArray: the rows of a layer, or the layers.
class KvValArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The value entity at `pos`, without kind check; empty at or beyond the end.
    KvVal GetVal(std::uint32_t pos) const;
    /// A new, empty value entity of `kind` in place of the one at `pos` (at the end: appended).
    KvVal SetVal(JbSymbol kind, std::uint32_t pos);
    /// A new, empty value entity of `kind` inserted before `pos` (kvAppend appends).
    KvVal AddVal(JbSymbol kind, std::uint32_t pos = kvAppend);
};

class KvVal : public KvKind<KvRoot, KvVorl::val> {
public:
    using KvKind::KvKind;
    using KvRoot::GetString;
    using KvRoot::SetString;

    /// Whether the entity is of exactly `kind` (a kind derived from it does not count).
    bool IsOfType(JbSymbol kind) const { return Alive().Kind() == kind; }
    // The content as a typed list, whatever the entity's kind. The const forms wrap it as the entity sees it
    // (its own, else its template's), read-only, and are invalid when there is none; the others wrap the
    // entity's own `value`, created empty when missing.
    KvValInt GetValInt() const { return KvValInt(View(KvVorl::value)); }
    KvValInt GetValInt() { return KvValInt(OwnCopy(KvVorl::value)); }
    KvValReal GetValReal() const { return KvValReal(View(KvVorl::value)); }
    KvValReal GetValReal() { return KvValReal(OwnCopy(KvVorl::value)); }
    KvValArray GetValArray() const { return KvValArray(View(KvVorl::value)); }
    KvValArray GetValArray() { return KvValArray(OwnCopy(KvVorl::value)); }
    /// The text of a valString. Raises JbNullPointerException when the entity holds no `value` at all.
    std::string GetString() const;
    /// Writes the text of a valString.
    void SetString(const std::string& text);
};

class KvINames;
class KvICheckOptions;

class KvValExpression : public KvKind<KvRoot, KvVorl::valExpression> {
public:
    using KvKind::KvKind;

    // Value expressions
    // Integer or real arithmetic over numbers and defines, as it may stand for the value of a define, an
    // enumerator or an initial value: written as text, stored as a tree of embedded entities, evaluated on
    // demand. A fault in the text or in the stored tree is reported as message 2403 and never thrown.

    /// How a value was computed. The value itself is always handed out as a double.
    enum EValType : std::int32_t { ValTypeNone = 0, ValTypeReal = 1, ValTypeInt = 2, ValTypeUnsigned = 3 };

    /// Parses `text` ("A * 2 + 0x10", blanks allowed after every token) and stores it in place of what the
    /// expression held. False, after reporting the fault, when the text does not parse; nothing changes then.
    bool SetExpression(const std::string& text);
    /// The stored expression as text, which SetExpression reads back into the same expression; empty when
    /// nothing is stored.
    std::string ToString() const;
    /// The value, with `type` telling how it was computed (integer arithmetic wraps at 32 bits). An expression
    /// that stores nothing gives 0.0 and leaves `type` as it was. A fault is reported and gives 1.0 with
    /// ValTypeNone.
    double CalculateValue(EValType& type) const;
    /// Whether the expression is complete and evaluates; a fault is reported.
    bool HasValidExpression() const;
    /// The check of the expression for the check of its owner, which passes its name for the messages: the
    /// required attributes, and with level bit 0 the evaluation. A fault adds `value` to `names`.
    bool _ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name) const;

protected:
    /// As SetExpression, but raises the fault (JbException, module 76) instead of reporting it.
    void _ParseExpression(const std::string& text);
    /// As CalculateValue, but raises the fault; `type` is left as it was when nothing is stored.
    double _dCalcValExpression(EValType* type) const;
    std::string _csFormatValExpression() const;
};

class KvSubsystem : public KvKind<KvEntity, KvVorl::subsystem> {
public:
    using KvEntity::GetParent;
    using KvKind::KvKind;

    // Subsystems
    /// The enclosing subsystem; false (and `parent` unchanged) when there is none, or it is removed or a
    /// placeholder. An empty handle removes the value.
    bool GetParent(KvSubsystem& parent) const { return GetEntity(KvVorl::parent, parent, 0); }
    void SetParent(const KvSubsystem& parent) { SetEntity(KvVorl::parent, parent.GetEntityPtr(), 0); }

    // Subsystem checks
    /// The own `parent`, with its origin.
    bool GetSemParent(KvSubsystem& parent, KvIMode* mode = nullptr) const;
    /// A subsystem must not name a subsystem (level bit 0).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

// C files
// Every reference getter answers false (and leaves its output) when there is no value, or the entity referred
// to is removed or a placeholder; setting an empty handle removes the value. A getter of a list without
// arguments is read-only on a const file (an invalid wrapper when there is no list, and nothing is created)
// and writable otherwise: the writable form makes the file's own list, empty, when it has none.

class KvBase;

/// The ordered members of a file (`memberList`): references to types and instances and to defines. Positions
/// count from 0; the element operations need an element at the position.
class KvCFileMembers : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;
    using KvAttributeBase::Remove;

    /// Whether the member is a type or instance (of `base` or a kind derived from it).
    bool IsBase(std::uint32_t pos) const { return Element(pos).IsKindOf(KvVorl::base); }
    /// Whether the member is a define (exactly that kind).
    bool IsCDefine(std::uint32_t pos) const { return ElementIs(KvVorl::cDefine, pos); }
    // The member at `pos` in a handle of each class, without a kind check; empty beyond the end.
    KvEntity Get(std::uint32_t pos) const { return KvEntity(ElementAt(pos), true); }
    KvBase GetBase(std::uint32_t pos) const;
    KvCDefine GetCDefine(std::uint32_t pos) const;
    /// The member whose key is {type, name}; false (and `member` unchanged) when the list holds none.
    bool Get(KvEntity& member, JbSymbol type, JbSymbol name) const;
    /// Removes the member whose key is {type, name}; false when the list holds none.
    bool Remove(JbSymbol type, JbSymbol name);
    /// A reference in place of the member at `pos` (at the end: appended).
    void SetBase(const KvBase& member, std::uint32_t pos);
    void SetCDefine(const KvCDefine& member, std::uint32_t pos);
    /// A reference inserted before `pos` (kvAppend appends).
    void AddBase(const KvBase& member, std::uint32_t pos = kvAppend);
    void AddCDefine(const KvCDefine& member, std::uint32_t pos = kvAppend);

    // Member kinds
    /// The kind of the member at `pos`; false when there is none there.
    bool TypeOfValue(JbSymbol& kind, std::uint32_t pos) const;
};

class KvCFile : public KvKind<KvEntity, KvVorl::cFile> {
public:
    using KvKind::KvKind;

    bool GetSubsystem(KvSubsystem& subsystem) const { return GetEntity(KvVorl::subsystem, subsystem, 0); }
    void SetSubsystem(const KvSubsystem& subsystem) { SetEntity(KvVorl::subsystem, subsystem.GetEntityPtr(), 0); }
    /// Whether the file is a header; false also when the file does not say.
    bool GetIsHeader() const { return GetBoolean(KvVorl::isHeader); }
    bool GetIsHeader(bool& header) const { return GetBoolean(KvVorl::isHeader, header); }
    void SetIsHeader(bool header) { SetBoolean(KvVorl::isHeader, header); }
    // Header flag with its origin
    /// As GetIsHeader(header); `mode` says valid when the file (or its template) says.
    bool GetSemIsHeader(bool& header, KvIMode* mode = nullptr) const {
        return SetIMode(KvVorl::isHeader, mode, GetIsHeader(header));
    }
    /// The storage-class modifier, an enumerator name of `cModifier`.
    bool GetModifier(JbSymbol& modifier) const { return GetEnum(KvVorl::modifier, modifier); }
    /// Raises JbTofaException (76/1011), changing nothing, when `cModifier` has no such enumerator.
    void SetModifier(JbSymbol modifier) { SetEnum(KvVorl::modifier, KvVorl::cModifier, modifier); }
    bool GetStandard() const { return GetBoolean(KvVorl::standard); }
    bool GetStandard(bool& standard) const { return GetBoolean(KvVorl::standard, standard); }
    void SetStandard(bool standard) { SetBoolean(KvVorl::standard, standard); }
    bool GetNoExport() const { return GetBoolean(KvVorl::noExport); }
    bool GetNoExport(bool& noExport) const { return GetBoolean(KvVorl::noExport, noExport); }
    void SetNoExport(bool noExport) { SetBoolean(KvVorl::noExport, noExport); }
    bool GetPragma(std::string& pragma) const { return GetString(KvVorl::pragma, pragma); }
    void SetPragma(const std::string& pragma) { SetString(KvVorl::pragma, pragma); }
    /// Whether the order of the file's members is kept in the database (its member list), rather than left to
    /// whoever writes the file out.
    bool GetKeepOrderInDatabase(bool& keep) const { return GetBoolean(KvVorl::keepOrderInDatabase, keep); }
    void SetKeepOrderInDatabase(bool keep) { SetBoolean(KvVorl::keepOrderInDatabase, keep); }

    /// Whether the file, or its template, has a member list; an empty one counts.
    bool HasMemberList() const;
    KvCFileMembers GetMemberList() const;
    KvCFileMembers GetMemberList();
    /// The number of members; `mode` says valid when there is a list.
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    /// Moves the member at `from` to `to` (kvAppend: the last position); nothing when either is beyond the end.
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }

    /// Whether the file, or its template, has a list of includes; an empty one counts.
    bool HasIncludes() const;
    KvAttributeArray<KvCFile> GetIncludes() const;
    KvAttributeArray<KvCFile> GetIncludes();
    /// The files written into this one before its own content, and after it.
    KvAttributeArray<KvCFile> GetTopSubFiles() const;
    KvAttributeArray<KvCFile> GetTopSubFiles();
    KvAttributeArray<KvCFile> GetBottomSubFiles() const;
    KvAttributeArray<KvCFile> GetBottomSubFiles();

    // Semantic list and subsystem, as the removal of definitions reads them
    /// The member list with its origin (in template, read-only where it may not be changed here); false when
    /// there is none or it is empty.
    bool GetSemMemberList(KvCFileMembers& members, KvIMode* mode = nullptr) const;
    /// The subsystem, own or the template's; false (and `subsystem` unchanged) when there is none, or it is
    /// removed or a placeholder.
    bool GetSemSubsystem(KvSubsystem& subsystem, KvIMode* mode = nullptr) const;

    // File flags and sub-files with their origin
    // Each is the file's own value or its template's; a list counts as found only when it holds files.
    bool GetSemStandard(bool& standard, KvIMode* mode = nullptr) const;
    bool GetSemNoExport(bool& noExport, KvIMode* mode = nullptr) const;
    bool GetSemKeepOrderInDatabase(bool& keep, KvIMode* mode = nullptr) const;
    bool GetSemTopSubFiles(KvAttributeArray<KvCFile>& files, KvIMode* mode = nullptr) const;
    bool GetSemBottomSubFiles(KvAttributeArray<KvCFile>& files, KvIMode* mode = nullptr) const;

    // Source sections and membership
    /// The file's sections (own or the template's) into a read-only `sections`; false when there is none.
    bool GetSourceSections(KvAttributeArray<KvSourceSection>& sections) const;
    /// The file's own list of sections, made empty where missing.
    KvAttributeArray<KvSourceSection> GetSourceSections();
    /// Makes this file the entity's declaring file (`declaration`, for a type or instance) or defining file, and
    /// puts the entity at `pos` (kvAppend: at the end) of the member list when the file keeps one. The other
    /// side stays as it is; an old file of this side loses the entity from its list unless it is still the
    /// other side's. True unless the member list refused the entity.
    bool AddSemMember(KvEntity& entity, bool declaration, std::uint32_t pos = kvAppend);
    /// Takes this file out of the entity's own declaring and defining file and the entity out of the member
    /// list; true when the list held it. Creates no attribute.
    bool RemoveMember(KvEntity& entity);

    // Member list: lookups, checks, synchronisation and order
    /// Detaches the member at `pos` as RemoveMember does; false, with nothing changed, when there is none there.
    bool RemoveSemMember(std::uint32_t pos);
    /// The member {kind, name} of the list (own or the template's), without a kind check; false (`member`
    /// unchanged) when the list holds none.
    bool GetMember(KvEntity& member, JbSymbol kind, JbSymbol name) const;
    /// The member at `pos`; false (`member` unchanged) when the list is absent or empty or holds none there.
    bool GetSemMember(KvEntity& member, std::uint32_t pos) const;
    /// The list (own or the template's) into a read-only `members`; false when there is none or it is empty.
    bool GetMemberList(KvCFileMembers& members) const;
    /// The include and sub-file lists into read-only wrappers; false when absent or empty.
    bool GetIncludes(KvAttributeArray<KvCFile>& files) const;
    bool GetTopSubFiles(KvAttributeArray<KvCFile>& files) const;
    bool GetBottomSubFiles(KvAttributeArray<KvCFile>& files) const;
    bool GetSemIncludes(KvAttributeArray<KvCFile>& files, KvIMode* mode = nullptr) const;
    bool GetSemModifier(JbSymbol& modifier, KvIMode* mode = nullptr) const;
    /// The segment name of the file's data: its own (or its template's), else for a file that is not a header the
    /// project's (then valid and indirect). A header is read-only here unless it has a text of its own.
    bool GetSemPragma(std::string& text, KvIMode* mode = nullptr) const;
    /// Brings the member list in line with the types, instances and defines that name the file. `flags`: 1 drops
    /// entries that do not name the file, 2 adds those missing, 4 orders the list along the members' source
    /// sections. A file that keeps no order loses its list; a file that keeps one without list gets one, sorted by
    /// kind and name and then by sections. A null `report` mends what it finds; otherwise nothing but the order
    /// changes, and `*report` becomes false for a missing list (2273) and for a wrong or missing entry (2201,
    /// 2200). The order is not changed in a read-only file, nor in a list seen only through the template.
    void SynchronizeMemberList(std::int32_t flags, bool* report);
    /// Standard files are headers (2040), headers have no pragma (2105), with level bit 1 the member list is
    /// synchronised (its findings do not fail the check), and with level bits 0 or 2 the source sections.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

protected:
    using KvEntity::_LookUpMember;
    /// Whether the list holds an entry with the member's key; the form is not looked at.
    bool _LookUpMember(EmbeddEntity how, const KvEntity& member, JbSymbol attr) const override;
    /// Drops (or with `consistent` only reports, 2201) the entries that name the file on neither side.
    void _UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent) override;
    /// Types, instances and defines belong, as references.
    bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const override;
    JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) override;

private:
    /// Removes the entity's entry from the member list, copying a list seen only through the template first;
    /// false when the list holds none.
    bool _TakeOutOfMemberList(const KvEntity& entity);

    // The two orderings work on a snapshot of the members' section lists that follows every move they make, and
    // write the order they found to the list at the end.
    class _MemberOrder;
    void _BuildMemberList();
    /// Runs the initial ordering, or else the update ordering, on the list as it stands.
    void _OrderMemberList(bool initial);
    static void _SortMemberList_Initial(_MemberOrder& order);
    static void _SortMemberList_Update(_MemberOrder& order);
    static std::int32_t _SortMemberList_CompareNestedSections(const JbEntity* x, const JbEntity* y, std::int32_t& out);
    // The comparisons of the member under examination with a run of placed members whose section lists are equal.
    static std::int32_t _SortMemberList_Initial_CompareSections(_MemberOrder& order, std::size_t run);
    static std::int32_t _SortMemberList_Update_CompareSections(const _MemberOrder& order, std::size_t run,
                                                               std::int32_t& limit);
};

class KvCDefine : public KvKind<KvEntity, KvVorl::cDefine> {
public:
    using KvKind::KvKind;

    // The value expression of a define
    /// The first element of `value` (own or the template's), without a kind check; false, and `out` unchanged,
    /// when there is none or it is removed or a placeholder.
    bool GetExpressionValue(KvValExpression& out) const;
    /// A new, empty expression in place of the first element of the own `value`, for SetExpression to fill.
    KvValExpression GetExpressionValue();

    // Defines
    // The value of a define is the first element of its `value` list: an embedded integer, real, text or
    // expression. Reads see the define's list, else its template's; writes go to the define's own list, which
    // starts as a copy of the template's where it has none, so that the elements after the first stay.

    /// The value entity, checked to be a value (JbSchemaException otherwise); empty when there is none, or it
    /// is removed or a placeholder.
    KvVal GetVal() const;
    /// The value entity, without a kind check; false (and `val` unchanged) as for the form above.
    bool GetVal(KvVal& val) const { return GetEntity(KvVorl::value, val, 0); }
    /// A new, empty value entity of `kind` in place of the first element; the caller fills it.
    KvVal SetVal(JbSymbol kind);

    /// The kind of the value entity; false when there is none.
    bool GetTypeOfValue(JbSymbol& kind) const;
    /// The number of an integer (respectively real) value; false, with the output unchanged, for any other.
    bool GetIntValue(std::int32_t& value) const;
    bool GetRealValue(double& value) const;
    /// The texts of every text element of the list, joined in list order; false when there is none.
    bool GetStringValue(std::string& value) const;
    /// A new value entity holding the number or text, in place of the first element.
    void SetIntValue(std::int32_t value);
    void SetRealValue(double value);
    void SetStringValue(const std::string& value);

    /// Whether an integer value is printed in hexadecimal; an integer define so marked that is negative is
    /// read by expressions as its unsigned bit pattern.
    bool GetDisplayIntValueInHex(bool& hex) const { return GetBoolean(KvVorl::displayIntValueInHex, hex); }
    void SetDisplayIntValueInHex(bool hex) { SetBoolean(KvVorl::displayIntValueInHex, hex); }
    /// Whether a text value is printed as a character constant (the text then has one character).
    bool GetDisplayStringValueAsChar(bool& asChar) const {
        return GetBoolean(KvVorl::displayStringValueAsChar, asChar);
    }
    void SetDisplayStringValueAsChar(bool asChar) { SetBoolean(KvVorl::displayStringValueAsChar, asChar); }
    /// Whether a text value is printed as it stands, as tokens rather than a string literal.
    bool GetDisplayStringValueAsTokenString(bool& tokens) const {
        return GetBoolean(KvVorl::displayStringValueAsTokenString, tokens);
    }
    void SetDisplayStringValueAsTokenString(bool tokens) {
        SetBoolean(KvVorl::displayStringValueAsTokenString, tokens);
    }
    /// The file that holds the `#define`.
    bool GetDefFile(KvCFile& file) const;
    void SetDefFile(const KvCFile& file);

    /// The value entity, as GetVal(val), with its origin.
    bool GetSemVal(KvVal& val, KvIMode* mode = nullptr) const;
    bool GetSemDefFile(KvCFile& file, KvIMode* mode = nullptr) const;
    /// The integer value of an integer define, or of an expression with an integer result; `isSigned` (when
    /// given) says whether that result is signed. An unsigned result is handed out as its 32-bit pattern.
    /// False for any other value, and for an expression that cannot be evaluated (reported as message 2403).
    bool GetSemIntValue(std::int32_t& value, bool* isSigned = nullptr) const;

    // Source sections and file of a define
    /// The sections of one side (`declFile` or `defFile`), read-only; false without container.
    bool GetSourceSections(JbSymbol side, KvAttributeArray<KvSourceSection>& sections) const {
        return _GetSourceSections(side, sections);
    }
    /// The define's own list of one side, made where missing.
    KvAttributeArray<KvSourceSection> GetSourceSections(JbSymbol side);
    /// Makes `file` the defining file, moving the define between the files' member lists (see
    /// KvCFile::AddSemMember).
    void SetSemDefFile(KvCFile& file, std::uint32_t pos = kvAppend);
    /// Puts the define into the member list of its defining file, when that keeps one, and takes it out of the
    /// lists of every other file.
    void SynchronizeCFile();

    // The check of a define
    /// The name is a C identifier; there is one value (2026), of a kind a define holds (2029), with one number
    /// (2027) and only the display flags that its kind is printed with (2404), a character one character long
    /// (2027); an expression passes its own check. A repair turns off the flags that do not fit and cuts a
    /// character to its first one. With level bits 0 or 2 the source sections are checked, with bits 2 or 3 the
    /// entities that refer to the define.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

private:
    /// A new value entity of `kind` at the head of the define's own list.
    JbEntityPtr NewValue(JbSymbol kind);
};

class KvCTag;
class KvCBase;
class KvCalFunction;
class KvCalGroup;
class KvVarCriterion;
class KvCalComponent;
class KvMemRegion;
class KvMappingScheme;
class KvIfDataProxy;
class KvNumberType;
class KvInstrEntity;
class KvCalEntity;
class KvOnline;
class KvParameter;
class KvAxis;
class KvMap;
class KvIValues;

class KvBase : public KvKind<KvEntity, KvVorl::base> {
public:
    using KvKind::KvKind;

    // Attributes
    // Plain accessors: a read sees the entity's own value, else its template's, and follows no link; a write
    // goes to the entity's own attribute. A getter with an output answers whether there is a value and writes
    // the output only then; a reference to a removed entity or a placeholder counts as none. Setting an empty
    // handle removes the reference.
    bool GetTypedef() const { return GetBoolean(KvVorl::kv_typedef); }
    bool GetTypedef(bool& on) const { return GetBoolean(KvVorl::kv_typedef, on); }
    void SetTypedef(bool on) { SetBoolean(KvVorl::kv_typedef, on); }
    bool GetIsConst() const { return GetBoolean(KvVorl::isConst); }
    bool GetIsConst(bool& on) const { return GetBoolean(KvVorl::isConst, on); }
    void SetIsConst(bool on) { SetBoolean(KvVorl::isConst, on); }
    bool GetIsVolatile(bool& on) const { return GetBoolean(KvVorl::isVolatile, on); }
    void SetIsVolatile(bool on) { SetBoolean(KvVorl::isVolatile, on); }
    bool GetIsStatic() const { return GetBoolean(KvVorl::isStatic); }
    bool GetIsStatic(bool& on) const { return GetBoolean(KvVorl::isStatic, on); }
    void SetIsStatic(bool on) { SetBoolean(KvVorl::isStatic, on); }

    /// The type that this definition uses.
    bool GetType(KvBase& type) const { return GetEntity(KvVorl::type, type); }
    void SetType(const KvBase& type) { SetEntity(KvVorl::type, type.GetEntityPtr()); }
    /// The definition that this member or local instance stands for.
    bool GetInstanceOf(KvBase& definition) const { return GetEntity(KvVorl::instanceOf, definition); }
    void SetInstanceOf(const KvBase& definition) { SetEntity(KvVorl::instanceOf, definition.GetEntityPtr()); }

    /// The size in bytes; the bits of GetBitSize add to it.
    bool GetByteSize(std::int32_t& bytes) const { return GetInteger(KvVorl::byteSize, bytes); }
    void SetByteSize(std::int32_t bytes) { SetInteger(KvVorl::byteSize, bytes); }
    void RemoveByteSize() { RemoveValues(KvVorl::byteSize); }
    bool GetBitSize(std::int32_t& bits) const { return GetInteger(KvVorl::bitSize, bits); }
    void SetBitSize(std::int32_t bits) { SetInteger(KvVorl::bitSize, bits); }
    void RemoveBitSize() { RemoveValues(KvVorl::bitSize); }
    /// The width in bits of a bit-field member.
    bool GetBitFieldWidth(std::int32_t& bits) const { return GetInteger(KvVorl::bitFieldWidth, bits); }
    void SetBitFieldWidth(std::int32_t bits) { SetInteger(KvVorl::bitFieldWidth, bits); }
    /// The offset in bytes within the owner, or the address of a top-level instance.
    bool GetByteOffset(std::int32_t& bytes) const { return GetInteger(KvVorl::byteOffset, bytes); }
    void SetByteOffset(std::int32_t bytes) { SetInteger(KvVorl::byteOffset, bytes); }
    void RemoveByteOffset() { RemoveValues(KvVorl::byteOffset); }
    bool GetBitOffset(std::int32_t& bits) const { return GetInteger(KvVorl::bitOffset, bits); }
    void SetBitOffset(std::int32_t bits) { SetInteger(KvVorl::bitOffset, bits); }
    void RemoveBitOffset() { RemoveValues(KvVorl::bitOffset); }

    /// The declaring and the defining file.
    bool GetDeclFile(KvCFile& file) const { return GetEntity(KvVorl::declFile, file); }
    void SetDeclFile(const KvCFile& file) { SetEntity(KvVorl::declFile, file.GetEntityPtr()); }
    bool GetDefFile(KvCFile& file) const { return GetEntity(KvVorl::defFile, file); }
    void SetDefFile(const KvCFile& file) { SetEntity(KvVorl::defFile, file.GetEntityPtr()); }

    bool GetCalFunction(KvCalFunction& function) const;
    void SetCalFunction(const KvCalFunction& function);
    bool GetCalFunctionLocal(KvCalFunction& function) const;
    void SetCalFunctionLocal(const KvCalFunction& function);
    bool GetCalComponent(KvCalComponent& component) const;
    void SetCalComponent(const KvCalComponent& component);
    bool GetMemoryRegion(KvMemRegion& region) const;
    void SetMemoryRegion(const KvMemRegion& region);
    bool GetMappingScheme(KvMappingScheme& scheme) const;
    void SetMappingScheme(const KvMappingScheme& scheme);

    // The reference lists: the getter with a position answers an empty handle at or beyond the end, and raises
    // JbSchemaException when the entity referred to is of another kind. Add inserts before `pos`.
    std::uint32_t GetCalFunctionRefSize() const { return GetSize(KvVorl::calFunctionRef); }
    KvCalFunction GetCalFunctionRef(std::uint32_t pos);
    void SetCalFunctionRef(const KvCalFunction& function, std::uint32_t pos);
    void AddCalFunctionRef(const KvCalFunction& function, std::uint32_t pos = kvAppend);
    std::uint32_t GetCalGroupSize() const { return GetSize(KvVorl::calGroup); }
    KvCalGroup GetCalGroup(std::uint32_t pos);
    void SetCalGroup(const KvCalGroup& group, std::uint32_t pos);
    void AddCalGroup(const KvCalGroup& group, std::uint32_t pos = kvAppend);
    std::uint32_t GetVarCriterionSize() const { return GetSize(KvVorl::varCriterion); }
    KvVarCriterion GetVarCriterion(std::uint32_t pos);
    void SetVarCriterion(const KvVarCriterion& criterion, std::uint32_t pos);
    void AddVarCriterion(const KvVarCriterion& criterion, std::uint32_t pos = kvAppend);

    /// The name of the `cModifier` enumerator.
    bool GetModifier(JbSymbol& modifier) const { return GetEnum(KvVorl::modifier, modifier); }
    /// Raises JbTofaException (76/1011), before any change, when `cModifier` has no such enumerator.
    void SetModifier(JbSymbol modifier) { SetEnum(KvVorl::modifier, KvVorl::cModifier, modifier); }

    /// The sizes of an array of objects, for the applications.
    bool GetObjectArraySize(std::int32_t& size, std::uint32_t pos) const {
        return GetInteger(KvVorl::objectArraySize, size, pos);
    }
    void SetObjectArraySize(std::int32_t size, std::uint32_t pos) { SetInteger(KvVorl::objectArraySize, size, pos); }
    void AddObjectArraySize(std::int32_t size, std::uint32_t pos = kvAppend) {
        AddInteger(KvVorl::objectArraySize, size, pos);
    }
    void RemoveObjectArraySize() { RemoveValues(KvVorl::objectArraySize); }
    /// The object array sizes as a list of integers: as the entity sees it, read-only (invalid without one), or
    /// the entity's own, created empty; the form with an output answers false when there is no size.
    KvValInt GetObjectArraySize() const { return KvValInt(View(KvVorl::objectArraySize)); }
    KvValInt GetObjectArraySize() { return KvValInt(OwnCopy(KvVorl::objectArraySize)); }
    bool GetObjectArraySize(KvValInt& sizes) const { return Filled(KvVorl::objectArraySize, sizes); }
    /// The number of object array sizes; false when there are none (`count` is still set where the attribute
    /// exists empty).
    bool GetObjectArrayDim(std::int32_t& count) const;

    // The list attributes, through their wrappers. The const getter wraps the list as the entity sees it,
    // read-only, and is invalid when there is none; the other getter wraps the entity's own list, created empty
    // when missing; the form with an output answers false, the output unchanged, when the list holds no value.
    KvBaseArraySize GetArraySize() const { return KvBaseArraySize(View(KvVorl::arraySize)); }
    KvBaseArraySize GetArraySize() { return KvBaseArraySize(OwnCopy(KvVorl::arraySize)); }
    bool GetArraySize(KvBaseArraySize& sizes) const { return Filled(KvVorl::arraySize, sizes); }
    KvBaseMembers GetCompoundMembers() const { return KvBaseMembers(View(KvVorl::compoundMembers)); }
    KvBaseMembers GetCompoundMembers() { return KvBaseMembers(OwnCopy(KvVorl::compoundMembers)); }
    bool GetCompoundMembers(KvBaseMembers& members) const { return Filled(KvVorl::compoundMembers, members); }
    KvBaseMembers GetCalMembers() const { return KvBaseMembers(View(KvVorl::calMembers)); }
    KvBaseMembers GetCalMembers() { return KvBaseMembers(OwnCopy(KvVorl::calMembers)); }
    bool GetCalMembers(KvBaseMembers& members) const { return Filled(KvVorl::calMembers, members); }
    KvBaseValue GetValue() const { return KvBaseValue(View(KvVorl::value)); }
    KvBaseValue GetValue() { return KvBaseValue(OwnCopy(KvVorl::value)); }
    bool GetValue(KvBaseValue& values) const { return Filled(KvVorl::value, values); }
    KvAttributeArrayEmbedded<KvIfDataProxy> GetIfData() const;
    KvAttributeArrayEmbedded<KvIfDataProxy> GetIfData();
    bool GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& proxies) const;
    /// Whether the entity or its template has the list, even an empty one.
    bool HasCompoundMembers() const { return Has(KvVorl::compoundMembers); }
    bool HasCalMembers() const { return Has(KvVorl::calMembers); }
    bool HasValue() const { return Has(KvVorl::value); }
    /// The element of the list whose key is {kind, name}, without kind check; false when there is none.
    bool GetCompoundMember(KvBase& member, JbSymbol kind, JbSymbol name) const;
    bool GetCalMember(KvBase& member, JbSymbol kind, JbSymbol name) const;

    // Structure
    using KvRoot::GetParent;
    /// The enclosing type or instance, without kind check; false for a top-level entity.
    bool GetParent(KvBase& parent) const;
    /// The nested entity {kind, name}, without kind check; false when there is none.
    bool GetDefinition(KvBase& definition, JbSymbol kind, JbSymbol name) const;
    /// Removes the nested entity {kind, name}; false when there is none.
    bool RemoveDefinition(JbSymbol kind, JbSymbol name) { return Alive().RemoveEntity({kind, name}); }

    // Files and source sections
    /// The own sections of one side (`declFile` or `defFile`), read-only; false without container.
    bool GetSourceSections(JbSymbol side, KvAttributeArray<KvSourceSection>& sections) const {
        return _GetSourceSections(side, sections);
    }
    /// The entity's own list of one side, made where missing.
    KvAttributeArray<KvSourceSection> GetSourceSections(JbSymbol side);
    /// The sections of the `defFile` side (any other side: of the declaration) from the entity, else from its
    /// enclosing entities; an enumerator without them takes its enum tag's. Read-only where they come from
    /// elsewhere, and where a definition, a type (for definitions) or an enclosing entity could supply them.
    bool GetSemSourceSections(JbSymbol side, KvAttributeArray<KvSourceSection>& sections,
                              KvIMode* mode = nullptr) const;
    /// Makes `file` the declaring (defining) file, moving the entity between the files' member lists (see
    /// KvCFile::AddSemMember).
    void SetSemDeclFile(KvCFile& file, std::uint32_t pos = kvAppend);
    void SetSemDefFile(KvCFile& file, std::uint32_t pos = kvAppend);
    /// Puts the entity into the member lists of its declaring and defining files, where they keep one, and takes
    /// it out of the lists of every other file.
    void SynchronizeCFile();

    // Semantic getters
    // The value that holds for the entity: its own, else one found along its type chain (instanceOf, type,
    // element type) or its enclosing entities, as each attribute inherits. `mode` says valid, indirect (found on
    // another entity), in template, and read-only where the value may not be changed here: always for sizes,
    // offsets and constness; for what the definition or the enclosing entity supplies, also where it is the
    // entity's own. Outputs are written only when the answer is true.
    bool GetSemTypedef(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsConst(bool& on, KvIMode* mode = nullptr) const;
    /// The own list alone, with at least one member; a caller's word keeps its bits but for the value origin.
    bool GetSemCompoundMembers(KvBaseMembers& members, KvIMode* mode = nullptr) const;
    bool GetSemMappingScheme(KvMappingScheme& scheme, KvIMode* mode = nullptr) const;
    bool GetSemByteSize(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemBitSize(std::int32_t& bits, KvIMode* mode = nullptr) const;
    bool GetSemByteOffset(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemBitOffset(std::int32_t& bits, KvIMode* mode = nullptr) const;
    bool GetSemBitFieldWidth(std::int32_t& bits, KvIMode* mode = nullptr) const;
    bool GetSemCalMembers(KvBaseMembers& members, KvIMode* mode = nullptr) const;
    bool GetSemValue(KvBaseValue& values, KvIMode* mode = nullptr) const;
    /// The own sizes, else the first found along the type chain; always read-only.
    bool GetSemObjectArraySize(KvValInt& sizes, KvIMode* mode = nullptr) const;
    /// The array size along the type chain alone, without the rules of GetSemArraySize.
    bool _GetSemArraySize(KvBaseArraySize& sizes, KvIMode* mode = nullptr) const;
    /// The array size: the own one, else the definition's, else the type's or element type's. An array element
    /// has none; a pointer never takes its type's.
    bool GetSemArraySize(KvBaseArraySize& sizes, KvIMode* mode = nullptr) const;
    bool GetSemCalFunction(KvCalFunction& function, KvIMode* mode = nullptr) const;
    bool GetSemCalFunctionLocal(KvCalFunction& function, KvIMode* mode = nullptr) const;
    bool GetSemCalComponent(KvCalComponent& component, KvIMode* mode = nullptr) const;
    /// From the enclosing entities; an enumerator without one takes its enum tag's.
    bool GetSemDeclFile(KvCFile& file, KvIMode* mode = nullptr) const;
    bool GetSemDefFile(KvCFile& file, KvIMode* mode = nullptr) const;
    bool GetSemMemoryRegion(KvMemRegion& region, KvIMode* mode = nullptr) const;
    bool GetSemIsVolatile(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsStatic(bool& on, KvIMode* mode = nullptr) const;
    /// From the enclosing entities, else the modifier of the defining file, else of the declaring file.
    bool GetSemModifier(JbSymbol& modifier, KvIMode* mode = nullptr) const;
    /// Only the enclosing entities supply these lists.
    std::uint32_t GetSemCalGroupSize(KvIMode* mode = nullptr) const;
    bool GetSemCalGroup(KvCalGroup& group, std::uint32_t pos, KvIMode* mode = nullptr) const;
    std::uint32_t GetSemVarCriterionSize(KvIMode* mode = nullptr) const;
    bool GetSemVarCriterion(KvVarCriterion& criterion, std::uint32_t pos, KvIMode* mode = nullptr) const;
    /// The number of array dimensions, not counting the string length of an ASCII mapping scheme.
    std::int32_t GetSemIntArraySize(KvIMode* mode = nullptr) const;
    /// As above, with the first three sizes (-1 where there is no such dimension). A string that is an element
    /// of a string array gives its length in `d1`. Sizes that are not valid are reported (2055, 2056).
    std::int32_t GetSemIntArraySize(std::int32_t& d1, std::int32_t& d2, std::int32_t& d3,
                                    KvIMode* mode = nullptr) const;

    // Type chain
    // A member or local instance refers to its definition (instanceOf); the end of those links is the root.
    // A definition refers to its type (type), an instrumentation entity without one to its element type. Level
    // 0 is the end of the root's type chain, the root has the highest level. A walk that reaches
    // KvVorl::Max_Type_Level steps ends with the terminating message 1003.
    /// Whether the entity is a type: marked typedef, or a tag or number type.
    bool IsType() const;
    /// The number of type links from the root to the end of its chain.
    std::int32_t GetSemMaxLevels() const;
    /// The entity at `level` of the root's type chain. Level 0: the end of the chain, true when a link was
    /// followed or the end is a type itself (`out` is set either way). False, `out` unchanged, above the root.
    bool GetSemType(KvBase& out, std::int32_t level) const;
    /// The direct type: the entity's own, else the root's (indirect).
    bool GetSemType(KvBase& type, KvIMode* mode) const;
    /// The own type, else the root's type, else the root when that is a type; nothing for an entity without
    /// instanceOf and type.
    bool GetSemEndType(KvBase& type, KvIMode* mode = nullptr) const;
    /// False when the links from this entity (instanceOf, type, element type) reach the bound, `count` being the
    /// steps taken before; no message.
    bool CheckCycle(std::int32_t& count) const;
    /// The root, the walk starting after `depth` steps.
    void _GetSemInstanceOf(KvBase& root, std::int32_t depth = 0) const;
    /// As _GetSemInstanceOf, stopping at an array element.
    void _GetSemInstanceOfNoArray(KvBase& root, std::int32_t depth = 0) const;

protected:
    void countLevel(std::int32_t& level) const;
    bool _GetSemType(KvBase& out, std::int32_t levels, std::int32_t level, std::int32_t current) const;
    bool _GetSemTypeLevelZero(KvBase& out, std::int32_t depth, bool useElemType) const;

public:
    // Type change, constness and value range
    /// Makes `type` the entity's type, first emptying the own attributes that the new type supplies (files,
    /// regions, values and a few more are never taken), and moves a top-level instance between the default bit
    /// and RAM data regions as the new type asks. True when nothing was emptied, else whether the warning that
    /// names the emptied attributes was accepted. False, with nothing changed, when `type` is the entity itself
    /// or its chain leads back to it.
    bool ChangeSemType(const KvBase& type) { return _ChangeSemType(type, false); }
    /// As ChangeSemType, for the element type when `isElemType`.
    bool _ChangeSemType(const KvBase& type, bool isElemType);
    /// Sets the own constness from the memory region of a top-level instance (read-only memory makes it
    /// constant, but for measurements); a nested entity or a type other than a pointer holds none.
    void SetSemIsConst();
    /// The smallest and largest value of the entity's type: a bit-packed library scheme gives 0 to 1, a number
    /// type the range of its size, an enum tag that of the number type "int". True when the range comes from
    /// one of those. `name` names the entity in messages (its representation name when empty); 2072 and 2079
    /// are reported only when `report`, 1203 for a number type without size always.
    bool _GetTypeMinMax(double& min, double& max, bool& isEnum, bool& isReal, bool report, std::string name) const;

    // Initial values
    // The initial value as a block of internal values. An axis has one dimension of its axis size, a map one per
    // axis (one to three), any other entity none. With `cLayout` the block is laid out as a C array over the
    // axes in their order (the last axis fastest), else with the first axis fastest; either way the stored value
    // holds rows along the first axis. A row shorter than its axis repeats its last element, a layer short of
    // rows its last row, a value short of layers its last layer.
    /// The semantic initial value (own, inherited or the template's) in `values`; an equidistant axis computes
    /// its points, which `mode` then marks read-only. False, with a block of the right dimension and no elements,
    /// when there is no value or the dimensions cannot be had (no axis size, no axes or more than three, a size
    /// below 1, more elements than a block addresses); false also when an expression cannot be evaluated or a
    /// finding is refused. With `rangeCheck` each value outside the range of the type, or fractional for a type
    /// that is not real, is reported (2151, 2152, 2158); a row that is an expression is reported (2150). `name`
    /// names the entity in the messages (its representation name when empty).
    bool GetSemIValues(KvIValues& values, bool cLayout, KvIMode* mode = nullptr, bool rangeCheck = false,
                       const std::string& name = std::string()) const;
    /// Replaces the stored initial value by `values`, leaving out repeated trailing elements, rows and layers.
    void SetSemIValues(const KvIValues& values, bool cLayout);
    /// The reader's step for one row: the elements of `row` (a valReal or valInt) along the first axis at row
    /// `rowIndex` of layer `layer`, with the range checks of GetSemIValues against `lower`, `upper` and
    /// `isReal`; `typeName` names the type in the messages. Whether every finding was accepted.
    bool _SetRow(const KvVal& row, KvIValues& values, bool cLayout, std::int32_t rowIndex, std::int32_t layer,
                 bool rangeCheck, bool isReal, double lower, double upper, const std::string& name,
                 const std::string& typeName) const;
    /// The writer's step for the rows of one layer: appended to `layerList` when it is valid, else to `baseList`.
    /// `rowLimit` bounds the comparisons: the rows from there on are known to equal each other.
    void _AddValRealArray(const KvIValues& values, KvValArray& layerList, KvBaseValue& baseList, bool cLayout,
                          std::int32_t rowLimit, std::int32_t layer) const;
    /// The writer's step for one row, appended to the reals of `row`. `elemLimit` bounds the comparisons: the
    /// elements from there on are known to equal each other.
    void _AddValRealRow(const KvIValues& values, KvVal& row, bool cLayout, std::int32_t elemLimit,
                        std::int32_t rowIndex, std::int32_t layer) const;

    // Memory layout
    // Where the parts of the object lie relative to its start: the mapping elements of its semantic mapping
    // scheme laid out in order, each aligned as its unit size and the alignments of the object's memory region
    // (unless bit addressable) and of the scheme ask. Offsets are in bytes, with a bit offset 0 to 7 within the
    // byte. Missing inputs take their defaults, so these always answer true. A pointer answers the size of the
    // number type "int" (2 without one) whatever is asked.
    /// Lays out at most `count` elements (kvAppend: all) and stops at the start of the element `stop` names: 0
    /// the values, n > 0 the points of axis n, -1 none. With all elements and no stop: the whole size.
    bool CalculateOffset(std::uint32_t& byteOffset, std::uint32_t& bitOffset, std::uint32_t count,
                         std::int32_t stop) const;
    /// The size of the object in memory: the aligned elements, or the size of its type without a layout.
    bool CalculateSize(std::uint32_t& bytes, std::uint32_t& bits) const;
    /// Where the values of the object start.
    bool CalculateValueOffset(std::uint32_t& byteOffset, std::uint32_t& bitOffset) const;
    /// Where the points of axis `axis` (1 to 3) start inside a map.
    bool CalculateAxisInMapOffset(std::int32_t axis, std::uint32_t& byteOffset, std::uint32_t& bitOffset) const;

    // Mapping-scheme compatibility
    /// Whether `other` lays the entity out as its own scheme does (its own or its template's, not an inherited
    /// one); false without own scheme and when the comparison cannot decide.
    bool IsASAP2CompatibleWith(const KvMappingScheme& other) const;

    // Members of types and instances
    /// The members of a tag, or of an instance (cBase) through its struct, union or enum type; the mode then
    /// says valid, indirect and read-only. False for any other entity, and for a type without members.
    bool GetSemMembers(KvBaseMembers& members, KvIMode* mode = nullptr) const;
    /// Whether the struct or union type (the tag itself, or a cBase's type) holds, at any depth of nested
    /// structs, a member of one of `kinds` (a list ended by KvVorl::null; null for any kind, the null symbol
    /// alone for none). With `positiveOnly`, an enumerator counts only when its value is above 0. Raises
    /// JbSchemaException for an entity that is neither a cBase nor a tag.
    bool HasMemberOf(const JbSymbol* kinds, bool positiveOnly) const;

private:
    bool _HasMemberOf(const JbSymbol* kinds, bool positiveOnly, std::int32_t depth) const;

    JbConstAttributePtr SeenList(JbSymbol attr) const { return Alive().ConstAttribute(attr); }
    bool Has(JbSymbol attr) const { return bool(SeenList(attr)); }
    template <class List> bool Filled(JbSymbol attr, List& list) const {
        JbConstAttributePtr seen = SeenList(attr);
        if (!seen || seen->Empty())
            return false;
        list = List(seen);
        return true;
    }

public:
    // Nested entities
    // The entities nested in this type or instance (members, elements, local entities) of one kind and its
    // derived kinds: CTagIterator with CTagBegin() and CTagEnd(), and so on. Begin may stand on a placeholder
    // that is referred to but not defined; every step passes placeholders.
#define VORL_NESTED_ITERATOR(Name, kind, Element)                                                                      \
    using Name##Iterator = KvKindIterator<KvVorl::kind, Element, KvBase>;                                              \
    Name##Iterator Name##Begin() const { return Name##Iterator::Begin(GetEntityPtr()); }                               \
    Name##Iterator Name##End() const { return Name##Iterator::End(GetEntityPtr()); }
    VORL_NESTED_ITERATOR(CTag, cTag, KvCTag)
    VORL_NESTED_ITERATOR(CBase, cBase, KvCBase)
    VORL_NESTED_ITERATOR(NumberType, numberType, KvNumberType)
    VORL_NESTED_ITERATOR(InstrEntity, instrEntity, KvInstrEntity)
    VORL_NESTED_ITERATOR(CalEntity, calEntity, KvCalEntity)
    VORL_NESTED_ITERATOR(Online, online, KvOnline)
    VORL_NESTED_ITERATOR(Parameter, parameter, KvParameter)
    VORL_NESTED_ITERATOR(Axis, axis, KvAxis)
    VORL_NESTED_ITERATOR(Map, kv_map, KvMap)
#undef VORL_NESTED_ITERATOR

    /// The nested entities in database order, across all kinds, placeholders included.
    class OrderedIterator : public KvOrderedIterator {
    public:
        /// The entity seen as a base, without a kind check.
        KvBase operator*() const { return Get(); }
        KvBase Get() const { return KvBase(GetEntityPtr(), true); }
        OrderedIterator& Next() {
            Step();
            return *this;
        }

    private:
        friend class KvBase;
        OrderedIterator(const JbEntity::EntityOrderedIterator& position, const JbConstEntityPtr& container)
            : KvOrderedIterator(position, container) {}
    };
    OrderedIterator OrderedBegin() const {
        return OrderedIterator(GetEntityPtr()->EntityOrderedBegin(), GetEntityPtr());
    }
    OrderedIterator OrderedEnd() const { return OrderedIterator(GetEntityPtr()->EntityOrderedEnd(), GetEntityPtr()); }

    // The check of types and instances
    /// The check that every type and instance runs, after the rules of every entity: array dimensions, the C
    /// name, array elements, struct, union, tag and calibration members, the member list, attributes that must
    /// stay empty, the rules of instances and the mapping scheme. Members and elements are checked with it (the
    /// member bit of the level set). With kvCheckDependents and a true answer, the types and instances that refer
    /// to this one through instanceOf, axes, online, elemType or type are checked again. A repair removes
    /// misplaced members and elements and the local entities that the member list lacks, and stores an initial
    /// value of the entity's own numbers in its shortest form.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
    /// Whether the entity at `navigator` (a navigator on this entity when null) has one array element per
    /// combination of the values of its variant criteria that is not forbidden; else reports 2276 at the
    /// navigator, appends arraySize and varCriterion to `names` (when given) and answers the report's answer.
    bool CheckVarCriterion(KvNavigator* navigator, KvINames* names) const;
};

class KvCBase : public KvKind<KvBase, KvVorl::cBase> {
public:
    using KvKind::KvKind;

    // C base checks
    /// With level bit 0, the type chain must end in another entity (2101).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvCEnumerator : public KvKind<KvBase, KvVorl::cEnumerator> {
public:
    using KvKind::KvKind;

    // Enumerators
    // An enumerator's value is its explicit value where it has a usable one: the first element of its `value`
    // list, an integer, an expression with an integer result, or a reference to another enumerator or to a
    // define that gives an integer. Otherwise it is the implicit value: one more than the value of the
    // enumerator before it in its enum (the tag that lists it in `members`), the first counting from 0.
    // `isSigned`, when given, is written by the explicit values read on the way; the last one stays. Values
    // that refer to each other in a circle end with the terminating message 1003.

    /// The explicit value; false when there is none that gives an integer.
    bool GetIntValue(std::int32_t& value, bool* isSigned = nullptr) const;
    /// The explicit value, else the implicit one; false (and `value` unchanged) for an enumerator without an
    /// explicit value that no enum lists. `mode` says valid for an explicit value, valid and indirect for an
    /// implicit one, as they stand for the `value` attribute.
    bool GetSemIntValue(std::int32_t& value, bool* isSigned = nullptr, KvIMode* mode = nullptr) const;
    /// The same value; 0 when there is none.
    std::int32_t GetSemIntValue(bool* isSigned = nullptr) const;
    /// A new integer holding `value` in place of the first element of the enumerator's own `value` list.
    void SetIntValue(std::int32_t value);

    // Enumerator checks
    /// Superfluous attributes and a usable value (level bit 0; a define's value with level bit 1 or 3), one
    /// enum that lists it (level bit 1), and with level bit 2 or 3 the re-check of its referrers.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvCPointer : public KvKind<KvBase, KvVorl::cPointer> {
public:
    using KvKind::KvKind;

    // Pointers
    /// Whether the pointer is a void pointer.
    bool GetIsVoidPtr(bool& isVoid) const { return GetBoolean(KvVorl::isVoidPtr, isVoid); }
    void SetIsVoidPtr(bool isVoid) { SetBoolean(KvVorl::isVoidPtr, isVoid); }
    /// Whether a generated initialisation casts the target's address to the pointer's type.
    bool GetExplicitCast(bool& cast) const { return GetBoolean(KvVorl::explicitCast, cast); }
    void SetExplicitCast(bool cast) { SetBoolean(KvVorl::explicitCast, cast); }
    /// The type or instance that the pointer is initialised with; false when there is no `init`, or it refers
    /// to nothing, to a removed entity or to a placeholder.
    bool GetInit(KvBase& target) const { return GetPathEntity(KvVorl::init, target); }
    /// The place below that target, read-only (invalid when the path names none); false when there is no `init`.
    bool GetInit(KvMemberPath& path) const;
    /// Initialises the pointer with the place where the navigator stands: its top-level instance and the path
    /// below it. Raises JbNullPointerException, changing nothing, for a navigator without levels.
    void SetInit(const KvNavigator& target);

    // Pointer checks
    // The semantic forms. isVoidPtr is the own value, else the enclosing entity's, else the definition's
    // (instanceOf), each searched the same way; a value found so is read-only. explicitCast and init follow
    // the type chain.
    bool GetSemIsVoidPtr(bool& isVoid, KvIMode* mode = nullptr) const;
    bool GetSemExplicitCast(bool& cast, KvIMode* mode = nullptr) const;
    /// The entity of the `init` path.
    bool GetSemInit(KvBase& target, KvIMode* mode = nullptr) const;
    /// The member path of the `init` path, read-only.
    bool GetSemInit(KvMemberPath& path, KvIMode* mode = nullptr) const;
    /// A type unless void (level bit 0); with level bit 1 not both values and init, and only integers or
    /// token-string defines as initial values. Stops at the first failing stage.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvCTag : public KvKind<KvBase, KvVorl::cTag> {
public:
    using KvKind::KvKind;

    // Tags
    /// Whether the tag has no name of its own in the C source.
    bool GetAnonymous() const { return GetBoolean(KvVorl::anonymous); }
    bool GetAnonymous(bool& anonymous) const { return GetBoolean(KvVorl::anonymous, anonymous); }
    void SetAnonymous(bool anonymous) { SetBoolean(KvVorl::anonymous, anonymous); }
    /// struct, union or enum (KvVorl::kv_struct, kv_union, kv_enum).
    bool GetKind(JbSymbol& kind) const { return GetEnum(KvVorl::kind, kind); }
    /// Raises JbTofaException (76/1011), changing nothing, when `cKind` has no such enumerator.
    void SetKind(JbSymbol kind) { SetEnum(KvVorl::kind, KvVorl::cKind, kind); }
    /// Whether the tag, or its template, has a member list; an empty one counts.
    bool HasMembers() const;
    /// The member definitions of a struct or union, or the enumerators of an enum: read-only on a const tag (an
    /// invalid wrapper where there is no list, and nothing is created), else the tag's own list, made empty
    /// where it has none.
    KvBaseMembers GetMembers() const;
    KvBaseMembers GetMembers();

    // Tag members
    /// The own list (or the template's) into a read-only `members`; false, `members` unchanged, when it holds
    /// no member.
    bool GetMembers(KvBaseMembers& members) const;
    /// The member {type, name}, respectively the first member named `name`; false (`member` unchanged) when
    /// the list holds none.
    bool GetMember(KvBase& member, JbSymbol type, JbSymbol name) const;
    bool GetMember(KvBase& member, JbSymbol name) const;
    /// The tag's own values (or its template's); nothing is inherited.
    bool GetSemKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    bool GetSemAnonymous(bool& anonymous, KvIMode* mode = nullptr) const;
    /// The member list with its origin (in template, read-only where it may not be changed here); false when
    /// there is none or it is empty.
    bool GetSemMembers(KvBaseMembers& members, KvIMode* mode = nullptr) const;

    // Tag checks
    /// A kind at every level; with level bit 1 an enum lists only enumerators, and a struct or union lists
    /// exactly its own defined local members (a repair drops the other entries and deletes unlisted members).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvNumberType : public KvKind<KvBase, KvVorl::numberType> {
public:
    using KvKind::KvKind;

    // Number types
    bool GetConversion(KvConversion& conversion) const;
    void SetConversion(const KvConversion& conversion);
    /// Whether the type is one of the language's own.
    bool GetBuiltin() const { return GetBoolean(KvVorl::builtin); }
    bool GetBuiltin(bool& builtin) const { return GetBoolean(KvVorl::builtin, builtin); }
    void SetBuiltin(bool builtin) { SetBoolean(KvVorl::builtin, builtin); }
    bool GetLogicalBuiltin(bool& builtin) const { return GetBoolean(KvVorl::logicalBuiltin, builtin); }
    void SetLogicalBuiltin(bool builtin) { SetBoolean(KvVorl::logicalBuiltin, builtin); }
    /// Whether the type is a floating-point type.
    bool GetIsReal() const { return GetBoolean(KvVorl::isReal); }
    bool GetIsReal(bool& real) const { return GetBoolean(KvVorl::isReal, real); }
    void SetIsReal(bool real) { SetBoolean(KvVorl::isReal, real); }
    bool GetSigned() const { return GetBoolean(KvVorl::kv_signed); }
    bool GetSigned(bool& isSigned) const { return GetBoolean(KvVorl::kv_signed, isSigned); }
    void SetSigned(bool isSigned) { SetBoolean(KvVorl::kv_signed, isSigned); }
    bool GetNumFormat(KvNumFormat& format) const;
    void SetNumFormat(const KvNumFormat& format);
    bool GetPhysUnit(KvPhysUnit& unit) const;
    void SetPhysUnit(const KvPhysUnit& unit);
    /// The smallest and the largest value of the type, as internal values.
    bool GetLowerLimit(double& limit) const { return GetReal(KvVorl::lowerLimit, limit); }
    void SetLowerLimit(double limit) { SetReal(KvVorl::lowerLimit, limit); }
    bool GetUpperLimit(double& limit) const { return GetReal(KvVorl::upperLimit, limit); }
    void SetUpperLimit(double limit) { SetReal(KvVorl::upperLimit, limit); }

    // Number type semantics
    // A builtin type holds its signedness, real flag and limits itself; a derived one takes them along its type
    // chain, and the entities of a type inherit its conversion, format and unit.
    /// The own flag alone.
    bool GetSemIsReal(bool& real, KvIMode* mode = nullptr) const;
    /// Read-only unless the type is builtin.
    bool GetSemSigned(bool& isSigned, KvIMode* mode = nullptr) const;
    bool GetSemLowerLimit(double& limit, KvIMode* mode = nullptr) const;
    bool GetSemUpperLimit(double& limit, KvIMode* mode = nullptr) const;
    /// An inherited conversion, format or unit is read-only unless the project settings switch
    /// (conversionDefaults, numFormatDefaults, physUnitDefaults) is on.
    bool GetSemConversion(KvConversion& conversion, KvIMode* mode = nullptr) const;
    bool GetSemNumFormat(KvNumFormat& format, KvIMode* mode = nullptr) const;
    bool GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode = nullptr) const;
    /// The conversion of the type's internal values, limited to the internal values of its limits; the
    /// builder's fallback when there is none that serves. Always true: with `ok` given, problems are reported
    /// (messages 2123, 1200, 1201) and a rejected one clears *ok.
    bool GetSemIConversion(KvIConversion& conv, bool stringConversion, bool* ok = nullptr) const;
    /// The printf format of the type's values, as KvInstrEntity::GetSemIFormat. Always true.
    bool GetSemIFormat(std::string& format, bool report, KvNumFormat::FormatType wanted) const;
    /// Whether the kind of the semantic conversion suits a format of `type`; a misfit is reported (2016) and
    /// the answer is that of the report.
    bool ImplCheckConvFormat(KvNumFormat::FormatType type) const;
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};
