/*
 * Runs the project settings through writing, reading, default lookup and checking. A value travels
 * from a setter into an attribute of the settings entity and comes back through a plain getter, or
 * through a semantic getter that can also consult the template and describe the source in a mode
 * word. Region lookups go on to search the project when the settings name no fitting region, and
 * the settings check turns wrong values into recorded messages and names. The table at the end
 * applies one write and read sequence to many settings, so its rows depend on the shared template
 * and on entities that are found again by name.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <functional>
#include <optional>
#include <ostream>

using namespace vorltest;

// Each test starts from a settings entity that holds nothing.
class Settings : public ProjectTest {
protected:
    KvProjectSettings settings;

    void SetUp() override {
        ProjectTest::SetUp();
        // The removal has to come before the new entity is made, so that no value put there by the
        // base setup is carried over into the tests.
        manager.GetJbManager().RemoveEntity({KvVorl::projectSettings, KvVorl::empty});
        settings = Make<KvProjectSettings>(KvVorl::projectSettings, "");
    }
};

TEST_F(Settings, NothingHasABuiltInDefault) {
    // The variables start with recognisable values, so a getter that reports failure but still
    // writes its output would be noticed below.
    std::int32_t length = 42;
    double increment = 4.2;
    bool on = true;
    std::string text = "unchanged";
    KvCFile file;
    KvRoot calculation;
    EXPECT_FALSE(settings.GetFileNameLen(length));
    EXPECT_FALSE(settings.GetIncrement(increment));
    EXPECT_FALSE(settings.GetTuningSession(on));
    EXPECT_FALSE(settings.GetNumberFormatA(text));
    EXPECT_FALSE(settings.GetDeclFile(file));
    EXPECT_FALSE(settings.GetOpCalculation(calculation));
    EXPECT_FALSE(settings.GetSemPragma(text));
    EXPECT_EQ(length, 42);
    EXPECT_EQ(increment, 4.2);
    EXPECT_TRUE(on);
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(settings.GetEntityPtr()->AttributeCount(), 0u) << "reading writes nothing";
}

TEST_F(Settings, EachEncodingReadsBackWhatWasWritten) {
    settings.SetNumberFormat("%8.3f");
    settings.SetMaxArraySize(512);
    settings.SetIncrementFactor(0.25);
    settings.SetStringConversionForMap(true);
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "defaults.h");
    settings.SetDeclFile(header);
    // The calculation is looked up and not made, so the test relies on the project from the base
    // setup to contain one with this name.
    settings.SetOpCalculation(KvRoot(manager.GetJbManager().Entity({KvVorl::opCalculation, S("table")})));
    std::string text;
    std::int32_t size = 0;
    double factor = 0.0;
    bool on = false;
    KvCFile file;
    KvRoot calculation;
    ASSERT_TRUE(settings.GetNumberFormatA(text));
    EXPECT_EQ(text, "%8.3f");
    ASSERT_TRUE(settings.GetMaxArraySize(size));
    EXPECT_EQ(size, 512);
    ASSERT_TRUE(settings.GetIncrementFactor(factor));
    EXPECT_EQ(factor, 0.25);
    ASSERT_TRUE(settings.GetStringConversionForMap(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(settings.GetDeclFile(file));
    EXPECT_EQ(file, header);
    ASSERT_TRUE(settings.GetOpCalculation(calculation));
    EXPECT_EQ(calculation.InstanceName(), S("table"));
    settings.SetDeclFile(KvCFile());
    EXPECT_FALSE(settings.GetDeclFile(file)) << "an empty handle removes the value";

    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cFile, S("defaults.h")}));
    // The reference is stored while the file exists, and the file is deleted only afterwards. The
    // getter must then report no value and not hand out a handle to the deleted file.
    settings.SetDefFile(Make<KvCFile>(KvVorl::cFile, "gone.c"));
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cFile, S("gone.c")}));
    EXPECT_FALSE(settings.GetDefFile(file)) << "a removed file is no value";
}

TEST_F(Settings, TheSemanticGettersSayWhereTheValueCameFrom) {
    KvProjectSettings templ = Make<KvProjectSettings>(KvVorl::projectSettings, "template");
    settings.SetTemplate(templ);
    std::int32_t delta = 0;
    // The mode word is both input and output, so it starts with one bit the getter manages and one
    // it does not. When a value is found, the first is cleared and bit 64 survives beside the new
    // valid and inTemplate bits. When no attribute exists anywhere, the word is not touched at
    // all.
    KvIMode mode(KvIMode::indirect | 64);
    EXPECT_FALSE(settings.GetSemMaxDelta(delta, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::indirect | 64) << "no attribute anywhere: the caller's bits stay";
    templ.SetMaxDelta(5);
    EXPECT_TRUE(settings.GetSemMaxDelta(delta, &mode));
    EXPECT_EQ(delta, 5);
    EXPECT_EQ(mode.Word(), 64 | KvIMode::valid | KvIMode::inTemplate);
    settings.SetMaxDelta(7);
    EXPECT_TRUE(settings.GetSemMaxDelta(delta, &mode));
    EXPECT_EQ(delta, 7);
    EXPECT_EQ(mode.Word(), 64 | KvIMode::valid);
    // The values go but the attribute itself stays, empty. The lookup stops at it and never
    // reaches the template's 5. In contrast to the case of no attribute at all, the getter now
    // clears its own bits, which leaves just 64.
    settings.RemoveValues(KvVorl::maxDelta);
    EXPECT_FALSE(settings.GetSemMaxDelta(delta, &mode)) << "an empty own attribute hides the template's";
    EXPECT_EQ(mode.Word(), 64);

    // In a tuning session the settings are not tunable, and so read-only.
    bool on = false;
    // Switching the session on in the template is enough to affect the settings that use it: from
    // here on the semantic getters add readOnly, for the template's value as well as for the
    // settings' own string format.
    templ.SetTuningSession(true);
    ASSERT_TRUE(settings.GetSemTuningSession(on));
    EXPECT_TRUE(on) << "the template's switch counts";
    mode.Reset();
    EXPECT_TRUE(settings.GetSemTuningSession(on, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate | KvIMode::readOnly);
    std::string format;
    settings.SetStringFormat("%s");
    mode.Reset();
    EXPECT_TRUE(settings.GetSemStringFormat(format, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::readOnly);
}

TEST_F(Settings, TheDisplayKindOfNewMaps) {
    bool left = true, up = true, switchAxis = true;
    EXPECT_FALSE(settings.GetDisplayKind(left, up, switchAxis));
    EXPECT_TRUE(left && up && switchAxis) << "unchanged";
    // The element is built by hand so that only one of its three switches is stored. The setter
    // could not produce this state, because it takes all three at once.
    settings.GetEntityPtr()
        ->Attribute(KvVorl::displayKind)
        ->AddEmbedded(kvAppend, {KvVorl::mapDisplayKind, KvVorl::null});
    KvRoot(settings.GetEntity(KvVorl::displayKind, 0), true).SetBoolean(KvVorl::left, true);
    // The three variables still hold true from the start. That two of them turn false shows that
    // the getter writes every output once an element exists, and not only the switches it finds.
    ASSERT_TRUE(settings.GetDisplayKind(left, up, switchAxis));
    EXPECT_TRUE(left);
    EXPECT_FALSE(up) << "a switch not stored reads false";
    EXPECT_FALSE(switchAxis);

    settings.SetDisplayKind(false, true, true);
    EXPECT_EQ(settings.GetSize(KvVorl::displayKind), 1u) << "the first element is replaced";
    KvIMode mode;
    ASSERT_TRUE(settings.GetSemDisplayKind(left, up, switchAxis, &mode));
    EXPECT_FALSE(left);
    EXPECT_TRUE(up && switchAxis);
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

class DefaultFiles : public Settings {
protected:
    // A named set: a child of the settings, listed in `defaultFiles`.
    JbEntityPtr AddSet(const char* name) {
        // Two steps are needed: the child entity holds the files of the set, and the entry in the
        // list gives the set its position. Lookups by index count in the order of these calls.
        JbEntityPtr set = settings.GetEntityPtr()->AddEntity({KvVorl::defaultFiles, S(name)});
        settings.AddEntity(KvVorl::defaultFiles, set);
        return set;
    }
};

TEST_F(DefaultFiles, SetsAreFoundByName) {
    KvProjectSettingsDefaultFiles files;
    EXPECT_FALSE(settings.GetDefaultFiles(files));
    // The cast selects the const overload, which returns an invalid handle when there is no list.
    // The same call on the non-const object further down gives a handle for writing.
    EXPECT_FALSE(static_cast<const KvProjectSettings&>(settings).GetDefaultFiles().IsValid());
    EXPECT_FALSE(settings.GetEntityPtr()->ConstOwnAttribute(KvVorl::defaultFiles)) << "reading writes nothing";

    AddSet("cBase");
    AddSet("cTag");
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "types.h");
    KvProjectSettingsDefaultFiles writable = settings.GetDefaultFiles();
    EXPECT_FALSE(writable.IsReadOnly());
    writable.SetFile(header, KvVorl::declFileType, S("cTag"));
    // No set has this name. The call neither fails nor creates one, which the lookups near the end
    // of the test confirm.
    writable.SetFile(header, KvVorl::declFile, S("numberType"));

    ASSERT_TRUE(settings.GetDefaultFiles(files));
    EXPECT_TRUE(files.IsReadOnly());
    JbSymbol name;
    // Positions start at 0, so 1 is the second set added, "cTag", and 2 lies just past the end.
    ASSERT_TRUE(files.GetNameOfDefaultFiles(name, 1));
    EXPECT_EQ(name, S("cTag"));
    EXPECT_FALSE(files.GetNameOfDefaultFiles(name, 2));
    EXPECT_TRUE(files.HasDefaultFiles(S("cBase")));
    EXPECT_FALSE(files.HasDefaultFiles(S("numberType")));
    KvCFile found;
    ASSERT_TRUE(files.GetFile(found, KvVorl::declFileType, S("cTag")));
    EXPECT_EQ(found, header);
    // The suffix makes the argument an unsigned index and so picks the lookup by position.
    // Position 1 is the set that was filled by name above, hence the same file is found.
    EXPECT_TRUE(files.GetFile(found, KvVorl::declFileType, 1u));
    EXPECT_FALSE(files.GetFile(found, KvVorl::declFileType, S("cBase")));
    EXPECT_FALSE(files.GetFile(found, KvVorl::declFile, S("numberType"))) << "no such set: nothing was set";
    EXPECT_FALSE(files.GetFile(found, KvVorl::declFile, 5u));
}

TEST_F(DefaultFiles, RemovingEmptiesASlotAndLeavesAnUnsetOneAlone) {
    JbEntityPtr set = AddSet("cDefine");
    KvProjectSettingsDefaultFiles files = settings.GetDefaultFiles();
    // Nothing was ever stored in this slot. Removing must not create the attribute on the way,
    // because an empty one would count as the settings' own.
    files.RemoveFile(KvVorl::defFileInstance, S("cDefine"));
    EXPECT_FALSE(set->ConstOwnAttribute(KvVorl::defFileInstance)) << "an empty slot would hide a template's file";
    files.SetFile(Make<KvCFile>(KvVorl::cFile, "defs.c"), KvVorl::defFileInstance, 0u);
    KvCFile found;
    EXPECT_TRUE(files.GetFile(found, KvVorl::defFileInstance, 0u));
    files.RemoveFile(KvVorl::defFileInstance, 0u);
    EXPECT_FALSE(files.GetFile(found, KvVorl::defFileInstance, 0u));
}

TEST_F(DefaultFiles, ASlotThatNamesNoFileFailsTheKindCheck) {
    JbEntityPtr set = AddSet("cBase");
    KvEntity conversion = Make<KvEntity>(KvVorl::conversion, "c");
    // The reference is written straight into the database, since the typed setter accepts only
    // file handles. The getter must then throw and not return false, which keeps a wrong entry
    // distinct from a missing one.
    set->Attribute(KvVorl::declFile)->AddEntity(kvAppend, conversion.GetEntityPtr().get());
    KvCFile found;
    KvProjectSettingsDefaultFiles files;
    ASSERT_TRUE(settings.GetDefaultFiles(files));
    EXPECT_THROW_PTR(files.GetFile(found, KvVorl::declFile, S("cBase")), JbSchemaException);
}

class DefaultRegions : public Settings {
protected:
    // Start address and size are stored together, and only for a size above zero. A region made
    // with the defaults has a type but no address range, which is enough for the lookups by type.
    KvMemRegion Region(const char* name, JbSymbol type, std::int32_t start = 0, std::int32_t size = 0) {
        KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, name);
        region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, type);
        if (size > 0) {
            region.SetInteger(KvVorl::startAddress, start);
            region.SetInteger(KvVorl::byteSize, size);
        }
        return region;
    }
    // One entry in the list of tools that cannot see the region is enough to keep it out of the
    // default lookups.
    void HideFromGui(KvMemRegion& region) {
        region.AddEnum(KvVorl::invisibleTo, KvVorl::memRegionProcessingTool, S("GUI"));
    }
    void BitAddressable(KvMemRegion& region) {
        KvRoot mode(region.GetEntityPtr()
                        ->Attribute(KvVorl::alignmentMode)
                        ->AddEmbedded(kvAppend, {KvVorl::memAlignmentMode, KvVorl::null}),
                    true);
        mode.SetBoolean(KvVorl::isBitAddressable, true);
    }
};

TEST_F(DefaultRegions, TheSettingsRegionWhenItFitsElseTheFirstOfItsType) {
    KvMemRegion found;
    EXPECT_FALSE(settings.GetSemRamDataRegion(found));
    KvMemRegion internal = Region("iram", KvVorl::intRamData);
    EXPECT_FALSE(settings.GetSemRamDataRegion(found)) << "the search takes RAM data regions only";
    // A region named in the settings is accepted under wider rules than one found by searching:
    // the same internal region that the search has just passed over is now returned.
    settings.SetRamDataRegion(internal);
    ASSERT_TRUE(settings.GetSemRamDataRegion(found));
    EXPECT_EQ(found, internal) << "the settings may name an internal RAM region";

    // Clearing the setting forces the search again. Two regions of the right type now exist, so
    // the first one is taken and the choice is reported as information, with the message attached
    // to the region taken and naming the other.
    settings.SetRamDataRegion(KvMemRegion());
    KvMemRegion first = Region("ram1", KvVorl::ramData);
    Region("ram2", KvVorl::ramData);
    ASSERT_TRUE(settings.GetSemRamDataRegion(found));
    EXPECT_EQ(found, first);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SeveralDefaultRegions});
    EXPECT_EQ(recorder.messages[0].significance, jbInformation);
    EXPECT_EQ(recorder.messages[0].text, "memRegion <|ram1|>: More than one (default-)memory region (of the type "
                                         "'ramData') found, e.g. 'ram2' -> taking the first one, ignoring all others");

    recorder.Clear();
    // Hiding the first region leaves a single candidate. The search therefore returns the second
    // one and has no ambiguity left to report.
    HideFromGui(first);
    ASSERT_TRUE(settings.GetSemRamDataRegion(found));
    EXPECT_EQ(found.InstanceName(), S("ram2")) << "hidden regions do not count";
    EXPECT_TRUE(recorder.messages.empty());
    settings.SetRamDataRegion(first);
    ASSERT_TRUE(settings.GetSemRamDataRegion(found));
    EXPECT_EQ(found.InstanceName(), S("ram2")) << "nor does a hidden settings region";
    EXPECT_FALSE(settings.GetSemRomDataRegion(found));
}

TEST_F(DefaultRegions, BitDataNeedsABitAddressableInternalRam) {
    KvMemRegion found;
    KvMemRegion plain = Region("plain", KvVorl::intRamData);
    // The region has the right type but is not bit-addressable, so the setting does not count and
    // the search finds nothing either. Once a second, addressable region exists, the search
    // supplies that one although the settings still name the first.
    settings.SetBitDataRegion(plain);
    EXPECT_FALSE(settings.GetSemBitDataRegion(found));
    KvMemRegion bits = Region("bits", KvVorl::intRamData);
    BitAddressable(bits);
    ASSERT_TRUE(settings.GetSemBitDataRegion(found));
    EXPECT_EQ(found, bits);
    BitAddressable(plain);
    ASSERT_TRUE(settings.GetSemBitDataRegion(found));
    EXPECT_EQ(found, plain) << "the settings region, now that it fits";
}

TEST_F(DefaultRegions, TheRegionThatCoversAnAddress) {
    // A start of 0x1000 and a size of 0x100 cover 0x1000 to 0x10FF, so the loop tests both ends,
    // and 0x1100 and 0xFFF are the nearest addresses outside. The code region spans those two as
    // well, which shows that it is left out because of its type.
    KvMemRegion rom = Region("rom", KvVorl::romData, 0x1000, 0x100);
    Region("code", KvVorl::romCode, 0x0, 0x10000);
    // The start address is stored as a signed number, so 0xFFFFFF00 becomes -256. Start plus size
    // is 0x100000000, which wraps to 0 in 32 bits; a plain comparison with the end in that width
    // would miss the last address, 0xFFFFFFFF.
    KvMemRegion high = Region("high", KvVorl::ramData, static_cast<std::int32_t>(0xFFFFFF00u), 0x100);
    KvMemRegion found;
    for (std::uint32_t address : {0x1000u, 0x10FFu}) {
        ASSERT_TRUE(settings.GetSemAddressBasedRegion(found, address)) << address;
        EXPECT_EQ(found, rom);
    }
    EXPECT_FALSE(settings.GetSemAddressBasedRegion(found, 0x1100)) << "the code region is never taken";
    EXPECT_FALSE(settings.GetSemAddressBasedRegion(found, 0xFFF));
    ASSERT_TRUE(settings.GetSemAddressBasedRegion(found, 0xFFFFFFFFu)) << "addresses are unsigned";
    EXPECT_EQ(found, high);
    EXPECT_TRUE(recorder.messages.empty());

    // The new region covers 0x1080 to 0x108F and so lies inside the first one. Address 0x1084,
    // written as 4228 in the message, belongs to both. The first region is still returned, but the
    // overlap is reported as an error, while several regions of one type are only worth an
    // information.
    Region("shadow", KvVorl::ramData, 0x1080, 0x10);
    ASSERT_TRUE(settings.GetSemAddressBasedRegion(found, 0x1084));
    EXPECT_EQ(found, rom);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SeveralDefaultRegions});
    EXPECT_EQ(recorder.messages[0].significance, jbError);
    EXPECT_EQ(recorder.messages[0].text, "memRegion <|rom|>: More than one (default-)memory region (covering the "
                                         "address 4228) found, e.g. 'shadow' -> taking the first one, ignoring all "
                                         "others");
}

TEST_F(Settings, TheIncludesOfNewFiles) {
    EXPECT_FALSE(settings.HasIncludes());
    KvAttributeArray<KvCFile> files;
    EXPECT_FALSE(settings.GetIncludes(files));
    EXPECT_FALSE(static_cast<const KvProjectSettings&>(settings).GetIncludes().IsValid());
    EXPECT_FALSE(settings.GetEntityPtr()->ConstOwnAttribute(KvVorl::includes)) << "reading writes nothing";

    // On a non-const object this call creates the list when there is none. From then on the
    // settings have the attribute but no entries, which is why the two questions below get
    // different answers.
    KvAttributeArray<KvCFile> writable = settings.GetIncludes();
    EXPECT_TRUE(settings.HasIncludes()) << "an empty list counts";
    EXPECT_FALSE(settings.GetIncludes(files)) << "but holds no include";
    KvCFile types = Make<KvCFile>(KvVorl::cFile, "types.h");
    writable.Add(types);
    ASSERT_TRUE(settings.GetIncludes(files));
    EXPECT_TRUE(files.IsReadOnly());
    ASSERT_EQ(files.Size(), 1u);
    EXPECT_EQ(files.Get(0), types);
    KvIMode mode;
    EXPECT_TRUE(settings.GetSemIncludes(files, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

// ---------------------------------------------------------------------------------------------------------------
// The check of the settings

namespace {

// Holds one check run as a single comparable value: the result, the message ids and the reported
// names, the last two in the order in which they arose. The order matters when cases are compared.
struct Verdict {
    bool passed;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> names;
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Lets the test library print both sides of a failed comparison in readable form instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Verdict& v) {
    out << (v.passed ? "passed" : "failed") << " ids";
    for (std::uint32_t id : v.ids)
        out << " " << id;
    out << " names";
    for (const std::string& n : v.names)
        out << " " << n;
    return out;
}

class SettingsCheck : public Settings {
protected:
    /// The check with every finding refused, so that each one fails it.
    Verdict Check() {
        // Recorder and answer are set anew on each run, because tests call this several times and
        // then read the recorder for the last run only.
        recorder.Clear();
        recorder.answer = jbError;
        KvINames names;
        KvICheckOptions options;
        // Braces evaluate their elements from left to right, so the check has finished before the
        // recorded ids are copied. With an ordinary function call in place of the braces this
        // order would not be guaranteed.
        Verdict v{settings.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""), recorder.Ids(), {}};
        v.names = NameTexts(names);
        return v;
    }
    // An empty option leaves the header switch unstored, which is a third state beside true and
    // false and is judged differently for declaration and definition files.
    KvCFile File(const std::string& name, std::optional<bool> header) {
        KvCFile file = Make<KvCFile>(KvVorl::cFile, name);
        if (header)
            file.SetIsHeader(*header);
        return file;
    }
};

} // namespace

TEST_F(SettingsCheck, EmptySettingsPass) { EXPECT_EQ(Check(), (Verdict{true, {}, {}})); }

TEST_F(SettingsCheck, TheDefaultFormatsAreOfTheirKind) {
    struct Case {
        const char* stringFormat;
        const char* numberFormat;
        Verdict expected;
    };
    // Both formats are written in every case, so nothing remains from the case before. Width and
    // precision do not matter to the kind: "%10s" is still a string format. The last case gives
    // three messages but only two names, so the two lists need not have the same length.
    const Case cases[] = {
        {"%s", "%.15g", {true, {}, {}}},
        {"%10s", "%d", {true, {}, {}}},
        {"%d", "%f", {false, {Msg::NotStringFormat}, {"stringFormat"}}},
        {"%s", "%s", {false, {Msg::NotNumberFormat}, {"numberFormat"}}},
        {"%d", "%s", {false, {Msg::NotStringFormat, Msg::NotNumberFormat}, {"stringFormat", "numberFormat"}}},
        // A format that does not parse is reported by the format check, then as not of its kind.
        {"s",
         "%.15g",
         {false,
          {Msg::FormatWithoutPercent, Msg::UnsupportedFormatConversion, Msg::NotStringFormat},
          {"stringFormat", "stringFormat"}}},
    };
    for (const Case& c : cases) {
        settings.SetStringFormat(c.stringFormat);
        settings.SetNumberFormat(c.numberFormat);
        Verdict v = Check();
        EXPECT_EQ(v, c.expected) << c.stringFormat << " / " << c.numberFormat << "\n" << recorder.All();
    }
    // The number format is still the valid "%.15g" of the last case, so the string format alone
    // can cause a message and exactly one is expected.
    settings.SetStringFormat("%d");
    Check();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find(settings.GetRepName() + " format string %d is not a string format"),
              std::string::npos)
        << recorder.messages[0].text;
}

TEST_F(SettingsCheck, TheDeclarationFileIsAHeaderAndTheDefinitionFilesAreNone) {
    struct Case {
        const char* what;
        std::optional<bool> decl, def, staticDef;
        Verdict expected;
    };
    const Case cases[] = {
        {"as they should be", true, false, false, {true, {}, {}}},
        {"definition files that do not say", true, std::nullopt, std::nullopt, {true, {}, {}}},
        {"a declaration file that does not say",
         std::nullopt,
         false,
         false,
         {false, {Msg::DeclFileNotHeader}, {"declFile"}}},
        {"all wrong",
         false,
         true,
         true,
         {false,
          {Msg::DeclFileNotHeader, Msg::DefFileIsHeader, Msg::DefFileIsHeader},
          {"declFile", "defFile", "staticDefFile"}}},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The running number gives each case files of its own, such as d0, f0 and s0. With reused
        // names, a header switch stored by one case would still be set when a later case wants it
        // absent.
        const std::string n = std::to_string(i++);
        settings.SetDeclFile(File("d" + n, c.decl));
        settings.SetDefFile(File("f" + n, c.def));
        settings.SetStaticDefFile(File("s" + n, c.staticDef));
        EXPECT_EQ(Check(), c.expected) << c.what << "\n" << recorder.All();
    }
    settings.SetDeclFile(File("plain", false));
    // Empty handles remove both definition files of the last case, which were headers. Only the
    // declaration file can now be reported, and the single message is certain to be about it.
    settings.SetDefFile(KvCFile());
    settings.SetStaticDefFile(KvCFile());
    Check();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find("declaration file source file plain must be a header file"),
              std::string::npos)
        << recorder.messages[0].text;
}

namespace {

// How a row shows the value it read, so that a table can compare values of every type.
std::string Shown(const std::string& text) { return text; }
// Six decimals show the values used in the table, 0.5 and 1.0, without loss.
std::string Shown(double value) { return std::to_string(value); }
std::string Shown(std::int32_t value) { return std::to_string(value); }
std::string Shown(bool on) { return on ? "true" : "false"; }
// Only the instance name is shown, so entities of different kinds with equal names look alike. A
// mix-up of settings has to be caught in another way, which the first read of each row does.
std::string Shown(const KvRoot& entity) { return entity.IsValid() ? entity.InstanceName().Str() : "-"; }

// One setting: writes the n-th distinct value, and reads it back semantically ("" when it finds none).
struct SettingRow {
    const char* name;
    std::function<void(KvProjectSettings&, int)> write;
    std::function<std::string(const KvProjectSettings&, KvIMode*)> read;
    std::function<std::string(int)> expected;
};

template <class Value> using SemGetter = bool (KvProjectSettings::*)(Value&, KvIMode*) const;

// The value type is given by the caller, which lets plain lambdas convert to the function
// parameter. The setter's parameter type is deduced separately, because a setter may take its
// value in another form, for instance by reference.
template <class Value, class Param>
SettingRow Row(const char* name, void (KvProjectSettings::*set)(Param), SemGetter<Value> get,
               std::function<Value(int)> make) {
    // The lambdas capture by copy, since they are called long after the parameters of this
    // function are gone.
    return {name, [=](KvProjectSettings& s, int n) { (s.*set)(make(n)); },
            [=](const KvProjectSettings& s, KvIMode* mode) {
                // A new value for each read keeps an earlier result from showing through. An empty
                // text means that nothing was found, so no row may use an empty string as its
                // value.
                Value value{};
                return (s.*get)(value, mode) ? Shown(value) : std::string();
            },
            [=](int n) { return Shown(make(n)); }};
}

} // namespace

// Every semantic getter of the settings reads the attribute its setter writes, the template's where the settings
// hold none, and says so.
TEST_F(Settings, EachSemanticGetterReadsItsOwnSettingThroughTheTemplate) {
    KvProjectSettings templ = Make<KvProjectSettings>(KvVorl::projectSettings, "template");
    settings.SetTemplate(templ);
    auto text = [](const char* prefix) {
        return std::function<std::string(int)>([prefix](int n) { return prefix + std::to_string(n); });
    };
    auto real = [](int n) { return 0.5 * n; };
    auto integer = [](int n) { return std::int32_t(10 + n); };
    // The template gets true and the settings get false. An own false must hide the template's
    // true, and it is shown as "false", which differs from the empty text of a missing value.
    auto on = [](int n) { return n == 1; };
    // Looks for the file before making it, because the function runs once for writing and again
    // for the expected text, and several rows share the names f1.h and f2.h.
    auto file = [this](int n) {
        const std::string name = "f" + std::to_string(n) + ".h";
        JbEntityPtr e = manager.GetJbManager().Entity({KvVorl::cFile, S(name.c_str())});
        return e ? KvCFile(e) : Make<KvCFile>(KvVorl::cFile, name);
    };
    // The n-th entity of kind T, made on first use.
    auto entity = [this]<class T>(JbSymbol kind) {
        // The wrapper carries the exact return type that a row expects. As the type appears only
        // there and not among the parameters, it cannot be deduced, so the rows name it through an
        // explicit operator call.
        return std::function<T(int)>([this, kind](int n) {
            const std::string name = "e" + std::to_string(n);
            JbEntityPtr e = manager.GetJbManager().Entity({kind, S(name.c_str())});
            return e ? T(e) : Make<T>(kind, name);
        });
    };
    // Both calculations must already exist in the project, because they are only looked up here.
    // Two different names are needed to tell the template's value from the own one.
    auto calculation = [this](int n) {
        return KvRoot(manager.GetJbManager().Entity({KvVorl::opCalculation, S(n == 1 ? "table" : "index")}));
    };
    using Ps = KvProjectSettings;
    // A setting that changes how others are read does not fit in here. The tuning session, for
    // example, would add readOnly to the mode of the rows after it, because the template and the
    // settings are kept for the whole loop.
    const SettingRow rows[] = {
        Row<KvConversion>("conversion", &Ps::SetConversion, &Ps::GetSemConversion,
                          entity.operator()<KvConversion>(KvVorl::conversion)),
        Row<KvNumFormat>("numFormat", &Ps::SetNumFormat, &Ps::GetSemNumFormat,
                         entity.operator()<KvNumFormat>(KvVorl::numFormat)),
        Row<KvPhysUnit>("physUnit", &Ps::SetPhysUnit, &Ps::GetSemPhysUnit,
                        entity.operator()<KvPhysUnit>(KvVorl::physUnit)),
        Row<KvCFile>("declFile", &Ps::SetDeclFile, &Ps::GetSemDeclFile, file),
        Row<KvCFile>("defFile", &Ps::SetDefFile, &Ps::GetSemDefFile, file),
        Row<KvCFile>("staticDefFile", &Ps::SetStaticDefFile, &Ps::GetSemStaticDefFile, file),
        Row<KvSubsystem>("subsystem", &Ps::SetSubsystem, &Ps::GetSemSubsystem,
                         entity.operator()<KvSubsystem>(KvVorl::subsystem)),
        Row<KvCalComponent>("calComponent", &Ps::SetCalComponent, &Ps::GetSemCalComponent,
                            entity.operator()<KvCalComponent>(KvVorl::calComponent)),
        Row<KvCalFunction>("calFunction", &Ps::SetCalFunction, &Ps::GetSemCalFunction,
                           entity.operator()<KvCalFunction>(KvVorl::calFunction)),
        Row<KvBase>("dataType", &Ps::SetDataType, &Ps::GetSemDataType, entity.operator()<KvBase>(KvVorl::cBase)),
        Row<KvOnlineUpdate>("onlineUpdate", &Ps::SetOnlineUpdate, &Ps::GetSemOnlineUpdate,
                            entity.operator()<KvOnlineUpdate>(KvVorl::onlineUpdate)),
        Row<double>("increment", &Ps::SetIncrement, &Ps::GetSemIncrement, real),
        Row<double>("incrementFactor", &Ps::SetIncrementFactor, &Ps::GetSemIncrementFactor, real),
        Row<std::int32_t>("maxDiff", &Ps::SetMaxDiff, &Ps::GetSemMaxDiff, integer),
        Row<bool>("isVirtual", &Ps::SetIsVirtual, &Ps::GetSemIsVirtual, on),
        Row<KvRoot>("opCalculation", &Ps::SetOpCalculation, &Ps::GetSemOpCalculation, calculation),
        Row<KvMappingSchemeOnline>("mappingSchemeOnline", &Ps::SetMappingSchemeOnline, &Ps::GetSemMappingSchemeOnline,
                                   entity.operator()<KvMappingSchemeOnline>(KvVorl::mappingSchemeOnline)),
        Row<KvMappingSchemeParameter>("mappingSchemeParameter", &Ps::SetMappingSchemeParameter,
                                      &Ps::GetSemMappingSchemeParameter,
                                      entity.operator()<KvMappingSchemeParameter>(KvVorl::mappingSchemeParameter)),
        Row<KvMappingSchemeAxis>("mappingSchemeAxis", &Ps::SetMappingSchemeAxis, &Ps::GetSemMappingSchemeAxis,
                                 entity.operator()<KvMappingSchemeAxis>(KvVorl::mappingSchemeAxis)),
        Row<KvMappingSchemeMap>("mappingSchemeMap", &Ps::SetMappingSchemeMap, &Ps::GetSemMappingSchemeMap,
                                entity.operator()<KvMappingSchemeMap>(KvVorl::mappingSchemeMap)),
        Row<bool>("useDefaultResponsible", &Ps::SetUseDefaultResponsible, &Ps::GetSemUseDefaultResponsible, on),
        Row<std::string>("tfaFileHeader", &Ps::SetTfaFileHeader, &Ps::GetSemTfaFileHeader, text("header ")),
        Row<std::int32_t>("userTypeLevel", &Ps::SetUserTypeLevel, &Ps::GetSemUserTypeLevel, integer),
        Row<std::string>("staticString", &Ps::SetStaticString, &Ps::GetSemStaticString, text("static")),
        Row<std::string>("externString", &Ps::SetExternString, &Ps::GetSemExternString, text("extern")),
        Row<std::string>("hugeString", &Ps::SetHugeString, &Ps::GetSemHugeString, text("huge")),
        Row<std::string>("farString", &Ps::SetFarString, &Ps::GetSemFarString, text("far")),
        Row<std::string>("nearString", &Ps::SetNearString, &Ps::GetSemNearString, text("near")),
        Row<std::string>("mapTag", &Ps::SetMapTag, &Ps::GetSemMapTag, text("MAP")),
        Row<std::string>("axisTag", &Ps::SetAxisTag, &Ps::GetSemAxisTag, text("AXIS")),
        Row<std::string>("parameterTag", &Ps::SetParameterTag, &Ps::GetSemParameterTag, text("PAR")),
        Row<std::string>("onlineTag", &Ps::SetOnlineTag, &Ps::GetSemOnlineTag, text("ONL")),
        Row<KvCFile>("scaledMacroFile", &Ps::SetScaledMacroFile, &Ps::GetSemScaledMacroFile, file),
        Row<KvCFile>("bitlibMacroFile", &Ps::SetBitlibMacroFile, &Ps::GetSemBitlibMacroFile, file),
        Row<KvCFile>("tablesMacroFile", &Ps::SetTablesMacroFile, &Ps::GetSemTablesMacroFile, file),
        Row<std::int32_t>("segmentSize", &Ps::SetSegmentSize, &Ps::GetSemSegmentSize, integer),
        Row<std::string>("pragmaDefaultString", &Ps::SetPragmaDefaultString, &Ps::GetSemPragmaDefaultString,
                         text("default")),
        Row<std::string>("pragmaNearString", &Ps::SetPragmaNearString, &Ps::GetSemPragmaNearString, text("pnear")),
        Row<std::string>("pragmaFarString", &Ps::SetPragmaFarString, &Ps::GetSemPragmaFarString, text("pfar")),
        Row<std::string>("pragmaHugeString", &Ps::SetPragmaHugeString, &Ps::GetSemPragmaHugeString, text("phuge")),
        Row<std::string>("pragmaRAMString", &Ps::SetPragmaRAMString, &Ps::GetSemPragmaRAMString, text("pram")),
        Row<std::string>("prefix4ArtificialObjects", &Ps::SetPrefix4ArtificialObjects,
                         &Ps::GetSemPrefix4ArtificialObjects, text("ART_")),
    };
    for (const SettingRow& row : rows) {
        KvIMode mode;
        // All earlier rows have already stored values in both entities. A getter that read one of
        // those attributes by mistake would return text here, before its own setting has been
        // written.
        EXPECT_EQ(row.read(settings, &mode), "") << row.name << ": set nowhere, or read from another setting";
        row.write(templ, 1);
        mode.Reset();
        EXPECT_EQ(row.read(settings, &mode), row.expected(1)) << row.name;
        EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate) << row.name;
        // The template keeps its first value while the settings get the second, so this read
        // proves which of the two wins. The mode must then lose its template bit.
        row.write(settings, 2);
        mode.Reset();
        EXPECT_EQ(row.read(settings, &mode), row.expected(2)) << row.name << ": the own value hides the template's";
        EXPECT_EQ(mode.Word(), KvIMode::valid) << row.name;
    }
}
