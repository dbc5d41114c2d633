#pragma once
// Interface descriptions for calibration and measurement systems.

#include "vorl/cdesc.h"

class KvIfDataBlock;
class KvIfDataElementType;
class KvIfDataElementAmlDataType;
class KvIfDataElementAmlDataTypeEnum;
class KvIfDataElementAmlDataTypeEnumMember;
class KvIfDataElementInstance;
class KvIfDataElementInstanceValueArray;
class KvIfDataProxy;
class KvSmartVariable;
class KvValSmartVariable;
class KvNavigator;

// The checks of these classes are plain members that the check of a whole project calls by kind, and each keeps
// the generic check of KvEntity in its virtual slot: a call through a KvEntity reference checks only what every
// entity must hold. Each therefore hides that virtual on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

// Interface-data templates, blocks, element types and instances
// A template is the grammar of one calibration or measurement system: blocks, each serving one or more scopes (an
// entity kind name or `global`), each holding a tree of element types. The data are trees of element instances that
// follow those types, held by a block or by a proxy in the `ifData` list of the entity they describe. The list
// getters with an output argument answer false, and leave it as it was, when the entity sees no value in the list;
// those without create the own attribute when it is missing. The findings about data are located at the block
// whose element types they follow, also where a proxy holds the data; the checks repair nothing.

/// The grammar of one calibration or measurement system.
class KvIfDataTemplate : public KvKind<KvEntity, KvVorl::ifDataTemplate> {
public:
    using KvKind::KvKind;
    /// The same entity, checked to be a template.
    explicit KvIfDataTemplate(const KvRoot& entity) : KvKind(entity.GetEntityPtr()) {}

    /// Stored for the systems that read the project.
    bool GetProtocolVersion(std::string& version) const { return GetString(KvVorl::protocolVersion, version); }
    void SetProtocolVersion(const std::string& version) { SetString(KvVorl::protocolVersion, version); }
    bool GetSemProtocolVersion(std::string& version, KvIMode* mode = nullptr) const;
    /// The device that the template describes; templates of one device may stand in for each other.
    bool GetDeviceIdent(std::string& ident) const { return GetString(KvVorl::deviceIdent, ident); }
    void SetDeviceIdent(const std::string& ident) { SetString(KvVorl::deviceIdent, ident); }
    bool GetSemDeviceIdent(std::string& ident, KvIMode* mode = nullptr) const;

    std::uint32_t GetBlockSize() const { return GetSize(KvVorl::blocks); }
    /// The block referred to at `pos`, whatever its state; empty beyond the end. Raises JbSchemaException when
    /// the reference names an entity that is no block.
    KvIfDataBlock GetBlock(std::uint32_t pos) const;
    /// Replaces the reference at `pos` (at or beyond the end: appends).
    void SetBlock(const KvIfDataBlock& block, std::uint32_t pos);
    /// Inserts a reference before `pos` (kvAppend appends).
    void AddBlock(const KvIfDataBlock& block, std::uint32_t pos = kvAppend);

    /// Another template of the project that can serve in place of this one: the same device identification,
    /// and for every block of this one a block of the same first scope whose element types compare equal. False
    /// (and `other` unchanged) when there is none. Reads only, and reports nothing.
    bool GetSemanticTemplate(KvIfDataTemplate& other) const;

    /// The generic check.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);

private:
    /// Whether `own` equals its counterpart in `theirs`: the element at `pos`, or, where the names differ, the
    /// first one of the same name.
    bool _CompareIfDataElements(const KvIfDataElementType& own,
                                const KvAttributeArrayEmbedded<KvIfDataElementType>& theirs, std::int32_t pos) const;
};

/// One block of a template: the scopes it serves and its element types.
class KvIfDataBlock : public KvKind<KvEntity, KvVorl::ifDataBlock> {
public:
    using KvKind::KvKind;

    /// The scopes, enumerators of `ifDataBlockKind`: entity kind names, or `global`.
    std::uint32_t GetKindSize() const { return GetSize(KvVorl::kind); }
    /// The scope at `pos`; the null symbol when there is none.
    JbSymbol GetKind(std::uint32_t pos) const { return GetEnum(KvVorl::kind, pos); }
    /// Raises JbTofaException (76/1011) when `scope` is no enumerator of `ifDataBlockKind`.
    void SetKind(JbSymbol scope, std::uint32_t pos) { SetEnum(KvVorl::kind, KvVorl::ifDataBlockKind, scope, pos); }
    /// Whether any position of the scopes holds `scope`.
    bool HasKind(JbSymbol scope) const;

    /// Stored for the systems that read the project.
    bool GetUnknownMappingRule(bool& on) const { return GetBoolean(KvVorl::unknownMappingRule, on); }
    void SetUnknownMappingRule(bool on) { SetBoolean(KvVorl::unknownMappingRule, on); }

    bool GetElementTypes(KvAttributeArrayEmbedded<KvIfDataElementType>& types) const;
    KvAttributeArrayEmbedded<KvIfDataElementType> GetElementTypes();
    /// The block's own data, checked with the block.
    bool GetElementInstances(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const;
    KvAttributeArrayEmbedded<KvIfDataElementInstance> GetElementInstances();

    /// Makes the block's instances a deep copy of the proxy's. False, with nothing changed, for an empty or removed
    /// proxy or one without instances; otherwise the database's answer.
    bool CopyElementInstancesFromProxy(const KvIfDataProxy& proxy);

    /// The generic check; when it passes, the block's own instances against its element types.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);

private:
    friend class KvIfDataProxy;
    using Instances = KvAttributeArrayEmbedded<KvIfDataElementInstance>;
    /// Checks `instances` (a list without attribute: none) against the element types; `name` is not read.
    bool _Check(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name,
                const Instances& instances);
    /// Checks the run of instances at `cursor` against `type`, and moves the cursor past it.
    bool _CheckIfDataElement(const KvIfDataElementType& type, const Instances& instances, std::int32_t& cursor,
                             std::int32_t level, KvINames& names, const KvICheckOptions& options);
    /// Checks an element type and the types below it, for an element that is absent.
    bool _CheckIfDataElement_TypeOnly(const KvIfDataElementType& type);
    /// Checks `instances` against each of `types` in turn, and reports the instances left over: at `owner`, or
    /// for the block's own level (null) at its last element type.
    bool _CheckIfDataElements(const KvAttributeArrayEmbedded<KvIfDataElementType>& types, const Instances& instances,
                              const KvIfDataElementType* owner, std::int32_t level, KvINames& names,
                              const KvICheckOptions& options);
};

/// One element type: a structure (with sub-element types and a format) or a leaf (with an AML data type).
class KvIfDataElementType : public KvKind<KvEntity, KvVorl::ifDataElementType> {
public:
    using KvKind::KvKind;

    bool GetName(std::string& name) const { return GetString(KvVorl::name, name); }
    void SetName(const std::string& name) { SetString(KvVorl::name, name); }
    bool GetSemName(std::string& name, KvIMode* mode = nullptr) const;

    /// An enumerator of `ifDataElementFormat`: blocked or unblocked struct, tagged struct or tagged union.
    bool GetFormat(JbSymbol& format) const { return GetEnum(KvVorl::format, format); }
    void SetFormat(JbSymbol format) { SetEnum(KvVorl::format, KvVorl::ifDataElementFormat, format); }

    // How many consecutive instances the type may have: an embedded `integer`, or an enumerator of
    // `ifDataElementOccurs` for no bound; absent means 1.
    bool HasMaxOccursOfElement() const { return HasAttribute(KvVorl::maxOccursOfElement); }
    /// Whether the bound is an existing entity of `kind` or a kind derived from it (`integer` for a number).
    bool IsMaxOccursOfElementOfType(JbSymbol kind) const;
    /// False when there is no bound or it holds no number.
    bool GetMaxOccursOfElement(std::int32_t& bound) const;
    /// The enumerator's name; false when there is no bound or it is a number.
    bool GetMaxOccursOfElement(JbSymbol& bound) const;
    void SetMaxOccursOfElement(std::int32_t bound);
    /// Raises JbTofaException (76/1011) when `bound` is no enumerator of `ifDataElementOccurs`.
    void SetMaxOccursOfElement(JbSymbol bound);

    bool GetAmlDataType(KvIfDataElementAmlDataType& type) const;
    /// A new, empty AML data type in place of the one there was.
    KvIfDataElementAmlDataType SetAmlDataType();

    /// The smart variable that values of this type are expected to use, whatever the referenced entity's kind.
    bool GetApplicableSmartVariable(KvSmartVariable& variable) const;
    void SetApplicableSmartVariable(const KvSmartVariable& variable);

    bool GetSubElements(KvAttributeArrayEmbedded<KvIfDataElementType>& types) const;
    KvAttributeArrayEmbedded<KvIfDataElementType> GetSubElements();
};

/// The data type of a leaf: a number type, an AML enumeration type or a special type, and the bound of the
/// values of one instance.
class KvIfDataElementAmlDataType : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataType> {
public:
    using KvKind::KvKind;

    /// Whether the data type is an existing entity of `kind` or a kind derived from it; this tells a number
    /// type from an enumeration type or a special type.
    bool IsDataTypeOfType(JbSymbol kind) const;
    /// The referenced entity, whatever its kind: ask IsDataTypeOfType first.
    bool GetNumberType(KvNumberType& type) const;
    void SetNumberType(const KvNumberType& type);
    bool GetAmlDataTypeEnum(KvIfDataElementAmlDataTypeEnum& type) const;
    void SetAmlDataTypeEnum(const KvIfDataElementAmlDataTypeEnum& type);
    /// The special type's enumerator name, of `ifDataElementAmlDataTypeSpecial`.
    bool GetAmlDataTypeSpecial(JbSymbol& type) const { return GetEnum(KvVorl::dataType, type); }
    /// Raises JbTofaException (76/1011) when `type` is no enumerator of `ifDataElementAmlDataTypeSpecial`.
    void SetAmlDataTypeSpecial(JbSymbol type) {
        SetEnum(KvVorl::dataType, KvVorl::ifDataElementAmlDataTypeSpecial, type);
    }

    // How many values one instance may have, in the form of maxOccursOfElement.
    bool HasMaxOccursOfValue() const { return HasAttribute(KvVorl::maxOccursOfValue); }
    bool IsMaxOccursOfValueOfType(JbSymbol kind) const;
    bool GetMaxOccursOfValue(std::int32_t& bound) const;
    bool GetMaxOccursOfValue(JbSymbol& bound) const;
    void SetMaxOccursOfValue(std::int32_t bound);
    void SetMaxOccursOfValue(JbSymbol bound);
};

/// An enumeration of the interface data: texts with their numbers.
class KvIfDataElementAmlDataTypeEnum : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataTypeEnum> {
public:
    using KvKind::KvKind;

    bool GetMembers(KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember>& members) const;
    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> GetMembers();

    /// The generic check, then, when it passes, every member's.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

class KvIfDataElementAmlDataTypeEnumMember : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataTypeEnumMember> {
public:
    using KvKind::KvKind;

    bool GetEnumerator(std::string& text) const { return GetString(KvVorl::enumerator, text); }
    void SetEnumerator(const std::string& text) { SetString(KvVorl::enumerator, text); }
    bool GetSemEnumerator(std::string& text, KvIMode* mode = nullptr) const;
    bool GetValue(std::int32_t& value) const { return KvRoot::GetInteger(KvVorl::value, value); }
    void SetValue(std::int32_t value) { SetInteger(KvVorl::value, value); }
    bool GetSemValue(std::int32_t& value, KvIMode* mode = nullptr) const;

    /// The generic check.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// One element instance: values for a leaf, sub-element instances for a structure.
class KvIfDataElementInstance : public KvKind<KvEntity, KvVorl::ifDataElementInstance> {
public:
    using KvKind::KvKind;

    /// On the first instance of a run: how many consecutive instances, this one included, belong to the same
    /// element type; absent means 1, and 0 marks an element that is not present.
    bool GetInstanceCount(std::int32_t& count) const { return GetInteger(KvVorl::instanceCount, count); }
    void SetInstanceCount(std::int32_t count) { SetInteger(KvVorl::instanceCount, count); }

    /// False (and `values` unchanged) when the instance has no value.
    bool GetValue(KvIfDataElementInstanceValueArray& values) const;
    KvIfDataElementInstanceValueArray GetValue();

    bool GetSubElements(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const;
    KvAttributeArrayEmbedded<KvIfDataElementInstance> GetSubElements();
};

/// A list of values of which some may be smart-variable values: what the value lists of element instances, of
/// key-value entries and of XML elements share.
class KvSmartValueList : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Whether the value at `pos`, which must exist, is of `kind` or a kind derived from it.
    bool IsValueOfType(JbSymbol kind, std::uint32_t pos) const { return Element(pos).IsKindOf(kind); }
    /// False (and `value` unchanged) unless the value at `pos` is exactly a smart-variable value.
    bool GetValSmartVariable(KvValSmartVariable& value, std::uint32_t pos) const;
    /// A new, empty smart-variable value in place of the value at `pos` (at or beyond the end: appended).
    KvValSmartVariable SetValSmartVariable(std::uint32_t pos);

protected:
    /// The value at `pos`; null beyond the end.
    JbEntityPtr At(std::uint32_t pos) const { return pos < Size() ? ElementAt(pos) : JbEntityPtr(); }
};

/// The values of one element instance: each an embedded `string`, an embedded smart-variable value, or an
/// enumerator of `ifDataElementInstanceValueSpecial`.
class KvIfDataElementInstanceValueArray : public KvSmartValueList {
public:
    using KvSmartValueList::KvSmartValueList;

    /// The `value` text of the element at `pos`, whatever its kind; false beyond the end, for a removed
    /// element, or when it holds no text.
    bool GetString(std::string& text, std::uint32_t pos) const;
    /// Writes the text of the `string` at `pos`; any other value there is replaced by a new text, and at or beyond
    /// the end one is appended.
    void SetString(const std::string& text, std::uint32_t pos);
    /// The special value's name; false unless the value at `pos` is one.
    bool GetInstanceValueSpecial(JbSymbol& value, std::uint32_t pos) const;
    /// Refers to the special value in place of the value at `pos` (at or beyond the end: appended). Raises
    /// JbTofaException (76/1011), with nothing changed, when `value` is none.
    void SetInstanceValueSpecial(JbSymbol value, std::uint32_t pos);
};

/// The interface data of one entity for one template, embedded in that entity's `ifData` list.
class KvIfDataProxy : public KvKind<KvEntity, KvVorl::ifDataProxy> {
public:
    using KvKind::KvKind;

    /// The interface-data template; false (and `templ` unchanged) when there is none, it is removed or a
    /// placeholder, or it is no template. Hides the database template of KvRoot.
    bool GetTemplate(KvIfDataTemplate& templ) const;
    void SetTemplate(const KvIfDataTemplate& templ) { SetEntity(KvVorl::kv_template, templ.GetEntityPtr()); }

    bool GetElementInstances(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const;
    KvAttributeArrayEmbedded<KvIfDataElementInstance> GetElementInstances();

    /// Checks the proxy against the first defined block of its template that serves `scope` (the owner's kind
    /// name, or `global` for the project info): the generic check, then the instances; 2308 when no block serves.
    /// For proxies whose template resolves; the owner reports a template named twice.
    bool _Check(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name,
                JbSymbol scope);
};

// Smart variables
// A named quantity used in place of a literal. Four of them compute a value, recognised by their instance name:
// `dbAddressOf`, `byteSizeOf`, `addressOffsetOf` and `useDefine`; every other one only records that it is used.

class KvSmartVariable : public KvKind<KvEntity, KvVorl::smartVariable> {
public:
    using KvKind::KvKind;

    /// The enumerator of kind `smartVariableKind`; the null symbol when none is stored.
    JbSymbol GetKind() const { return GetEnum(KvVorl::kind); }
    void SetKind(JbSymbol kind) { SetEnum(KvVorl::kind, KvVorl::smartVariableKind, kind); }
    /// Whether the smart variable needs no applied-to object; false when nothing is stored.
    bool GetImplicitValue(bool& implicit) const { return GetBoolean(KvVorl::implicitValue, implicit); }
    void SetImplicitValue(bool implicit) { SetBoolean(KvVorl::implicitValue, implicit); }

    /// The generic check alone: a smart variable's uses are checked where they stand.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// One use of a smart variable: the smart variable and the object it applies to.
class KvValSmartVariable : public KvKind<KvRoot, KvVorl::valSmartVariable> {
public:
    using KvKind::KvKind;

    /// An empty handle when no smart variable is named, or the named one is removed. Raises JbSchemaException
    /// when the reference leads to an entity of another kind; the getters below and the check report that instead.
    KvSmartVariable GetSmartVariable() const;
    void SetSmartVariable(const KvSmartVariable& variable) {
        SetEntity(KvVorl::smartVariable, variable.GetEntityPtr());
    }

    /// Whether the value refers to an entity that exists and is defined; `entity` is untouched on false.
    bool GetEntityValue(KvRoot& entity) const { return GetEntity(KvVorl::value, entity); }
    /// An empty handle removes the value.
    void SetEntityValue(const KvEntity& entity) { SetEntity(KvVorl::value, entity.GetEntityPtr()); }
    /// The object of an embedded path, or a referenced type or instance with an empty member path; false for
    /// anything else.
    bool GetPathValue(KvBase& base, KvMemberPath& path) const;
    /// Replaces the value by a path to the navigator's position.
    void SetPathValue(const KvNavigator& navigator);

    // The computing smart variables. Each answers false, after a message on the value, when the value names
    // another smart variable or none, or does not hold what it needs. An address or size that cannot be computed
    // is 0 with a true answer.
    bool GetValueOfDbAddressOf(std::uint32_t& address) const;
    /// In bytes; a type with spare bits counts one byte more, a bit field does not.
    bool GetValueOfByteSizeOf(std::uint32_t& size) const;
    /// The memory region's stored address offset.
    bool GetValueOfAddressOffsetOf(std::int32_t& offset) const;
    /// The referenced entity, whatever its kind.
    bool GetValueOfUseDefine(KvCDefine& define) const;

    /// Whether the value passed: its schema, then with kvCheckBasic the presence of an applied-to object as
    /// the smart variable requires, and the computation of a computing smart variable.
    bool _ImplCheck(std::int32_t flags, KvINames& names, const KvICheckOptions& options, const std::string& name) const;
};

// Key-value entries and XML elements
// Their values are embedded multi-language texts or smart-variable values. The library stores them for outside
// tools; their only semantics is the check of the smart-variable values they hold. Their checks read every list as
// the entity sees it and create no attribute.

/// The values of a key-value entry or of an XML element.
class KvMlStringAndValSmartVariableValueArray : public KvSmartValueList {
public:
    using KvSmartValueList::KvSmartValueList;

    /// The language-0 text of the value at `pos`; false beyond the end, for a removed value, or without text.
    bool GetString(std::string& text, std::uint32_t pos) const;
    /// Writes the language-0 text of the multi-language text at `pos`; any other value there is replaced by a
    /// new text, and at or beyond the end one is appended.
    void SetString(const std::string& text, std::uint32_t pos);
};

/// A key with values.
class KvKeyValueVal : public KvKind<KvEntity, KvVorl::keyValueVal> {
public:
    using KvKind::KvKind;

    bool GetKey(std::string& key) const { return GetString(KvVorl::key, key); }
    void SetKey(const std::string& key) { SetString(KvVorl::key, key); }
    bool GetSemKey(std::string& key, KvIMode* mode = nullptr) const;
    /// False (and `values` unchanged) when the entry has no value.
    bool GetValue(KvMlStringAndValSmartVariableValueArray& values) const;
    KvMlStringAndValSmartVariableValueArray GetValue();

    /// The generic check, then, when it passes, every smart-variable value.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

class KvCalibrationSystemConstant : public KvKind<KvKeyValueVal, KvVorl::calibrationSystemConstant> {
public:
    using KvKind::KvKind;
};

/// An attribute of an XML element.
class KvXmlAttribute : public KvKind<KvKeyValueVal, KvVorl::xmlAttribute> {
public:
    using KvKind::KvKind;
};

/// One element of an XML tree: a name, values, attributes and sub-elements.
class KvXmlElement : public KvKind<KvEntity, KvVorl::xmlElement> {
public:
    using KvKind::KvKind;

    bool GetName(std::string& name) const { return GetString(KvVorl::name, name); }
    void SetName(const std::string& name) { SetString(KvVorl::name, name); }
    /// False (and `values` unchanged) when the element has no value.
    bool GetValue(KvMlStringAndValSmartVariableValueArray& values) const;
    KvMlStringAndValSmartVariableValueArray GetValue();
    bool GetAttributes(KvAttributeArrayEmbedded<KvXmlAttribute>& attributes) const;
    KvAttributeArrayEmbedded<KvXmlAttribute> GetAttributes();
    bool GetSubElements(KvAttributeArrayEmbedded<KvXmlElement>& elements) const;
    KvAttributeArrayEmbedded<KvXmlElement> GetSubElements();

    /// The generic check; when it passes, the smart-variable values, the attributes and the sub-elements of the
    /// whole tree, each checked even after another failed, and all under the same name.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// An ODX flash description: the top-level root element of an XML tree.
class KvOdxFlash : public KvKind<KvXmlElement, KvVorl::odxFlash> {
public:
    using KvKind::KvKind;
};

// Calibration methods, handles and system protocols
// Settings kept for the calibration tools. The library interprets nothing in them beyond their checks, which
// add to the generic check that of every smart-variable value held by a handle or a system constant.

class KvCalibrationHandle;

/// A way of calibrating, with a version and its handles.
class KvCalibrationMethod : public KvKind<KvEntity, KvVorl::calibrationMethod> {
public:
    using KvKind::KvKind;

    bool GetVersionNumber(std::int32_t& version) const { return GetInteger(KvVorl::versionNumber, version); }
    void SetVersionNumber(std::int32_t version) { SetInteger(KvVorl::versionNumber, version); }
    /// False (and `handles` unchanged) when the method has no handle.
    bool GetHandles(KvAttributeArrayEmbedded<KvCalibrationHandle>& handles) const;
    KvAttributeArrayEmbedded<KvCalibrationHandle> GetHandles();

    /// The generic check; when it passes, every handle, each checked even after another failed.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// One handle of a method: a number or a smart-variable value.
class KvCalibrationHandle : public KvKind<KvEntity, KvVorl::calibrationHandle> {
public:
    using KvKind::KvKind;

    /// Whether the value is of `kind` or a kind derived from it; false when there is none.
    bool IsValueOfType(JbSymbol kind) const;
    /// False when the value holds no number (a smart-variable value holds none).
    bool GetIntegerValue(std::int32_t& number) const;
    void SetIntegerValue(std::int32_t number);
    /// The held value without kind test; false when there is none, or it is removed or a placeholder.
    bool GetValSmartVariableValue(KvValSmartVariable& value) const;
    /// A new, empty smart-variable value in place of the handle's value, for the caller to fill.
    KvValSmartVariable SetValSmartVariableValue();

    /// The generic check, then that of a smart-variable value.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// Where the ECU keeps its identification, its calibration offset and the system's constants.
class KvCalibrationSystemProtocol : public KvKind<KvEntity, KvVorl::calibrationSystemProtocol> {
public:
    using KvKind::KvKind;

    bool HasEpromIds() const { return HasAttribute(KvVorl::epromId); }
    /// False (and `paths` unchanged) when there is no identification path.
    bool GetEpromIds(KvPathArray& paths) const;
    KvPathArray GetEpromIds();
    bool GetEcuCalibrationOffset(std::int32_t& offset) const {
        return GetInteger(KvVorl::ecuCalibrationOffset, offset);
    }
    void SetEcuCalibrationOffset(std::int32_t offset) { SetInteger(KvVorl::ecuCalibrationOffset, offset); }
    /// False (and `constants` unchanged) when there is no constant.
    bool GetCalibrationSystemConstants(KvAttributeArrayEmbedded<KvCalibrationSystemConstant>& constants) const;
    KvAttributeArrayEmbedded<KvCalibrationSystemConstant> GetCalibrationSystemConstants();

    /// The generic check; when it passes, every system constant.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

// CCP descriptions
// The settings with which a calibration tool talks to the ECU over CAN. The library stores them and hands them
// back; it computes nothing from them, and the libraries they name are never loaded. Each getter with an output
// answers whether the entity sees a value (its own or its template's) and leaves the output as it was when not.
// The lists are edited by position: a setter replaces the value at `pos` (at or beyond the end: appends, and an
// empty handle removes the value at `pos`), an adder inserts before `pos` (kvAppend appends). A getter by position
// answers an empty handle where there is no value, and a handle that is not valid for a removed entity. A list
// seen only through the template is copied first, so that a change at one position keeps the values at the
// others. The checks of these four kinds are the generic one of KvEntity, inherited unchanged.

class KvRaster;
class KvMemRegion;

/// The timing of the CAN bus.
class KvCcpCanParam : public KvKind<KvEntity, KvVorl::ccpCanParam> {
public:
    using KvKind::KvKind;

    bool GetQuarzFrequency(std::int32_t& frequency) const { return GetInteger(KvVorl::quarzFrequency, frequency); }
    void SetQuarzFrequency(std::int32_t frequency) { SetInteger(KvVorl::quarzFrequency, frequency); }
    bool GetBitTimingReg0(std::int32_t& value) const { return GetInteger(KvVorl::bitTimingReg0, value); }
    void SetBitTimingReg0(std::int32_t value) { SetInteger(KvVorl::bitTimingReg0, value); }
    bool GetBitTimingReg1(std::int32_t& value) const { return GetInteger(KvVorl::bitTimingReg1, value); }
    void SetBitTimingReg1(std::int32_t value) { SetInteger(KvVorl::bitTimingReg1, value); }
    bool GetBaudRate(std::int32_t& rate) const { return GetInteger(KvVorl::baudRate, rate); }
    void SetBaudRate(std::int32_t rate) { SetInteger(KvVorl::baudRate, rate); }
    bool GetSamplePoint(std::int32_t& point) const { return GetInteger(KvVorl::samplePoint, point); }
    void SetSamplePoint(std::int32_t point) { SetInteger(KvVorl::samplePoint, point); }
    bool GetSampleRate(std::int32_t& rate) const { return GetInteger(KvVorl::sampleRate, rate); }
    void SetSampleRate(std::int32_t rate) { SetInteger(KvVorl::sampleRate, rate); }
    bool GetBtlCycles(std::int32_t& cycles) const { return GetInteger(KvVorl::btlCycles, cycles); }
    void SetBtlCycles(std::int32_t cycles) { SetInteger(KvVorl::btlCycles, cycles); }
    /// The synchronisation jump width.
    bool GetSjw(std::int32_t& width) const { return GetInteger(KvVorl::sjw, width); }
    void SetSjw(std::int32_t width) { SetInteger(KvVorl::sjw, width); }
    bool GetSyncEdge(std::int32_t& edge) const { return GetInteger(KvVorl::syncEdge, edge); }
    void SetSyncEdge(std::int32_t edge) { SetInteger(KvVorl::syncEdge, edge); }

    /// The generic check alone: nothing of a CCP description is judged beyond it.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// How the calibration tool has the ECU's memory checked.
class KvCcpChecksum : public KvKind<KvEntity, KvVorl::ccpChecksum> {
public:
    using KvKind::KvKind;

    /// The file name of the library that computes the checksum.
    bool GetChecksumDll(std::string& file) const { return GetString(KvVorl::checksumDll, file); }
    void SetChecksumDll(const std::string& file) { SetString(KvVorl::checksumDll, file); }
    bool GetChecksumProcedure(std::int32_t& procedure) const {
        return GetInteger(KvVorl::checksumProcedure, procedure);
    }
    void SetChecksumProcedure(std::int32_t procedure) { SetInteger(KvVorl::checksumProcedure, procedure); }
    bool GetMaxChecksumRange(std::int32_t& range) const { return GetInteger(KvVorl::maxChecksumRange, range); }
    void SetMaxChecksumRange(std::int32_t range) { SetInteger(KvVorl::maxChecksumRange, range); }
    bool GetChecksumCalculation(std::int32_t& calculation) const {
        return GetInteger(KvVorl::checksumCalculation, calculation);
    }
    void SetChecksumCalculation(std::int32_t calculation) { SetInteger(KvVorl::checksumCalculation, calculation); }

    /// The generic check alone: nothing of a CCP description is judged beyond it.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// Rasters that the ECU serves together.
class KvCcpEventGroup : public KvKind<KvEntity, KvVorl::ccpEventGroup> {
public:
    using KvKind::KvKind;

    std::uint32_t GetRasterSize() const { return GetSize(KvVorl::raster); }
    /// The raster referred to at `pos`; empty where there is none. Raises JbSchemaException when the entity
    /// there is no raster.
    KvRaster GetRaster(std::uint32_t pos) const;
    void SetRaster(const KvRaster& raster, std::uint32_t pos);
    void AddRaster(const KvRaster& raster, std::uint32_t pos = kvAppend);

    /// The generic check alone: nothing of a CCP description is judged beyond it.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

/// One CCP description: versions, identifiers, bus timing, data acquisition, access keys, checksum and pages.
class KvCcp : public KvKind<KvEntity, KvVorl::ccp> {
public:
    using KvKind::KvKind;

    bool GetMajorCCPVersion(std::int32_t& version) const { return GetInteger(KvVorl::majorCCPVersion, version); }
    void SetMajorCCPVersion(std::int32_t version) { SetInteger(KvVorl::majorCCPVersion, version); }
    bool GetMinorCCPVersion(std::int32_t& version) const { return GetInteger(KvVorl::minorCCPVersion, version); }
    void SetMinorCCPVersion(std::int32_t version) { SetInteger(KvVorl::minorCCPVersion, version); }
    bool GetMajorBlobVersion(std::int32_t& version) const { return GetInteger(KvVorl::majorBlobVersion, version); }
    void SetMajorBlobVersion(std::int32_t version) { SetInteger(KvVorl::majorBlobVersion, version); }
    bool GetMinorBlobVersion(std::int32_t& version) const { return GetInteger(KvVorl::minorBlobVersion, version); }
    void SetMinorBlobVersion(std::int32_t version) { SetInteger(KvVorl::minorBlobVersion, version); }
    /// The CAN identifier of the command messages, to the ECU.
    bool GetCanIdCro(std::int32_t& id) const { return GetInteger(KvVorl::canIdCro, id); }
    void SetCanIdCro(std::int32_t id) { SetInteger(KvVorl::canIdCro, id); }
    /// The CAN identifier of the answers and data messages, from the ECU.
    bool GetCanIdDto(std::int32_t& id) const { return GetInteger(KvVorl::canIdDto, id); }
    void SetCanIdDto(std::int32_t id) { SetInteger(KvVorl::canIdDto, id); }
    bool GetStationAddress(std::int32_t& address) const { return GetInteger(KvVorl::stationAddress, address); }
    void SetStationAddress(std::int32_t address) { SetInteger(KvVorl::stationAddress, address); }
    /// The byte order, an enumerator of `memDataFormat`, stored in `dataFormat`.
    bool GetByteOrder(JbSymbol& order) const { return GetEnum(KvVorl::dataFormat, order); }
    /// Raises JbTofaException (76/1011), with nothing changed, when `order` is no enumerator of `memDataFormat`.
    void SetByteOrder(JbSymbol order) { SetEnum(KvVorl::dataFormat, KvVorl::memDataFormat, order); }
    /// The referenced entity, whatever its kind; false when there is none, or it is removed or a placeholder.
    bool GetCanParam(KvCcpCanParam& param) const { return GetEntity(KvVorl::canParam, param); }
    /// An empty handle removes the reference.
    void SetCanParam(const KvCcpCanParam& param) { SetEntity(KvVorl::canParam, param.GetEntityPtr()); }

    // Data acquisition.
    bool GetDaqMode(std::int32_t& mode) const { return GetInteger(KvVorl::daqMode, mode); }
    void SetDaqMode(std::int32_t mode) { SetInteger(KvVorl::daqMode, mode); }
    bool GetBytesOnly(bool& on) const { return GetBoolean(KvVorl::bytesOnly, on); }
    void SetBytesOnly(bool on) { SetBoolean(KvVorl::bytesOnly, on); }
    bool GetResumeSupported(bool& on) const { return GetBoolean(KvVorl::resumeSupported, on); }
    void SetResumeSupported(bool on) { SetBoolean(KvVorl::resumeSupported, on); }
    bool GetStoreSupported(bool& on) const { return GetBoolean(KvVorl::storeSupported, on); }
    void SetStoreSupported(bool on) { SetBoolean(KvVorl::storeSupported, on); }
    bool GetConsistency(std::int32_t& consistency) const { return GetInteger(KvVorl::consistency, consistency); }
    void SetConsistency(std::int32_t consistency) { SetInteger(KvVorl::consistency, consistency); }
    bool GetAddressExtension(std::int32_t& extension) const { return GetInteger(KvVorl::addressExtension, extension); }
    void SetAddressExtension(std::int32_t extension) { SetInteger(KvVorl::addressExtension, extension); }

    /// The codes of the optional commands that the ECU serves.
    std::uint32_t GetOptionalCommandsSize() const { return GetSize(KvVorl::optionalCommands); }
    /// The code at `pos`; 0 where there is none.
    std::int32_t GetOptionalCommand(std::uint32_t pos) const { return GetInteger(KvVorl::optionalCommands, pos); }
    void SetOptionalCommand(std::int32_t command, std::uint32_t pos);
    void AddOptionalCommand(std::int32_t command, std::uint32_t pos = kvAppend);

    std::uint32_t GetDaqListsSize() const { return GetSize(KvVorl::daqLists); }
    /// The raster referred to at `pos`; empty where there is none. Raises JbSchemaException when the entity
    /// there is no raster.
    KvRaster GetDaqList(std::uint32_t pos) const;
    void SetDaqList(const KvRaster& raster, std::uint32_t pos);
    void AddDaqList(const KvRaster& raster, std::uint32_t pos = kvAppend);

    std::uint32_t GetEventGroupSize() const { return GetSize(KvVorl::eventGroup); }
    /// The event group referred to at `pos`; empty where there is none. Raises JbSchemaException when the
    /// entity there is no event group.
    KvCcpEventGroup GetEventGroup(std::uint32_t pos) const;
    void SetEventGroup(const KvCcpEventGroup& group, std::uint32_t pos);
    void AddEventGroup(const KvCcpEventGroup& group, std::uint32_t pos = kvAppend);

    // Access keys: the file names of the libraries that answer the ECU's seed for each kind of access.
    bool GetKeyDllCal(std::string& file) const { return GetString(KvVorl::keyDllCal, file); }
    void SetKeyDllCal(const std::string& file) { SetString(KvVorl::keyDllCal, file); }
    bool GetKeyDllDaq(std::string& file) const { return GetString(KvVorl::keyDllDaq, file); }
    void SetKeyDllDaq(const std::string& file) { SetString(KvVorl::keyDllDaq, file); }
    bool GetKeyDllPgm(std::string& file) const { return GetString(KvVorl::keyDllPgm, file); }
    void SetKeyDllPgm(const std::string& file) { SetString(KvVorl::keyDllPgm, file); }

    /// The referenced entity, whatever its kind; false when there is none, or it is removed or a placeholder.
    bool GetChecksum(KvCcpChecksum& checksum) const { return GetEntity(KvVorl::checksum, checksum); }
    /// An empty handle removes the reference.
    void SetChecksum(const KvCcpChecksum& checksum) { SetEntity(KvVorl::checksum, checksum.GetEntityPtr()); }

    /// The memory pages.
    std::uint32_t GetDefinedPagesSize() const { return GetSize(KvVorl::definedPages); }
    /// The memory region referred to at `pos`; empty where there is none. Raises JbSchemaException when the
    /// entity there is no memory region.
    KvMemRegion GetDefinedPages(std::uint32_t pos) const;
    void SetDefinedPages(const KvMemRegion& region, std::uint32_t pos);
    void AddDefinedPages(const KvMemRegion& region, std::uint32_t pos = kvAppend);

    /// The generic check alone: nothing of a CCP description is judged beyond it.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name);
};

// CDF descriptions
// One data object of a calibration data file, kept for the tools that write such files: its data type, memory
// region, owner, address, bit mask, its own conversion tables of raw values, and four lists. The library reads
// nothing in them beyond the accessors and the two conversions.

class KvCdfRef;
class KvCdfAttr;
class KvCdfInit;
class KvCdfDim;

class KvCdf : public KvKind<KvEntity, KvVorl::cdf> {
public:
    using KvKind::KvKind;

    /// An enumerator of `cdfDataType`.
    bool GetType(JbSymbol& type) const { return GetEnum(KvVorl::type, type); }
    /// Raises JbTofaException (76/1011) when `type` is no enumerator of `cdfDataType`.
    void SetType(JbSymbol type) { SetEnum(KvVorl::type, KvVorl::cdfDataType, type); }
    bool GetRegion(std::string& region) const { return GetString(KvVorl::region, region); }
    void SetRegion(const std::string& region) { SetString(KvVorl::region, region); }
    bool GetOwner(std::string& owner) const { return GetString(KvVorl::owner, owner); }
    void SetOwner(const std::string& owner) { SetString(KvVorl::owner, owner); }
    /// The conversion kind (of `conversionKind`) of the physical table `pConv`; the null symbol when absent.
    JbSymbol GetPType() const { return GetEnum(KvVorl::pType); }
    bool GetPType(JbSymbol& kind) const { return GetEnum(KvVorl::pType, kind); }
    void SetPType(JbSymbol kind) { SetEnum(KvVorl::pType, KvVorl::conversionKind, kind); }
    /// The conversion kind of the text table `sConv`; the null symbol when absent.
    JbSymbol GetSType() const { return GetEnum(KvVorl::sType); }
    bool GetSType(JbSymbol& kind) const { return GetEnum(KvVorl::sType, kind); }
    void SetSType(JbSymbol kind) { SetEnum(KvVorl::sType, KvVorl::conversionKind, kind); }

    // The address: one embedded integer (a number) or one embedded path (an instance and a place in it).
    /// Whether the address is exactly one element, and that element is a number.
    bool IsIntegerAddr() const;
    /// Whether the address is exactly one element, and that element is a path.
    bool IsSymbolAddr() const;
    /// The number of an address that is one number; false for a path, for more than one element, and for a
    /// number element that holds no value.
    bool GetAddr(std::uint32_t& address) const;
    /// The instance of a path address; false (and `base` unchanged) when position 0 holds no path to one.
    bool GetAddr(KvBase& base) const;
    /// The member path of a path address, read-only; false when position 0 holds no path or it has none.
    bool GetAddr(KvMemberPath& path) const;
    /// A number in place of the element at position 0.
    void SetAddr(std::uint32_t address);
    /// A path to `base`, with an empty member path, in place of the element at position 0; an empty or removed
    /// `base` removes that element.
    void SetAddr(const KvBase& base);
    /// As SetAddr (an empty `base` leaves the path referring to nothing); answers the new path's member path,
    /// writable and empty, for the caller to fill.
    KvMemberPath SetAddrAndGetMemberPath(const KvBase& base);

    /// The bit mask of the raw value; false (and `mask` unchanged) when none is stored.
    bool GetMask(std::uint32_t& mask) const;
    void SetMask(std::uint32_t mask) { SetInteger(KvVorl::mask, static_cast<std::int32_t>(mask)); }

    // The six lists. Has: the attribute exists, own or the template's, even empty. The const getters wrap it
    // read-only (invalid when there is none); the others wrap the own attribute, created when missing. The forms
    // with an output answer whether the list holds a value, and leave the output alone otherwise.
    /// The text table of raw values, read by HexToString.
    bool HasSConv() const { return HasList(KvVorl::sConv); }
    KvIntStringTable GetSConv() const { return KvIntStringTable(View(KvVorl::sConv)); }
    KvIntStringTable GetSConv() { return KvIntStringTable(OwnCopy(KvVorl::sConv), true); }
    bool GetSConv(KvIntStringTable& table) const;
    /// The number table of raw values, read by HexToPhys.
    bool HasPConv() const { return HasList(KvVorl::pConv); }
    KvIntRealTable GetPConv() const { return KvIntRealTable(View(KvVorl::pConv)); }
    KvIntRealTable GetPConv() { return KvIntRealTable(OwnCopy(KvVorl::pConv), true); }
    bool GetPConv(KvIntRealTable& table) const;
    bool HasRef() const { return HasList(KvVorl::ref); }
    KvCdfRef GetRef() const;
    KvCdfRef GetRef();
    bool GetRef(KvCdfRef& refs) const;
    bool HasAttr() const { return HasList(KvVorl::attr); }
    KvCdfAttr GetAttr() const;
    KvCdfAttr GetAttr();
    bool GetAttr(KvCdfAttr& attrs) const;
    bool HasInit() const { return HasList(KvVorl::init); }
    KvCdfInit GetInit() const;
    KvCdfInit GetInit();
    bool GetInit(KvCdfInit& values) const;
    bool HasDim() const { return HasList(KvVorl::dim); }
    KvCdfDim GetDim() const;
    KvCdfDim GetDim();
    bool GetDim(KvCdfDim& dims) const;

    // A raw value through the description's own tables, read as a table of `sType` or `pType`: as the direct
    // lookups KvVorl::HexToString and KvVorl::HexToPhys do for a conversion. False when no row covers `raw`, and
    // after message 1001 or 1002 when the type is no kind of that table (absent included).
    bool HexToString(double raw, std::string& text) const;
    bool HexToPhys(double raw, double& phys) const;

private:
    bool HasList(JbSymbol attr) const { return static_cast<bool>(Seen(attr)); }
    JbConstAttributePtr Seen(JbSymbol attr) const { return GetEntityPtr()->ConstAttribute(attr); }
};

// The list wrappers of a CDF description. A text or initial value set at or beyond the end is appended; the
// operations of dimensions and key-value entries at a position need an element there, and raise
// JbNullPointerException where there is none.

/// The reference texts.
class KvCdfRef : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The text at `pos`; empty beyond the end.
    std::string Get(std::uint32_t pos) const;
    void Set(const std::string& text, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends).
    void Add(const std::string& text, std::uint32_t pos = kvAppend);
};

/// The initial values: integers, read and changed as those of a valInt.
class KvCdfInit : public KvValInt {
public:
    using KvValInt::KvValInt;
};

/// The dimensions: each a size, with a reference text or without.
class KvCdfDim : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Writes the size; answers whether the dimension has a reference, which it then writes.
    bool Get(std::int32_t& size, std::string& ref, std::uint32_t pos) const;
    /// The size; 0 where the dimension holds none.
    std::int32_t GetSize(std::uint32_t pos) const;
    /// Whether the dimension has a reference; `ref` is written only then.
    bool GetRef(std::string& ref, std::uint32_t pos) const;
    void Set(std::int32_t size, const std::string& ref, std::uint32_t pos);
    /// Sets the size alone; a reference stays.
    void Set(std::int32_t size, std::uint32_t pos);
    /// A new dimension inserted before `pos` (kvAppend appends).
    void Add(std::int32_t size, const std::string& ref, std::uint32_t pos = kvAppend);
    /// A new dimension without reference.
    void Add(std::int32_t size, std::uint32_t pos = kvAppend);
};

/// A list of embedded entries of one `key` and one `value` text each. The lookups by key compare bytes exactly
/// and find the first entry with the key; a later one of the same key is never reached.
class KvKeyValueHelper : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Writes the key of the entry at `pos` and answers its value (empty where there is none).
    std::string Get(std::string& key, std::uint32_t pos) const;
    /// The value of the entry with `key`; false (and `value` unchanged) when no entry has the key, or the first
    /// one that has it holds no value.
    bool Get(const std::string& key, std::string& value) const;
    /// Changes the value of the entry with `key`; false, and nothing added, when no entry has the key.
    bool Set(const std::string& key, const std::string& value);
    /// Writes both texts of the entry at `pos`.
    void Set(const std::string& key, const std::string& value, std::uint32_t pos);
    /// A new entry of the embedded kind `kind` inserted before `pos` (kvAppend appends).
    void InternalAdd(const std::string& key, const std::string& value, JbSymbol kind, std::uint32_t pos);

private:
    /// The position of the first entry with `key`; kvAppend when there is none.
    std::uint32_t Find(const std::string& key) const;
};

/// The attributes of a CDF description, as `cdfAttr` entries.
class KvCdfAttr : public KvKeyValueHelper {
public:
    using KvKeyValueHelper::KvKeyValueHelper;

    /// A new entry inserted before `pos` (kvAppend appends).
    void Add(const std::string& key, const std::string& value, std::uint32_t pos = kvAppend) {
        InternalAdd(key, value, KvVorl::cdfAttr, pos);
    }
};

#pragma GCC diagnostic pop
