// Every attribute that a typed accessor of the library reads or writes, with the value the accessor uses, checked
// against the schema of the empty project. A row whose attribute the schema lacks, or holds with another value
// kind, or takes no entity of the kind that the accessor's handle holds, is an accessor whose value would be
// refused on writing, read as absent or reported by the check. The table is produced by
// scripts/accessor-table from the accessors' calls; run it again when accessors are added.

#include "support/project.h"

#include "ormlib/schema.h"

#include <string>
#include <string_view>

using namespace vorltest;

namespace {

enum Use { Integer, Real, Text, Boolean, Enumeration, Reference };

struct Row {
    std::string_view kind;
    std::string_view attribute;
    Use use;
    // The enumeration kind that a writer names, or the kind of the handle that a reference is read into or
    // written from; empty where the accessor does not say.
    std::string_view target;
};

constexpr Row accessors[] = {
    {"axis", "axisSize", Reference, "cDefine"},
    {"axis", "axisSize", Reference, "cEnumerator"},
    {"axis", "deposit", Enumeration, "deposit"},
    {"axis", "equidistantShift", Real, ""},
    {"axis", "equidistantStart", Real, ""},
    {"axis", "isVirtual", Boolean, ""},
    {"axis", "maxDiff", Integer, ""},
    {"axis", "monotony", Enumeration, "monotony"},
    {"axis", "monotonyCheck", Boolean, ""},
    {"axis", "online", Reference, ""},
    {"axis", "threshold", Real, ""},
    {"axisRef", "axis", Reference, ""},
    {"axisRef", "maxGradient", Real, ""},
    {"axisRef", "untunable", Boolean, ""},
    {"base", "bitFieldWidth", Integer, ""},
    {"base", "bitOffset", Integer, ""},
    {"base", "bitSize", Integer, ""},
    {"base", "byteOffset", Integer, ""},
    {"base", "byteSize", Integer, ""},
    {"base", "calComponent", Reference, "calComponent"},
    {"base", "calFunction", Reference, "calFunction"},
    {"base", "calFunctionLocal", Reference, "calFunction"},
    {"base", "calFunctionRef", Reference, "calFunction"},
    {"base", "calGroup", Reference, "calGroup"},
    {"base", "declFile", Reference, "cFile"},
    {"base", "defFile", Reference, "cFile"},
    {"base", "instanceOf", Reference, "base"},
    {"base", "isConst", Boolean, ""},
    {"base", "isStatic", Boolean, ""},
    {"base", "isVolatile", Boolean, ""},
    {"base", "mappingScheme", Reference, "mappingScheme"},
    {"base", "memoryRegion", Reference, "memRegion"},
    {"base", "modifier", Enumeration, "cModifier"},
    {"base", "objectArraySize", Integer, ""},
    {"base", "type", Reference, "base"},
    {"base", "typedef", Boolean, ""},
    {"base", "varCriterion", Reference, "varCriterion"},
    {"cDefine", "defFile", Reference, "cFile"},
    {"cDefine", "displayIntValueInHex", Boolean, ""},
    {"cDefine", "displayStringValueAsChar", Boolean, ""},
    {"cDefine", "displayStringValueAsTokenString", Boolean, ""},
    {"cDefine", "value", Reference, "val"},
    {"cFile", "disableOptimisation", Boolean, ""},
    {"cFile", "isHeader", Boolean, ""},
    {"cFile", "modifier", Enumeration, "cModifier"},
    {"cFile", "noExport", Boolean, ""},
    {"cFile", "pragma", Text, ""},
    {"cFile", "standard", Boolean, ""},
    {"cFile", "subsystem", Reference, "subsystem"},
    {"cPointer", "explicitCast", Boolean, ""},
    {"cPointer", "init", Reference, ""},
    {"cPointer", "isVoidPtr", Boolean, ""},
    {"cTag", "anonymous", Boolean, ""},
    {"cTag", "kind", Enumeration, "cKind"},
    {"calComponent", "logFile", Text, ""},
    {"calEntity", "adaptive", Boolean, ""},
    {"calEntity", "increment", Real, ""},
    {"calEntity", "incrementFactor", Real, ""},
    {"calEntity", "maxDelta", Integer, ""},
    {"calEntity", "untunable", Boolean, ""},
    {"calFunction", "hidden", Boolean, ""},
    {"calGroup", "hidden", Boolean, ""},
    {"calibrationHandle", "value", Reference, ""},
    {"calibrationMethod", "versionNumber", Integer, ""},
    {"calibrationSystemProtocol", "ecuCalibrationOffset", Integer, ""},
    {"ccp", "addressExtension", Integer, ""},
    {"ccp", "bytesOnly", Boolean, ""},
    {"ccp", "canIdCro", Integer, ""},
    {"ccp", "canIdDto", Integer, ""},
    {"ccp", "canParam", Reference, "ccpCanParam"},
    {"ccp", "checksum", Reference, "ccpChecksum"},
    {"ccp", "consistency", Integer, ""},
    {"ccp", "daqMode", Integer, ""},
    {"ccp", "dataFormat", Enumeration, "memDataFormat"},
    {"ccp", "keyDllCal", Text, ""},
    {"ccp", "keyDllDaq", Text, ""},
    {"ccp", "keyDllPgm", Text, ""},
    {"ccp", "majorBlobVersion", Integer, ""},
    {"ccp", "majorCCPVersion", Integer, ""},
    {"ccp", "minorBlobVersion", Integer, ""},
    {"ccp", "minorCCPVersion", Integer, ""},
    {"ccp", "optionalCommands", Integer, ""},
    {"ccp", "resumeSupported", Boolean, ""},
    {"ccp", "stationAddress", Integer, ""},
    {"ccp", "storeSupported", Boolean, ""},
    {"ccpCanParam", "baudRate", Integer, ""},
    {"ccpCanParam", "bitTimingReg0", Integer, ""},
    {"ccpCanParam", "bitTimingReg1", Integer, ""},
    {"ccpCanParam", "btlCycles", Integer, ""},
    {"ccpCanParam", "quarzFrequency", Integer, ""},
    {"ccpCanParam", "samplePoint", Integer, ""},
    {"ccpCanParam", "sampleRate", Integer, ""},
    {"ccpCanParam", "sjw", Integer, ""},
    {"ccpCanParam", "syncEdge", Integer, ""},
    {"ccpChecksum", "checksumCalculation", Integer, ""},
    {"ccpChecksum", "checksumDll", Text, ""},
    {"ccpChecksum", "checksumProcedure", Integer, ""},
    {"ccpChecksum", "maxChecksumRange", Integer, ""},
    {"cdf", "addr", Reference, ""},
    {"cdf", "mask", Integer, ""},
    {"cdf", "owner", Text, ""},
    {"cdf", "pType", Enumeration, "conversionKind"},
    {"cdf", "region", Text, ""},
    {"cdf", "sType", Enumeration, "conversionKind"},
    {"cdf", "type", Enumeration, "cdfDataType"},
    {"commentVal", "kind", Enumeration, "commentKind"},
    {"commentVal", "value", Reference, ""},
    {"configurationUnit", "pathName", Text, ""},
    {"configurationUnit", "readOnly", Boolean, ""},
    {"conversion", "formula", Text, ""},
    {"conversion", "inverseFormula", Text, ""},
    {"conversion", "isReal", Boolean, ""},
    {"conversion", "kind", Enumeration, "conversionKind"},
    {"conversion", "physMax", Real, ""},
    {"conversion", "physMin", Real, ""},
    {"conversion", "rangeMax", Real, ""},
    {"conversion", "rangeMin", Real, ""},
    {"conversion", "tableDefaultValue", Reference, ""},
    {"corrGroup", "calFunction", Reference, "calFunction"},
    {"correction", "data", Reference, ""},
    {"correction", "online", Reference, ""},
    {"correction", "value", Reference, ""},
    {"editorList", "editorList", Reference, "rixEditorList"},
    {"editorList", "formula", Reference, ""},
    {"editorList", "title", Reference, ""},
    {"entity", "alias", Reference, "alias"},
    {"entity", "description", Reference, ""},
    {"entity", "displayName", Reference, ""},
    {"entity", "responsible", Reference, "responsible"},
    {"entityTypeDefault", "defaultKind", Enumeration, "defaultKind"},
    {"entityTypeDefault", "defaultUnit", Text, ""},
    {"entityTypeDefault", "show", Boolean, ""},
    {"failureBitGroup", "numberOfBits", Integer, ""},
    {"failureBitGroup", "startPosition", Integer, ""},
    {"failureLocation", "code", Integer, ""},
    {"ifDataBlock", "kind", Enumeration, "ifDataBlockKind"},
    {"ifDataBlock", "unknownMappingRule", Boolean, ""},
    {"ifDataElementAmlDataType", "dataType", Enumeration, "ifDataElementAmlDataTypeSpecial"},
    {"ifDataElementAmlDataType", "dataType", Reference, "ifDataElementAmlDataTypeEnum"},
    {"ifDataElementAmlDataType", "dataType", Reference, "numberType"},
    {"ifDataElementAmlDataTypeEnumMember", "enumerator", Text, ""},
    {"ifDataElementAmlDataTypeEnumMember", "value", Integer, ""},
    {"ifDataElementInstance", "instanceCount", Integer, ""},
    {"ifDataElementType", "applicableSmartVariable", Reference, "smartVariable"},
    {"ifDataElementType", "format", Enumeration, "ifDataElementFormat"},
    {"ifDataElementType", "name", Text, ""},
    {"ifDataProxy", "template", Reference, "ifDataTemplate"},
    {"ifDataTemplate", "blocks", Reference, "ifDataBlock"},
    {"ifDataTemplate", "deviceIdent", Text, ""},
    {"ifDataTemplate", "protocolVersion", Text, ""},
    {"instrEntity", "bitMask", Integer, ""},
    {"instrEntity", "conversion", Reference, "conversion"},
    {"instrEntity", "elemType", Reference, "base"},
    {"instrEntity", "invisible", Boolean, ""},
    {"instrEntity", "lowerLimit", Real, ""},
    {"instrEntity", "numFormat", Reference, "numFormat"},
    {"instrEntity", "physUnit", Reference, "physUnit"},
    {"instrEntity", "upperLimit", Real, ""},
    {"keyValueVal", "key", Text, ""},
    {"map", "comparisonQuantity", Reference, ""},
    {"map", "displayKind", Reference, ""},
    {"map", "maxDiff", Integer, ""},
    {"map", "opCalculation", Enumeration, "opCalculation"},
    {"mappingScheme", "alignmentByte", Integer, ""},
    {"mappingScheme", "alignmentDouble", Integer, ""},
    {"mappingScheme", "alignmentFloat", Integer, ""},
    {"mappingScheme", "alignmentLong", Integer, ""},
    {"mappingScheme", "alignmentWord", Integer, ""},
    {"mappingScheme", "alternate", Boolean, ""},
    {"mappingScheme", "byRows", Boolean, ""},
    {"mappingScheme", "dataType", Reference, "numberType"},
    {"mappingScheme", "dataTypeKind", Enumeration, "dataTypeKind"},
    {"mappingScheme", "isArray", Boolean, ""},
    {"mappingScheme", "isAscii", Boolean, ""},
    {"mappingScheme", "isEmbedded", Boolean, ""},
    {"mappingScheme", "isLibBit", Boolean, ""},
    {"mappingScheme", "isValBlk", Boolean, ""},
    {"mappingScheme", "mappingKind", Enumeration, "mappingKind"},
    {"memRegion", "addressExtension", Integer, ""},
    {"memRegion", "addressOffset", Integer, ""},
    {"memRegion", "addressOffsetMapping", Integer, ""},
    {"memRegion", "addressOffsetRSW", Integer, ""},
    {"memRegion", "byteSize", Integer, ""},
    {"memRegion", "dataFormat", Enumeration, "memDataFormat"},
    {"memRegion", "flash", Enumeration, "interface"},
    {"memRegion", "flashVersion", Reference, ""},
    {"memRegion", "identName", Reference, ""},
    {"memRegion", "identVersion", Reference, ""},
    {"memRegion", "invisibleTo", Enumeration, "memRegionProcessingTool"},
    {"memRegion", "order", Integer, ""},
    {"memRegion", "parent", Reference, "memRegion"},
    {"memRegion", "readAccess", Enumeration, "interface"},
    {"memRegion", "regionProtocol", Reference, "rixRegionProtocol"},
    {"memRegion", "regionType", Enumeration, "memRegionType"},
    {"memRegion", "segmentAttribute", Enumeration, "memSegmentAttribute"},
    {"memRegion", "segmentMemoryType", Enumeration, "memSegmentMemoryType"},
    {"memRegion", "segmentPrgType", Enumeration, "memSegmentPrgType"},
    {"memRegion", "startAddress", Integer, ""},
    {"memRegion", "writeAccess", Enumeration, "interface"},
    {"numberType", "builtin", Boolean, ""},
    {"numberType", "conversion", Reference, "conversion"},
    {"numberType", "isReal", Boolean, ""},
    {"numberType", "logicalBuiltin", Boolean, ""},
    {"numberType", "lowerLimit", Real, ""},
    {"numberType", "numFormat", Reference, "numFormat"},
    {"numberType", "physUnit", Reference, "physUnit"},
    {"numberType", "signed", Boolean, ""},
    {"numberType", "upperLimit", Real, ""},
    {"online", "displayKind", Enumeration, "numberDisplayKind"},
    {"online", "genericProtocol", Boolean, ""},
    {"online", "precision", Real, ""},
    {"online", "resolution", Real, ""},
    {"online", "update", Reference, "onlineUpdate"},
    {"onlineUpdate", "raster", Reference, "raster"},
    {"projectInfo", "customer", Reference, ""},
    {"projectInfo", "desVersion", Reference, ""},
    {"projectInfo", "ecu", Reference, ""},
    {"projectInfo", "ieeeImportFile", Text, ""},
    {"projectInfo", "ieeeImportTime", Text, ""},
    {"projectInfo", "longName", Reference, ""},
    {"projectInfo", "name", Reference, ""},
    {"projectInfo", "projectNumber", Reference, ""},
    {"projectInfo", "projectStatus", Reference, ""},
    {"projectInfo", "variant", Reference, ""},
    {"projectInfo", "versionSerial", Reference, ""},
    {"projectInfo", "versionStatus", Reference, ""},
    {"projectInfo", "versionStructure", Reference, ""},
    {"projectSettings", "axisTag", Text, ""},
    {"projectSettings", "bitDataRegion", Reference, "memRegion"},
    {"projectSettings", "bitlibMacroFile", Reference, "cFile"},
    {"projectSettings", "calComponent", Reference, "calComponent"},
    {"projectSettings", "calFunction", Reference, "calFunction"},
    {"projectSettings", "conversion", Reference, "conversion"},
    {"projectSettings", "conversionDefaults", Boolean, ""},
    {"projectSettings", "dataType", Reference, "base"},
    {"projectSettings", "declFile", Reference, "cFile"},
    {"projectSettings", "defFile", Reference, "cFile"},
    {"projectSettings", "descriptionLen", Integer, ""},
    {"projectSettings", "displayFormat", Text, ""},
    {"projectSettings", "displayKind", Reference, ""},
    {"projectSettings", "displayNameLen", Integer, ""},
    {"projectSettings", "entityNameLen", Integer, ""},
    {"projectSettings", "externString", Text, ""},
    {"projectSettings", "farString", Text, ""},
    {"projectSettings", "fileNameLen", Integer, ""},
    {"projectSettings", "hugeString", Text, ""},
    {"projectSettings", "increment", Real, ""},
    {"projectSettings", "incrementFactor", Real, ""},
    {"projectSettings", "isVirtual", Boolean, ""},
    {"projectSettings", "mapTag", Text, ""},
    {"projectSettings", "mappingSchemeAxis", Reference, "mappingSchemeAxis"},
    {"projectSettings", "mappingSchemeMap", Reference, "mappingSchemeMap"},
    {"projectSettings", "mappingSchemeOnline", Reference, "mappingSchemeOnline"},
    {"projectSettings", "mappingSchemeParameter", Reference, "mappingSchemeParameter"},
    {"projectSettings", "maxArraySize", Integer, ""},
    {"projectSettings", "maxAxisSize", Integer, ""},
    {"projectSettings", "maxDelta", Integer, ""},
    {"projectSettings", "maxDiff", Integer, ""},
    {"projectSettings", "nearString", Text, ""},
    {"projectSettings", "numFormat", Reference, "numFormat"},
    {"projectSettings", "numFormatDefaults", Boolean, ""},
    {"projectSettings", "numberFormat", Text, ""},
    {"projectSettings", "onlineTag", Text, ""},
    {"projectSettings", "onlineUpdate", Reference, "onlineUpdate"},
    {"projectSettings", "opCalculation", Reference, ""},
    {"projectSettings", "parameterTag", Text, ""},
    {"projectSettings", "physUnit", Reference, "physUnit"},
    {"projectSettings", "physUnitDefaults", Boolean, ""},
    {"projectSettings", "pragma", Text, ""},
    {"projectSettings", "pragmaDefaultString", Text, ""},
    {"projectSettings", "pragmaFarString", Text, ""},
    {"projectSettings", "pragmaHugeString", Text, ""},
    {"projectSettings", "pragmaNearString", Text, ""},
    {"projectSettings", "pragmaRAMString", Text, ""},
    {"projectSettings", "prefix4ArtificialObjects", Text, ""},
    {"projectSettings", "ramDataRegion", Reference, "memRegion"},
    {"projectSettings", "romDataRegion", Reference, "memRegion"},
    {"projectSettings", "scaledMacroFile", Reference, "cFile"},
    {"projectSettings", "segmentSize", Integer, ""},
    {"projectSettings", "staticDefFile", Reference, "cFile"},
    {"projectSettings", "staticString", Text, ""},
    {"projectSettings", "stringConversionForAxis", Boolean, ""},
    {"projectSettings", "stringConversionForAxisLen", Integer, ""},
    {"projectSettings", "stringConversionForMap", Boolean, ""},
    {"projectSettings", "stringConversionForMapLen", Integer, ""},
    {"projectSettings", "stringConversionForOnline", Boolean, ""},
    {"projectSettings", "stringConversionForOnlineLen", Integer, ""},
    {"projectSettings", "stringConversionForParameter", Boolean, ""},
    {"projectSettings", "stringConversionForParameterLen", Integer, ""},
    {"projectSettings", "stringFormat", Text, ""},
    {"projectSettings", "subsystem", Reference, "subsystem"},
    {"projectSettings", "tablesMacroFile", Reference, "cFile"},
    {"projectSettings", "tfaFileHeader", Text, ""},
    {"projectSettings", "tuningSession", Boolean, ""},
    {"projectSettings", "useDefaultResponsible", Boolean, ""},
    {"projectSettings", "userTypeLevel", Integer, ""},
    {"raster", "daqCanIdFixed", Integer, ""},
    {"raster", "daqCanIdVariable", Boolean, ""},
    {"raster", "daqDisplayIdentifier", Text, ""},
    {"raster", "daqFirstPid", Integer, ""},
    {"raster", "daqListLength", Integer, ""},
    {"raster", "daqReductionAllowed", Boolean, ""},
    {"raster", "rasterId", Integer, ""},
    {"raster", "rate", Integer, ""},
    {"raster", "scalingUnit", Integer, ""},
    {"rixGenericProtocol", "segmentTable", Reference, ""},
    {"rixGenericProtocol", "tableReadOffset", Integer, ""},
    {"rixLumTransfer", "source", Reference, "memRegion"},
    {"rixLumTransfer", "target", Reference, "memRegion"},
    {"rixProtocol", "currentCylinder", Reference, ""},
    {"rixProtocol", "cylinderCount", Reference, "cDefine"},
    {"rixProtocol", "muxId", Reference, ""},
    {"rixRamCells", "baseAddress", Integer, ""},
    {"rixRamCells", "bytes", Integer, ""},
    {"rixRamCells", "maxAddress", Integer, ""},
    {"rixRamCells", "minAddress", Integer, ""},
    {"rixRamCells", "number", Integer, ""},
    {"rixRegionProtocol", "editList", Reference, "rixEditorList"},
    {"rixRegionProtocol", "genericProtocol", Reference, "rixGenericProtocol"},
    {"rixRegionProtocol", "lumByteProtocol", Integer, ""},
    {"rixRegionProtocol", "lumEmulationOffset", Integer, ""},
    {"rixRegionProtocol", "ramCells", Reference, "rixRamCells"},
    {"rixUDKTrigger", "genericTable", Reference, "onlineUpdate"},
    {"rixUDKTrigger", "syncTriggerByte", Text, ""},
    {"rixUDKTrigger", "updateInterval", Text, ""},
    {"rixUDKTrigger", "updateText", Reference, ""},
    {"smartVariable", "implicitValue", Boolean, ""},
    {"smartVariable", "kind", Enumeration, "smartVariableKind"},
    {"sourceSection", "beginSection", Reference, ""},
    {"sourceSection", "endSection", Reference, ""},
    {"sourceSection", "individualSection", Boolean, ""},
    {"subsystem", "parent", Reference, "subsystem"},
    {"valSmartVariable", "smartVariable", Reference, "smartVariable"},
    {"valSmartVariable", "value", Reference, "entity"},
    {"varCriterion", "varMeasurement", Reference, ""},
    {"varCriterion", "varSelCharacteristic", Reference, ""},
    {"xmlElement", "name", Text, ""},
};

JbSymbol Symbol(std::string_view text) { return JbSymbol::Intern(std::string(text)); }

// The last enumerator that the schema lists for an enumeration kind; the null symbol when it lists none.
JbSymbol LastEnumerator(const JbMetaEntityManager& schema, JbSymbol kind) {
    for (const auto& [enumeration, names] : schema.Enumerators())
        if (enumeration == kind && !names.empty())
            return JbSymbol::Intern(names.back());
    return JbSymbol();
}

// Whether the attribute takes an entity of `kind`, or of a kind derived from it: a handle of a base kind may hold
// any of its derived kinds.
bool AcceptsSome(const JbMetaAttribute& attribute, const JbMetaEntity* kind) {
    if (!kind)
        return false;
    for (const JbMetaEntity* accepted : attribute.Kinds())
        if (accepted->IsKindOf(kind) || kind->IsKindOf(accepted))
            return true;
    return false;
}

// The reason the schema does not fit the row; empty when it does.
std::string Misfit(const JbMetaEntityManager& schema, const Row& row) {
    const JbMetaEntity* kind = schema.Find(Symbol(row.kind));
    if (!kind)
        return "no such kind";
    const JbMetaAttribute* attribute = kind->Attribute(Symbol(row.attribute));
    if (!attribute)
        return "no such attribute";
    switch (row.use) {
    case Integer:
        return attribute->ValueKind() == jbInteger ? "" : "not an integer";
    case Real:
        return attribute->ValueKind() == jbReal ? "" : "not a real";
    case Text:
        return attribute->ValueKind() == jbText ? "" : "not a text";
    case Boolean:
        return attribute->ValueKind() == jbReference && attribute->IsKindOf(KvVorl::boolean) ? "" : "not a boolean";
    case Enumeration:
        if (attribute->ValueKind() != jbReference)
            return "not a reference";
        return row.target.empty() || attribute->IsKindOf(Symbol(row.target)) ? "" : "not that enumeration";
    case Reference:
        if (attribute->ValueKind() != jbReference)
            return "not a reference";
        return row.target.empty() || AcceptsSome(*attribute, schema.Find(Symbol(row.target))) ? ""
                                                                                              : "accepts no such kind";
    }
    return "unknown use";
}

} // namespace

using AccessorSchema = ProjectTest;

TEST_F(AccessorSchema, EveryAccessedAttributeHasTheAccessorsValueKind) {
    const JbMetaEntityManager& schema = manager.GetJbManager().Schema();
    for (const Row& row : accessors)
        EXPECT_EQ(Misfit(schema, row), "") << row.kind << "." << row.attribute;
}

// The audit must be able to fail: rows that the schema contradicts are told apart from those it fits.
TEST_F(AccessorSchema, MisfitsAreFound) {
    const JbMetaEntityManager& schema = manager.GetJbManager().Schema();
    const Row cases[] = {
        {"calEntity", "maxDelta", Real, ""},
        {"calEntity", "maxDelta", Text, ""},
        {"calEntity", "noSuchAttribute", Integer, ""},
        {"noSuchKind", "maxDelta", Integer, ""},
        {"entity", "description", Boolean, ""},
        {"entity", "isTemplate", Enumeration, "cKind"},
        {"entity", "responsible", Reference, "memRegion"},
        {"entity", "responsible", Reference, "noSuchKind"},
    };
    for (const Row& row : cases)
        EXPECT_NE(Misfit(schema, row), "") << row.kind << "." << row.attribute;
}

// What an accessor writes must come back from the files: for each row of a plain value on a kind that can stand at
// the top level, a value written through the typed access of the handle reads back the same after a save and
// a fresh open of the project.
TEST_F(AccessorSchema, WhatAnAccessorWritesComesBackFromTheFiles) {
    const JbMetaEntityManager& schema = manager.GetJbManager().Schema();
    const JbMetaEntity* entity = schema.Find(KvVorl::entity);
    struct Written {
        const Row* row;
        JbEntityKey key;
    };
    std::vector<Written> written;
    for (const Row& row : accessors) {
        const JbMetaEntity* kind = schema.Find(Symbol(row.kind));
        if (!kind || !kind->IsKindOf(entity) || row.use == Reference)
            continue;
        // An enumeration without predefined enumerators has nothing that a writer could refer to.
        if (row.use == Enumeration && LastEnumerator(schema, Symbol(row.target)) == JbSymbol())
            continue;
        const auto n = static_cast<std::int32_t>(written.size());
        const JbEntityKey key{Symbol(row.kind), JbSymbol::Intern("written" + std::to_string(n))};
        KvRoot handle(manager.GetJbManager().AddEntity(key), true);
        const JbSymbol attribute = Symbol(row.attribute);
        switch (row.use) {
        case Integer:
            handle.SetInteger(attribute, -123456789 + n);
            break;
        case Real:
            handle.SetReal(attribute, 0.1 + n);
            break;
        case Text:
            handle.SetString(attribute, "line\n\"" + std::to_string(n) + "\" \xe9");
            break;
        case Boolean:
            handle.SetBoolean(attribute, n % 2 == 0);
            break;
        case Enumeration:
            handle.SetEnum(attribute, Symbol(row.target), LastEnumerator(schema, Symbol(row.target)));
            break;
        case Reference:
            break;
        }
        written.push_back({&row, key});
    }
    ASSERT_FALSE(written.empty());
    ASSERT_TRUE(manager.Save()) << recorder.All();

    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Row& row = *written[i].row;
        const auto n = static_cast<std::int32_t>(i);
        const JbEntityPtr found = reopened.GetJbManager().Entity(written[i].key);
        ASSERT_TRUE(found) << row.kind << "." << row.attribute;
        const KvRoot handle(found, true);
        const JbSymbol attribute = Symbol(row.attribute);
        const std::string where = std::string(row.kind) + "." + std::string(row.attribute);
        switch (row.use) {
        case Integer:
            EXPECT_EQ(handle.GetInteger(attribute), -123456789 + n) << where;
            break;
        case Real:
            EXPECT_EQ(handle.GetReal(attribute), 0.1 + n) << where;
            break;
        case Text:
            EXPECT_EQ(handle.GetString(attribute), "line\n\"" + std::to_string(n) + "\" \xe9") << where;
            break;
        case Boolean: {
            bool on = n % 2 != 0;
            EXPECT_TRUE(handle.GetBoolean(attribute, on)) << where;
            EXPECT_EQ(on, n % 2 == 0) << where;
            break;
        }
        case Enumeration:
            EXPECT_EQ(handle.GetEnum(attribute), LastEnumerator(schema, Symbol(row.target))) << where;
            break;
        case Reference:
            break;
        }
    }
}
