/*
 * Checks how parameters, measurements, corrections and groups answer for their values, both those
 * an entity holds itself and those it gets from a type, template, definition or enclosing entity.
 * The fixture makes one parameter and one measurement and attaches a typedef to each; many tests
 * write to the typedef and then read through the entity. The plain getters are held against the
 * GetSem forms, which search further and describe the result in a KvIMode word. Group tests look
 * at membership from both ends, the group's member list and the member's own query. Tests that
 * compare recorded messages rely on the calls before them having reported nothing.
 */
#include "kvbase/fixture.h"
#include "vorl/cal.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

#include <limits>

using namespace vorltest;

namespace {

class InstrTest : public TypesTest {
protected:
    /// A parameter and a measurement, each with a type of its own kind to inherit from.
    KvParameter parameter;
    KvOnline online;
    // The entities hold a link to these typedefs and not a copy of their values, so a test may
    // write to a typedef at any time after SetUp and see the change at the next read.
    KvBase type, onlineType;

    void SetUp() override {
        TypesTest::SetUp();
        parameter = Make<KvParameter>(KvVorl::parameter, "p");
        online = Make<KvOnline>(KvVorl::online, "m");
        type = Top(KvVorl::parameter, "T");
        onlineType = Top(KvVorl::online, "U");
        type.SetTypedef(true);
        onlineType.SetTypedef(true);
        parameter.SetType(type);
        online.SetType(onlineType);
    }
    // Hands out a handle by value, yet a setter called on the returned temporary still changes the
    // project, which is why the conversion test can write through `Settings()` without keeping the
    // result. A failed lookup is recorded as a test failure but does not stop the test.
    KvProjectSettings Settings() {
        KvProjectSettings settings;
        EXPECT_TRUE(parameter.GetProjectSettings(settings));
        return settings;
    }
    /// The entity that the path at `pos` of the group's member list names.
    static std::string MemberAt(const KvRoot& group, std::uint32_t pos) {
        // A position that leads to no entity gives an empty string, so a comparison with an
        // expected name simply fails and prints both texts.
        KvBase member;
        return group.GetPathEntity(KvVorl::memberList, member, pos) ? member.InstanceName().Str() : "";
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Plain values

TEST_F(InstrTest, TheBitMaskIsAnUnsigned32BitNumberWithAllBitsByDefault) {
    // The form without an argument cannot report that the value is missing, so it answers the
    // default with all bits set. The form with an output argument returns false instead and does
    // not write the default into it.
    EXPECT_EQ(parameter.GetBitMask(), 0xFFFFFFFFu);
    std::uint32_t mask = 7;
    EXPECT_FALSE(parameter.GetBitMask(mask));
    EXPECT_EQ(mask, 7u) << "left alone without a value";
    EXPECT_FALSE(parameter.HasAttribute(KvVorl::bitMask)) << "reading created nothing";

    // The top bit is set on purpose for the range: as a signed 32-bit number this mask would be
    // negative, and it must still come back as the same unsigned value.
    parameter.SetBitMask(0x80000001u);
    EXPECT_TRUE(parameter.GetBitMask(mask));
    EXPECT_EQ(mask, 0x80000001u);
    EXPECT_EQ(parameter.GetBitMask(), 0x80000001u);
}

TEST_F(InstrTest, IntegerFormsOfRealsRoundHalvesUpward) {
    struct Case {
        double stored;
        std::int32_t read;
    };
    // Halves go toward positive infinity, so 2.5 gives 3 but -2.5 gives -2, while -2.7 still goes
    // to the nearer -3. 0.49999999999999994 is the largest double below one half; adding 0.5 to it
    // in double arithmetic already yields 1.0, so a plain floor(x + 0.5) would answer 1 and not 0.
    // Values outside the 32-bit range, such as 1e12, are clamped to the nearest limit.
    for (auto [stored, read] : std::vector<Case>{{2.5, 3},
                                                 {-2.5, -2},
                                                 {-3.0, -3},
                                                 {-2.7, -3},
                                                 {2.4, 2},
                                                 {0.49999999999999994, 0},
                                                 {1e12, std::numeric_limits<std::int32_t>::max()},
                                                 {-1e12, std::numeric_limits<std::int32_t>::min()}}) {
        online.SetResolution(stored);
        parameter.SetIncrement(stored);
        // The factor is stored on the type alone. The semantic getter below finds it there, and
        // the plain getter after the loop depends on the parameter having none of its own.
        type.SetReal(KvVorl::incrementFactor, stored);
        std::int32_t resolution = 0, increment = 0, factor = 0;
        EXPECT_TRUE(online.GetResolution(resolution));
        EXPECT_TRUE(parameter.GetIncrement(increment));
        EXPECT_TRUE(parameter.GetSemIncrementFactor(factor)) << "inherited";
        EXPECT_EQ(resolution, read) << stored;
        EXPECT_EQ(increment, read) << stored;
        EXPECT_EQ(factor, read) << stored;
    }
    std::int32_t untouched = 11;
    // The type still holds the factor from the last round of the loop, but the plain getter does
    // not look there, so it fails and leaves 11 in place.
    EXPECT_FALSE(parameter.GetIncrementFactor(untouched));
    EXPECT_EQ(untouched, 11);

    // The explicit 32-bit type selects the integer overload of the setter; reading back through
    // the double overload then shows how the number was stored.
    parameter.SetIncrement(std::int32_t{-4});
    double stored = 0;
    EXPECT_TRUE(parameter.GetIncrement(stored));
    EXPECT_EQ(stored, -4.0) << "the integer setter stores a real";
}

TEST_F(InstrTest, RastersAndUpdates) {
    KvRaster fast = Make<KvRaster>(KvVorl::raster, "fast");
    KvRaster slow = Make<KvRaster>(KvVorl::raster, "slow");
    fast.SetRasterId(3);
    fast.SetRate(10);
    fast.SetScalingUnit(2);
    fast.SetDaqDisplayIdentifier("10 ms");
    fast.SetDaqCanIdVariable(true);
    std::int32_t rate = 0, unit = 0;
    std::string text;
    bool variable = false, reduction = false;
    // The chain stops at the first getter that fails, which would leave the later outputs at their
    // initial values, so the comparisons below also show where it stopped.
    EXPECT_TRUE(fast.GetRate(rate) && fast.GetScalingUnit(unit) && fast.GetDaqDisplayIdentifier(text) &&
                fast.GetDaqCanIdVariable(variable));
    EXPECT_EQ(rate, 10);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(text, "10 ms");
    EXPECT_TRUE(variable);
    EXPECT_FALSE(fast.GetDaqReductionAllowed(reduction));

    KvOnlineUpdate update = Make<KvOnlineUpdate>(KvVorl::onlineUpdate, "u");
    update.SetRaster(fast, 0);
    // Position 1 is one past the end at this moment, and writing there extends the list to two
    // rasters.
    update.SetRaster(slow, 1);
    ASSERT_EQ(update.GetRasterSize(), 2u);
    std::int32_t id = 0;
    // Two kinds of absence are kept apart here: a raster without an id gives false, whereas a
    // position without a raster throws.
    EXPECT_TRUE(update.GetRasterId(id, 0));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(update.GetRasterId(id, 1)) << "the second raster has no id";
    EXPECT_THROW_PTR(update.GetRasterId(id, 2), JbNullPointerException);

    // Removal closes the gap: `slow` moves from position 1 to position 0 and the size drops from 2
    // to 1.
    update.SetRaster(KvRaster(), 0);
    KvRaster first;
    ASSERT_TRUE(update.GetRaster(first, 0));
    EXPECT_EQ(first, slow) << "an empty handle removed the first raster";
    EXPECT_EQ(update.GetRasterSize(), 1u);

    KvRoot notARaster = Make<KvRoot>(KvVorl::calFunction, "f");
    // Writing through the raw attribute gets an entity of another kind into the list, at position
    // 0 and so ahead of `slow`. The typed read then meets a function where it needs a raster and
    // throws, which is a different answer from the false given for a missing id.
    update.GetEntityPtr()->Attribute(KvVorl::raster)->AddEntity(0, notARaster.GetEntityPtr().get());
    EXPECT_THROW_PTR(update.GetRasterId(id, 0), JbSchemaException);

    online.SetUpdate(update);
    KvOnlineUpdate found;
    ASSERT_TRUE(online.GetUpdate(found));
    EXPECT_EQ(found, update);
    // Cleared so that the comparison below cannot succeed with the handle left over from the
    // previous read.
    found = KvOnlineUpdate();
    KvIMode mode;
    KvOnline other = Make<KvOnline>(KvVorl::online, "n");
    // The update is reached through the instance link here and not through a type, and the mode
    // word is the same as for a value inherited from a type.
    other.SetInstanceOf(online);
    EXPECT_TRUE(other.GetSemUpdate(found, &mode));
    EXPECT_EQ(found, update);
    EXPECT_EQ(mode.Word(), V | I);
}

TEST_F(InstrTest, ACorrectionNamesItsParametersAndMeasurementByPath) {
    KvCorrection correction = Make<KvCorrection>(KvVorl::correction, "c");
    KvParameter value = Make<KvParameter>(KvVorl::parameter, "v");
    correction.SetData(parameter);
    correction.SetOnline(online);
    // The path entity is created together with the value, and the returned handle is where steps
    // into the instance would be added. Since none are added, the value stands for the whole of
    // `value`.
    KvMemberPath steps = correction.SetValueAndGetMemberPath(value);
    EXPECT_TRUE(steps.IsValid());
    EXPECT_EQ(steps.Size(), 0u) << "a new path names the whole instance";

    KvBase data, named, measured;
    EXPECT_TRUE(correction.GetData(data) && correction.GetValue(named) && correction.GetOnline(measured));
    EXPECT_EQ(data, parameter);
    EXPECT_EQ(named, value);
    EXPECT_EQ(measured, online);

    correction.SetData(KvParameter());
    EXPECT_FALSE(correction.GetData(data)) << "an empty handle removes the path";
    // Starts with the valid bit already set, so the failing read below has to clear it actively;
    // the read-only bit is there to show that nothing else is wiped.
    KvIMode mode(KvIMode::valid | KvIMode::readOnly);
    EXPECT_FALSE(correction.GetSemData(data, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_TRUE(mode.IsReadOnly()) << "the caller's other bits stay";
    // Removing the data path left the measurement path alone. The same mode object is used again,
    // so a successful read must set the valid bit that the failure cleared.
    EXPECT_TRUE(correction.GetSemOnline(measured, &mode));
    EXPECT_TRUE(mode.IsValid());
    KvIMode valueMode;
    ASSERT_TRUE(correction.GetSemValue(named, &valueMode));
    EXPECT_EQ(named, value);
    EXPECT_EQ(valueMode.Word(), V);
    KvCorrection inheriting = Make<KvCorrection>(KvVorl::correction, "d");
    // A value found through a template is marked with the template bit and not with the one used
    // for types and instances, so a caller can tell the two origins apart.
    inheriting.SetTemplate(correction);
    named = KvBase();
    ASSERT_TRUE(inheriting.GetSemValue(named, &valueMode));
    EXPECT_EQ(named, value);
    EXPECT_EQ(valueMode.Word(), V | KvIMode::inTemplate);
}

// ---------------------------------------------------------------------------------------------------------------
// Semantic values

TEST_F(InstrTest, ValuesComeFromTheEntityElseFromItsType) {
    type.SetBoolean(KvVorl::untunable, true);
    type.SetBoolean(KvVorl::adaptive, true);
    onlineType.SetBoolean(KvVorl::invisible, true);
    type.SetReal(KvVorl::lowerLimit, -5);
    type.SetInteger(KvVorl::maxDelta, 20);
    onlineType.SetReal(KvVorl::precision, 0.5);
    // The upper limit is the one value here that the parameter holds itself; the other values are
    // on the typedefs.
    parameter.SetReal(KvVorl::upperLimit, 7);

    bool untunable = false, adaptive = false, invisible = false;
    double lower = 0, upper = 0, precision = 0;
    std::int32_t delta = 0;
    KvIMode a, b, c, d, e, f;
    EXPECT_TRUE(parameter.GetSemUntunable(untunable, &a) && untunable);
    EXPECT_TRUE(parameter.GetSemAdaptive(adaptive, &b) && adaptive);
    EXPECT_TRUE(online.GetSemInvisible(invisible, &c) && invisible);
    EXPECT_TRUE(parameter.GetSemLowerLimit(lower, &d));
    EXPECT_TRUE(parameter.GetSemUpperLimit(upper, &e));
    EXPECT_TRUE(parameter.GetSemMaxDelta(delta, &f));
    EXPECT_TRUE(online.GetSemPrecision(precision));
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 7);
    EXPECT_EQ(delta, 20);
    EXPECT_EQ(precision, 0.5);
    // `e` is left out because it belongs to the upper limit, which is the parameter's own. The
    // precision was read without a mode, as that argument is optional.
    for (const KvIMode& inherited : {a, b, c, d, f})
        EXPECT_EQ(inherited.Word(), V | I);
    EXPECT_EQ(e.Word(), V) << "the own value";

    std::int32_t resolution = 0;
    EXPECT_FALSE(online.GetSemResolution(resolution));
    // The first read failed because neither the measurement nor its type held a resolution. Once
    // the type has 2.5, the integer overload searches the type and rounds the half upward to 3.
    onlineType.SetReal(KvVorl::resolution, 2.5);
    EXPECT_TRUE(online.GetSemResolution(resolution));
    EXPECT_EQ(resolution, 3);
}

TEST_F(InstrTest, RealFormsAndEnumeratorsAreInheritedFromTheType) {
    // The double outputs select the real overloads of the getters, which hand back the stored
    // number unrounded.
    double resolution = 0, increment = 0;
    JbSymbol kind;
    KvIMode a, b, c;
    // The misses use the same mode objects as the reads that succeed later, so any stray bit a
    // miss left behind would break the exact comparison of the words.
    EXPECT_FALSE(online.GetSemResolution(resolution, &a));
    EXPECT_FALSE(parameter.GetSemIncrement(increment, &b));
    EXPECT_FALSE(online.GetSemDisplayKind(kind, &c));
    onlineType.SetReal(KvVorl::resolution, 2.5);
    type.SetReal(KvVorl::increment, 0.125);
    // The typedef is kept in a general handle, so a measurement handle is laid over the same
    // entity to reach this setter. The write goes to the type, not to `online`.
    KvOnline(onlineType.GetEntityPtr(), true).SetDisplayKind(S("analog"));
    EXPECT_TRUE(online.GetSemResolution(resolution, &a));
    EXPECT_TRUE(parameter.GetSemIncrement(increment, &b));
    EXPECT_TRUE(online.GetSemDisplayKind(kind, &c));
    EXPECT_EQ(resolution, 2.5) << "the real form does not round";
    EXPECT_EQ(increment, 0.125);
    EXPECT_EQ(kind, S("analog"));
    for (const KvIMode& inherited : {a, b, c})
        EXPECT_EQ(inherited.Word(), V | I);

    // Replacing the type's value needs no new link: the next read through the parameter sees 2.5
    // and, in the integer form, gives 3.
    type.SetReal(KvVorl::increment, 2.5);
    std::int32_t rounded = 0;
    EXPECT_TRUE(parameter.GetSemIncrement(rounded, &b));
    EXPECT_EQ(rounded, 3) << "the integer form rounds the inherited real";
    EXPECT_EQ(b.Word(), V | I);

    // An own value hides the one of the type. The mode `c` still holds the inherited bit from the
    // read before, and the new read must clear it.
    online.SetDisplayKind(S("digital"));
    EXPECT_TRUE(online.GetSemDisplayKind(kind, &c));
    EXPECT_EQ(kind, S("digital"));
    EXPECT_EQ(c.Word(), V);
}

TEST_F(InstrTest, AnInheritedBitMaskIsReadOnly) {
    // -1 has all 32 bits set when stored as a signed integer, so the unsigned read gives
    // 0xFFFFFFFF.
    type.SetInteger(KvVorl::bitMask, -1);
    std::uint32_t mask = 0;
    KvIMode mode;
    EXPECT_TRUE(parameter.GetSemBitMask(mask, &mode));
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    // Unlike inherited limits or the inherited resolution, an inherited mask also carries the
    // read-only bit. Setting an own mask lifts it, as the next read shows by leaving V alone in
    // the word.
    EXPECT_EQ(mode.Word(), V | I | R);
    parameter.SetBitMask(0xF0u);
    EXPECT_TRUE(parameter.GetSemBitMask(mask, &mode));
    EXPECT_EQ(mask, 0xF0u);
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(InstrTest, AnInheritedConversionIsTheTypesUnlessTheProjectOrTheDefinitionFreesIt) {
    KvConversion conversion = Make<KvConversion>(KvVorl::conversion, "c");
    KvPhysUnit unit = Make<KvPhysUnit>(KvVorl::physUnit, "rpm");
    KvNumFormat format = Make<KvNumFormat>(KvVorl::numFormat, "%6.2f");
    type.SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
    type.SetEntity(KvVorl::physUnit, unit.GetEntityPtr());
    type.SetEntity(KvVorl::numFormat, format.GetEntityPtr());

    // Reads all three values and returns their mode words in the order conversion, unit, format.
    // The values themselves must be the same in every state tested; only the permission to change
    // them differs.
    auto words = [&] {
        KvConversion c;
        KvPhysUnit u;
        KvNumFormat f;
        KvIMode mc, mu, mf;
        EXPECT_TRUE(parameter.GetSemConversion(c, &mc) && parameter.GetSemPhysUnit(u, &mu) &&
                    parameter.GetSemNumFormat(f, &mf));
        EXPECT_EQ(c, conversion);
        EXPECT_EQ(u, unit);
        EXPECT_EQ(f, format);
        return std::vector<std::int32_t>{mc.Word(), mu.Word(), mf.Word()};
    };
    EXPECT_EQ(words(), (std::vector<std::int32_t>{V | I | R, V | I | R, V | I | R}));

    // The two switches are set to opposite values, so a switch that governed more than its own
    // attribute would be noticed: only the first word loses its read-only bit.
    Settings().SetConversionDefaults(true);
    Settings().SetNumFormatDefaults(false);
    EXPECT_EQ(words(), (std::vector<std::int32_t>{V | I, V | I | R, V | I | R})) << "one switch for each";
    // Switched back, so that the freedom observed further down can come only from the definition.
    Settings().SetConversionDefaults(false);

    // A definition that lists the parameter as a calibration member lets it hold its own.
    KvBase definition = CBase("D");
    // The nested entity has the same kind and the same name, "p", as the parameter that is about
    // to become an instance of the definition.
    KvBase member = Nested(definition, KvVorl::parameter, "p");
    KvBaseMembers(definition.GetEntityPtr()->Attribute(KvVorl::calMembers)).AddBase(member);
    parameter.SetInstanceOf(definition);
    // All three read-only bits are gone at once although the project switches are off. The
    // inherited bit remains, because the values still come from the type.
    EXPECT_EQ(words(), (std::vector<std::int32_t>{V | I, V | I, V | I}));

    parameter.SetConversion(conversion);
    KvConversion own;
    KvIMode mode;
    // A null mode pointer is accepted, and the read reports the missing conversion through its
    // return value alone.
    EXPECT_FALSE(online.GetSemConversion(own, nullptr)) << "the measurement's type holds none";
    EXPECT_TRUE(parameter.GetSemConversion(own, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(InstrTest, TheElementTypeIsReadOnlyWhereItIsNotTheEntitysToChoose) {
    KvBase number = Builtin("unsigned char");
    struct Case {
        const char* what;
        bool ownElemType, hasType, inheritsElemType;
        std::int32_t word;
    };
    // The read-only bit follows from the type link and not from finding a value: with a type that
    // has no element type the read fails, yet the word is R without the valid bit. An own element
    // type wins and stays writable even beside a type, and with neither the word is 0.
    for (auto [what, ownElemType, hasType, inheritsElemType, word] :
         std::vector<Case>{{"own", true, false, false, V},
                           {"own beside a type", true, true, false, V},
                           {"inherited", false, true, true, V | I | R},
                           {"none, with a type", false, true, false, R},
                           {"none at all", false, false, false, 0}}) {
        // The row's text is also the entity's name, which keeps the parameters and types of the
        // different rows apart.
        KvParameter p = Make<KvParameter>(KvVorl::parameter, what);
        KvBase t = Top(KvVorl::parameter, std::string("type of ") + what);
        t.SetTypedef(true);
        if (ownElemType)
            p.SetElemType(number);
        if (hasType)
            p.SetType(t);
        // Written after the type was attached to the parameter, which works because the type is
        // searched when the value is read.
        if (inheritsElemType)
            t.SetEntity(KvVorl::elemType, number.GetEntityPtr());
        KvBase found;
        KvIMode mode;
        EXPECT_EQ(p.GetSemElemType(found, &mode), ownElemType || inheritsElemType) << what;
        EXPECT_EQ(mode.Word(), word) << what;
    }

    // A member takes its element type from its definition, unless that lists it as a calibration member.
    KvBase definition = CBase("D");
    KvParameter member = Make<KvParameter>(KvVorl::parameter, "member");
    member.SetInstanceOf(definition);
    member.SetElemType(number);
    KvIMode mode;
    KvBase found;
    EXPECT_TRUE(member.GetSemElemType(found, &mode));
    // The inherited bit is absent because the member does hold the value; the read-only bit says
    // that the definition decides over it.
    EXPECT_EQ(mode.Word(), V | R);
    KvBaseMembers(definition.GetEntityPtr()->Attribute(KvVorl::calMembers))
        .AddBase(Nested(definition, KvVorl::parameter, "member"));
    // Listing the member in the definition changes nothing on the member itself, yet the same read
    // now clears the read-only bit in the reused mode.
    EXPECT_TRUE(member.GetSemElemType(found, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(InstrTest, ChangingTheElementTypeEmptiesWhatTheNewOneSupplies) {
    KvBase t = CBase("E");
    t.SetTypedef(true);
    t.SetByteSize(2);
    KvParameter p = Make<KvParameter>(KvVorl::parameter, "q");
    p.SetByteSize(4);
    // The parameter's own byte size of 4 disagrees with the 2 held by the new element type. The
    // call removes the own attribute and does not overwrite it with 2.
    EXPECT_TRUE(p.ChangeSemElemType(t));
    KvBase found;
    EXPECT_TRUE(p.GetElemType(found));
    EXPECT_EQ(found, t);
    EXPECT_FALSE(p.HasAttribute(KvVorl::byteSize));
    EXPECT_FALSE(p.HasAttribute(KvVorl::type)) << "the element type, not the type";
}

TEST_F(InstrTest, TheGenericProtocolIsTheMeasurementsOwn) {
    // Set on the type alone, where other values would be found, so the failing read below shows
    // that this one is not searched for there.
    onlineType.SetBoolean(KvVorl::genericProtocol, true);
    bool on = false;
    // Begins with two bits set: the miss must leave the read-only bit in place, and the later hit
    // must clear the indirect bit, since the value is then the measurement's own.
    KvIMode mode(KvIMode::readOnly | KvIMode::indirect);
    EXPECT_FALSE(online.GetSemGenericProtocol(on, &mode)) << "not inherited";
    EXPECT_TRUE(mode.IsReadOnly()) << "the caller's bits stay";
    online.SetGenericProtocol(true);
    EXPECT_TRUE(online.GetSemGenericProtocol(on, &mode));
    EXPECT_TRUE(on && mode.IsValid());
    EXPECT_FALSE(mode.IsIndirect()) << "an own value";
}

TEST_F(InstrTest, EditorListsAreTheOwnElseThoseOfTheEnclosingEntity) {
    KvEditorList list = Make<KvEditorList>(KvVorl::editorList, "L");
    KvEditorList second = Make<KvEditorList>(KvVorl::editorList, "L2");
    KvParameter inner(Nested(parameter, KvVorl::parameter, "inner").GetEntityPtr());
    KvEditorListArray lists;
    // Through a const reference the call picks the reading overload, which answers an invalid
    // handle when there is no list. The overload for a non-const entity creates the attribute, so
    // the checks for absence have to go through `reader`.
    const KvParameter& reader = inner;
    EXPECT_FALSE(reader.GetEditorList().IsValid());
    EXPECT_FALSE(reader.HasEditorList()) << "reading created nothing";
    EXPECT_FALSE(inner.GetSemEditorList(lists));

    // Called on a non-const parameter, this creates the list first and then adds to it, so the
    // enclosing entity now has one entry.
    parameter.GetEditorList().Add(list);
    KvIMode mode;
    ASSERT_TRUE(inner.GetSemEditorList(lists, &mode));
    EXPECT_EQ(lists.Get(0), list);
    EXPECT_EQ(mode.Word(), V | I);

    // The call alone gives `inner` an empty list attribute of its own. From here on having the
    // attribute and having an entry are different things, and the search goes by entries.
    KvEditorListArray own = inner.GetEditorList();
    EXPECT_TRUE(inner.HasEditorList());
    EXPECT_FALSE(inner.GetEditorList(lists)) << "an empty list holds no entry";
    ASSERT_TRUE(inner.GetSemEditorList(lists));
    EXPECT_EQ(lists.Get(0), list) << "an empty own list does not hide the enclosing one";
    // Add gives [second], Set at 0 replaces it to give [list], and Set at 5 lies past the end and
    // appends, giving [list, second] with size 2 and no gap.
    own.Add(second);
    own.Set(list, 0);
    own.Set(second, 5);
    ASSERT_TRUE(inner.GetSemEditorList(lists, &mode));
    EXPECT_EQ(lists.Size(), 2u);
    EXPECT_EQ(lists.Get(0), list);
    EXPECT_EQ(lists.Get(1), second);
    // Now that the own list has entries, the search ends there, and the inherited bit from the
    // earlier read is cleared.
    EXPECT_EQ(mode.Word(), V);
}

// The search of the enclosing entities is counted from the parent: a top-level entity has nothing to search and
// meets no bound, and a bound of 1 lets the parent be read.
TEST_F(InstrTest, TheEditorListSearchBeginsItsCountAtTheParent) {
    KvEditorList list = Make<KvEditorList>(KvVorl::editorList, "L");
    KvParameter inner(Nested(parameter, KvVorl::parameter, "inner").GetEntityPtr());
    KvEditorListArray lists;
    recorder.Clear();
    {
        // The bound has a block of its own so that it is gone before the bound of 1 is set up.
        // With 0 allowed steps the top-level parameter still gets a plain false and no message.
        TypeLevel bound(0);
        EXPECT_FALSE(parameter.GetSemEditorList(lists));
        EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    }
    parameter.GetEditorList().Add(list);
    // Going from `inner` to `parameter` is the one step this bound allows, and the list is found
    // there. Counting from `inner` itself would use the step up before the parent is read.
    TypeLevel bound(1);
    KvIMode mode;
    ASSERT_TRUE(inner.GetSemEditorList(lists, &mode)) << recorder.All();
    EXPECT_EQ(lists.Get(0), list);
    EXPECT_EQ(mode.Word(), V | I);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(InstrTest, TheFormatIsTheEntitysElseTheProjectsDefault) {
    std::string format;
    // With no format on the parameter or its type the call still succeeds, and the kind of format
    // asked for decides the text: "%f" for a real.
    EXPECT_TRUE(parameter.GetSemIFormat(format, true, KvNumFormat::FormatReal));
    EXPECT_EQ(format, "%f");
    EXPECT_TRUE(recorder.messages.empty()) << "no format is no error";

    type.SetEntity(KvVorl::numFormat, Make<KvNumFormat>(KvVorl::numFormat, "%8.3f").GetEntityPtr());
    EXPECT_TRUE(parameter.GetSemIFormat(format, true, KvNumFormat::FormatReal));
    EXPECT_EQ(format, "%8.3f");
    // The inherited "%8.3f" does not suit a string, so the default "%s" is used in its place and
    // the call still returns true. This substitution is reported, unlike the missing format above.
    EXPECT_TRUE(parameter.GetSemIFormat(format, true, KvNumFormat::FormatString));
    EXPECT_EQ(format, "%s");
    // Comparing the whole list of ids also shows that the two reads before this one reported
    // nothing.
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::FormatDefaultUsed});
    EXPECT_NE(recorder.messages[0].text.find("parameter p: "), std::string::npos) << recorder.All();
}

// ---------------------------------------------------------------------------------------------------------------
// Groups

TEST_F(InstrTest, AMeasurementIsInOneMuxGroupAtMost) {
    KvMuxGroup g1 = Make<KvMuxGroup>(KvVorl::muxGroup, "g1");
    KvMuxGroup g2 = Make<KvMuxGroup>(KvVorl::muxGroup, "g2");
    KvOnline a = Make<KvOnline>(KvVorl::online, "a");
    KvOnline b = Make<KvOnline>(KvVorl::online, "b");
    KvMuxGroup found;
    EXPECT_FALSE(online.GetSemMuxGroup(found));

    for (KvOnline* m : {&a, &b, &online})
        m->SetSemMuxGroup(g1, kvAppend);
    // The group holds a, b, m at this point. Joining the same group again at position 0 gives m,
    // a, b, so the old place is given up and the size stays 3.
    online.SetSemMuxGroup(g1, 0);
    EXPECT_EQ(g1.GetSize(KvVorl::memberList), 3u) << "moved, not added twice";
    EXPECT_EQ(MemberAt(g1, 0), "m");
    EXPECT_EQ(MemberAt(g1, 1), "a");

    // Joining g2 takes `a` out of g1, which leaves m, b there and moves `b` from position 2 to
    // position 1.
    a.SetSemMuxGroup(g2, kvAppend);
    EXPECT_EQ(g1.GetSize(KvVorl::memberList), 2u);
    EXPECT_EQ(MemberAt(g1, 1), "b");
    ASSERT_TRUE(a.GetSemMuxGroup(found));
    EXPECT_EQ(found, g2);
    ASSERT_TRUE(b.GetSemMuxGroup(found));
    EXPECT_EQ(found, g1);
}

TEST_F(InstrTest, AParameterIsInOneCorrectionGroupAtMost) {
    KvCorrGroup g1 = Make<KvCorrGroup>(KvVorl::corrGroup, "g1");
    KvCorrGroup g2 = Make<KvCorrGroup>(KvVorl::corrGroup, "g2");
    KvParameter other = Make<KvParameter>(KvVorl::parameter, "other");
    KvCorrGroup found;
    EXPECT_FALSE(parameter.GetSemCorrGroup(found));
    parameter.SetSemCorrGroup(g1, kvAppend);
    other.SetSemCorrGroup(g1, kvAppend);
    ASSERT_TRUE(parameter.GetSemCorrGroup(found));
    EXPECT_EQ(found, g1);

    // Joining another group is enough to leave the first one; no separate removal is called.
    // `other` moves up to position 0 in g1.
    parameter.SetSemCorrGroup(g2, kvAppend);
    ASSERT_TRUE(parameter.GetSemCorrGroup(found));
    EXPECT_EQ(found, g2);
    EXPECT_EQ(g1.GetSize(KvVorl::memberList), 1u);
    EXPECT_EQ(MemberAt(g1, 0), "other") << "the other member stays";
    EXPECT_EQ(g2.GetSize(KvVorl::memberList), 1u);
}

TEST_F(InstrTest, AnEntityJoinsAnEditorListAndNamesIt) {
    KvEditorList list = Make<KvEditorList>(KvVorl::editorList, "L");
    KvParameter other = Make<KvParameter>(KvVorl::parameter, "other");
    // One call writes both sides: the entity goes into the group's member list, and the list goes
    // into the entity's own editor lists. The checks below read each side separately.
    parameter.AddSemEditorList(list, kvAppend);
    other.AddSemEditorList(list, kvAppend);
    online.AddSemEditorList(list, kvAppend);
    EXPECT_EQ(list.GetSize(KvVorl::memberList), 2u);
    EXPECT_EQ(MemberAt(list, 0), "p");
    ASSERT_EQ(list.GetSize(KvVorl::onlineMemberList), 1u) << "a measurement goes to the measurements";
    KvBase measured;
    EXPECT_TRUE(list.GetPathEntity(KvVorl::onlineMemberList, measured));
    EXPECT_EQ(measured, online);
    // Pointers to the common base let one loop serve parameters and the measurement without
    // copying the handles.
    for (KvInstrEntity* member : std::initializer_list<KvInstrEntity*>{&parameter, &other, &online}) {
        KvEditorListArray lists;
        ASSERT_TRUE(member->GetEditorList(lists)) << member->GetRepName();
        EXPECT_EQ(lists.Size(), 1u);
        EXPECT_EQ(lists.Get(0), list);
    }

    // Changes the order from p, other to other, p. The entity's reference to the list exists
    // already and must not be added a second time.
    other.AddSemEditorList(list, 0);
    EXPECT_EQ(list.GetSize(KvVorl::memberList), 2u) << "moved, not added twice";
    EXPECT_EQ(MemberAt(list, 0), "other");
    EXPECT_EQ(other.GetSize(KvVorl::editorList), 1u);

    // A stale back reference is not doubled when the entity joins.
    KvParameter stale = Make<KvParameter>(KvVorl::parameter, "stale");
    // This writes only the entity's side, so the parameter names a list that does not yet hold it.
    // Joining then has to fill in the missing side and recognise the one that is there.
    stale.GetEditorList().Add(list);
    stale.AddSemEditorList(list, kvAppend);
    EXPECT_EQ(stale.GetSize(KvVorl::editorList), 1u);
    EXPECT_EQ(MemberAt(list, 2), "stale");

    KvBase notInstrumented = CBase("plain");
    KvEntity plain(notInstrumented.GetEntityPtr());
    // An entity of an unsuitable kind is refused by both member lists with a false result, and the
    // three members already there stay as they are.
    EXPECT_FALSE(list.AddSemMember(plain, kvAppend));
    EXPECT_FALSE(list.AddSemOnlineMember(plain, kvAppend));
    EXPECT_EQ(list.GetSize(KvVorl::memberList), 3u);
}

TEST_F(InstrTest, AnArrayElementLeavesOnlyItsOwnPlaceInTheOtherGroup) {
    // Four elements, so the indexes 1 and 2 used below are within the array.
    parameter.GetArraySize().AddInteger(4);
    KvCorrGroup a = Make<KvCorrGroup>(KvVorl::corrGroup, "a");
    KvCorrGroup b = Make<KvCorrGroup>(KvVorl::corrGroup, "b");
    // Each call starts a new navigator at the parameter, so the position of one element never
    // carries over to the next.
    auto element = [&](std::int32_t i) {
        KvNavigator at(parameter);
        at.GoArrayElem(i);
        return at;
    };
    EXPECT_TRUE(a.AddSemMember(element(1), kvAppend));
    EXPECT_TRUE(a.AddSemMember(element(2), kvAppend));
    // Membership is compared by the full path, index included. After this call a holds only
    // element 2 and b holds element 1; comparing the parameter alone would have removed both from
    // a.
    EXPECT_TRUE(b.AddSemMember(element(1), kvAppend));
    EXPECT_EQ(a.GetSize(KvVorl::memberList), 1u) << "element 2 stays in a";
    EXPECT_EQ(b.GetSize(KvVorl::memberList), 1u);
    // Element 1 has already left a, so there is nothing to remove and the answer is false.
    EXPECT_FALSE(a.RemoveSemMember(element(1)));
    EXPECT_TRUE(a.RemoveSemMember(element(2)));
}

TEST_F(InstrTest, AMeasurementThatAGroupRefusesKeepsItsGroup) {
    // A second manager with a project in its own directory; it reports to the same recorder as the
    // fixture's manager.
    KvManager elsewhere(&recorder);
    ASSERT_TRUE(elsewhere.New(temp.Path() + "/other", false, false, true)) << recorder.All();
    // Created directly in the other manager's database, because the measurement and its first
    // group must belong to that project.
    KvOnline foreign(elsewhere.GetJbManager().AddEntity({KvVorl::online, S("foreign")}));
    KvMuxGroup home(elsewhere.GetJbManager().AddEntity({KvVorl::muxGroup, S("home")}));
    KvMuxGroup here = Make<KvMuxGroup>(KvVorl::muxGroup, "here");
    ASSERT_TRUE(home.AddSemMember(foreign, kvAppend));
    // The refusal has to come before the measurement is taken out of `home`; otherwise it would
    // end up in no group. The refusing group does not even gain an empty member list.
    EXPECT_FALSE(here.AddSemMember(foreign, kvAppend)) << "a measurement of another project";
    EXPECT_FALSE(here.HasAttribute(KvVorl::memberList));
    KvMuxGroup found;
    ASSERT_TRUE(foreign.GetSemMuxGroup(found));
    EXPECT_EQ(found, home);
}
