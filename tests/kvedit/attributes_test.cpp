/*
 * Exercises reading, counting, setting, adding and deleting attribute values through
 * KvTransaction, along with embedded entities and the pseudo-attributes "@base" and "@confUnit". A
 * typical test makes a few entities in the fixture's project, calls one operation and then checks
 * its result, the reason in the recorded message and the state of the entity. Refused writes must
 * leave the entity as it was, without even an empty attribute of its own. The recorder collects
 * the messages and, through its `answer`, also decides whether an operation on a read-only entity
 * goes on. It accumulates messages, so tests that compare the whole list of ids clear it first.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/transaction.h"

#include <utility>

using namespace vorltest;
using KvTransaction::KvVariant;

namespace {

class Attributes : public ProjectTest {
protected:
    KvRoot Base(const std::string& name) { return Make<KvRoot>(KvVorl::cBase, name); }
    // Looks without creating: the const access leaves a missing attribute missing, and the "own"
    // form ignores values that come from a template.
    static bool HasOwn(const KvRoot& e, JbSymbol attr) { return bool(e.GetEntityPtr()->ConstOwnAttribute(attr)); }
    /// The reason of the last message, the text after "because ".
    std::string Reason() const {
        if (recorder.messages.empty())
            return "<none>";
        // Looks at the last message alone. A text without the marker is returned whole, so that a
        // failed comparison shows it; 8 is the length of "because ".
        const std::string& text = recorder.messages.back().text;
        std::size_t at = text.find("because ");
        return at == std::string::npos ? text : text.substr(at + 8);
    }
};

} // namespace

TEST_F(Attributes, ReadingAnEmptyAttributeSaysNothingAndCreatesNothing) {
    KvRoot e = Base("e");
    // The 7 is a marker: a read that finds no value must leave the caller's variant alone.
    KvVariant value(std::int32_t(7));
    EXPECT_FALSE(KvTransaction::GetAttribute(e, KvVorl::byteSize, 0, value));
    EXPECT_EQ(value.GetIntVal(), 7);
    std::int32_t count = 5;
    // Counting an attribute that is allowed but empty succeeds with 0. An attribute that the
    // schema does not know fails below with -1 and a message, so a caller can tell the two apart.
    EXPECT_TRUE(KvTransaction::GetAttributeCount(e, KvVorl::byteSize, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
    EXPECT_FALSE(HasOwn(e, KvVorl::byteSize));

    EXPECT_FALSE(KvTransaction::GetAttributeCount(e, S("noSuchAttribute"), count));
    EXPECT_EQ(count, -1);
    // The list holds this one id, which also shows that the earlier calls reported nothing.
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::GetAttributeFailed});
    EXPECT_EQ(Reason(), "attribute is not allowed (schema violation)");
}

TEST_F(Attributes, ReadsSeeTheTemplateAndCreateNothing) {
    KvRoot t = Base("t");
    t.AddInteger(KvVorl::objectArraySize, 4);
    t.AddInteger(KvVorl::objectArraySize, 5);
    KvRoot e = Base("e");
    e.SetTemplate(t);
    KvVariant value;
    // e has no values of its own, so position 1 reads the 5 of the template.
    ASSERT_TRUE(KvTransaction::GetAttribute(e, KvVorl::objectArraySize, 1, value));
    EXPECT_EQ(value.GetType(), KvVariant::vtLong);
    EXPECT_EQ(value.GetIntVal(), 5);
    // Two values are visible, so the highest readable position is 1, and that is the maxAllowed of
    // the message.
    EXPECT_FALSE(KvTransaction::GetAttribute(e, KvVorl::objectArraySize, 2, value));
    EXPECT_EQ(Reason(), "'pos(=2)' is out of range (maxAllowed=1)");
    EXPECT_FALSE(HasOwn(e, KvVorl::objectArraySize));

    // A write at a position keeps the other values that the entity showed.
    ASSERT_TRUE(KvTransaction::SetAttribute(e, KvVorl::objectArraySize, KvVariant(std::int32_t(9)), 0, KvVorl::null));
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 2u);
    EXPECT_EQ(e.GetInteger(KvVorl::objectArraySize, 0), 9);
    EXPECT_EQ(e.GetInteger(KvVorl::objectArraySize, 1), 5);
    // The write gave e a list of its own, {9, 5}; the template must still hold {4, 5}.
    EXPECT_EQ(t.GetInteger(KvVorl::objectArraySize, 0), 4);
}

TEST_F(Attributes, SetPositions) {
    KvRoot e = Base("e");
    // On an empty attribute the highest position is 0 - 1 = -1, as the message says. Position 0 is
    // still accepted below, because a single-valued attribute can be set before it has a value.
    EXPECT_FALSE(KvTransaction::SetAttribute(e, KvVorl::byteSize, KvVariant(std::int32_t(4)), 1, KvVorl::null));
    EXPECT_EQ(Reason(), "'pos(=1)' is out of range (maxAllowed=-1)");
    EXPECT_FALSE(HasOwn(e, KvVorl::byteSize)) << "a refused write creates nothing";
    ASSERT_TRUE(KvTransaction::SetAttribute(e, KvVorl::byteSize, KvVariant(std::int32_t(4)), 0, KvVorl::null));
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 4);
    // A multi-valued empty attribute takes no set, only an add.
    EXPECT_FALSE(KvTransaction::SetAttribute(e, KvVorl::objectArraySize, KvVariant(std::int32_t(1)), 0, KvVorl::null));
    EXPECT_FALSE(HasOwn(e, KvVorl::objectArraySize));
}

TEST_F(Attributes, AddPositionsAndMaximum) {
    KvRoot e = Base("e");
    for (std::int32_t v : {1, 2, 3})
        e.AddInteger(KvVorl::objectArraySize, v);
    // kvAppend puts the value behind the last one, here at position 3.
    ASSERT_TRUE(
        KvTransaction::AddAttribute(e, KvVorl::objectArraySize, KvVariant(std::int32_t(4)), kvAppend, KvVorl::null));
    EXPECT_EQ(e.GetInteger(KvVorl::objectArraySize, 3), 4);
    // An add may also go directly behind the last value, so with four values the limit is 4, one
    // more than for a read. Position 5 would leave a gap.
    EXPECT_FALSE(KvTransaction::AddAttribute(e, KvVorl::objectArraySize, KvVariant(std::int32_t(5)), 5, KvVorl::null));
    EXPECT_EQ(Reason(), "'pos(=5)' is out of range (maxAllowed=4)");
    // Adding at 0 moves the existing values up instead of replacing the first.
    ASSERT_TRUE(KvTransaction::AddAttribute(e, KvVorl::objectArraySize, KvVariant(std::int32_t(0)), 0, KvVorl::null));
    EXPECT_EQ(e.GetInteger(KvVorl::objectArraySize, 0), 0);
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 5u);

    ASSERT_TRUE(KvTransaction::AddAttribute(e, KvVorl::byteSize, KvVariant(std::int32_t(2)), kvAppend, KvVorl::null));
    // byteSize holds one value. A second add is refused for that reason, not for its position, and
    // the 2 stays.
    EXPECT_FALSE(KvTransaction::AddAttribute(e, KvVorl::byteSize, KvVariant(std::int32_t(3)), kvAppend, KvVorl::null));
    EXPECT_EQ(Reason(), "attribute has already the maximum number of values (max=1)");
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 2);
}

TEST_F(Attributes, WrongTypesAreRefused) {
    KvRoot e = Base("e");
    // `type` is the number that the message prints for the variant's type. The cases cover 0 for
    // an empty variant, 1 for a boolean, 2 for an integer, 3 for a real and 4 for a text.
    struct Case {
        JbSymbol attribute;
        KvVariant value;
        std::int32_t type;
    };
    for (const Case& c : {Case{KvVorl::byteSize, KvVariant(1.5), 3}, Case{KvVorl::byteSize, KvVariant("x"), 4},
                          Case{KvVorl::kv_typedef, KvVariant(std::int32_t(1)), 2}, Case{KvVorl::type, KvVariant(), 0},
                          Case{KvVorl::type, KvVariant(true), 1}}) {
        recorder.Clear();
        EXPECT_FALSE(KvTransaction::AddAttribute(e, c.attribute, c.value, kvAppend, KvVorl::null)) << c.attribute.Str();
        EXPECT_EQ(Reason(), "attribute value has the wrong type(=" + std::to_string(c.type) + ")");
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SetAttributeFailed});
        EXPECT_FALSE(HasOwn(e, c.attribute));
    }
}

TEST_F(Attributes, AVariantTellsWhetherItFitsAnAttributeOfAnEntity) {
    KvRoot e = Base("e");
    // The attribute object is needed here although e has no value for it, hence the access that is
    // not const.
    const JbAttributePtr size = e.GetEntityPtr()->Attribute(KvVorl::byteSize);
    const JbAttributePtr type = e.GetEntityPtr()->Attribute(KvVorl::type);
    EXPECT_TRUE(KvVariant(std::int32_t(4)).IsValidType(size, KvVorl::null));
    EXPECT_FALSE(KvVariant(1.5).IsValidType(size, KvVorl::null));
    EXPECT_FALSE(KvVariant("x").IsValidType(size, KvVorl::null));
    EXPECT_TRUE(KvVariant(Base("int")).IsValidType(type, KvVorl::null));
    EXPECT_TRUE(KvVariant("int").IsValidType(type, KvVorl::cBase)) << "a text naming a kind the reference takes";
    EXPECT_FALSE(KvVariant("int").IsValidType(type, KvVorl::null)) << "a plain text is no reference";
    EXPECT_FALSE(KvVariant(true).IsValidType(type, KvVorl::null));
}

TEST_F(Attributes, EmbeddedIntegersBooleansAndReferences) {
    KvRoot e = Base("e");
    ASSERT_TRUE(KvTransaction::AddAttribute(e, KvVorl::arraySize, KvVariant(std::int32_t(12)), kvAppend, KvVorl::null));
    // arraySize keeps its number in an embedded entity of the kind `integer`. GetAttribute looks
    // through it and hands out the plain number 12.
    KvRoot embedded = KvTransaction::GetEmbeddedEntity(e, KvVorl::arraySize, 0);
    ASSERT_TRUE(embedded.IsValid());
    EXPECT_EQ(embedded.TypeName(), KvVorl::integer);
    KvVariant value;
    ASSERT_TRUE(KvTransaction::GetAttribute(e, KvVorl::arraySize, 0, value));
    EXPECT_EQ(value.GetType(), KvVariant::vtLong);
    EXPECT_EQ(value.GetIntVal(), 12);

    ASSERT_TRUE(KvTransaction::SetAttribute(e, KvVorl::kv_typedef, KvVariant(true), 0, KvVorl::null));
    ASSERT_TRUE(KvTransaction::GetAttribute(e, KvVorl::kv_typedef, 0, value));
    EXPECT_EQ(value.GetType(), KvVariant::vtBool);
    EXPECT_TRUE(value.GetBoolVal());

    KvRoot x = Base("x");
    // A text with a kind as last argument is a name to look up: the reference goes to the cBase
    // called "x", not to the text.
    ASSERT_TRUE(KvTransaction::SetAttribute(e, KvVorl::type, KvVariant("x"), 0, KvVorl::cBase)) << recorder.All();
    ASSERT_TRUE(KvTransaction::GetAttribute(e, KvVorl::type, 0, value));
    EXPECT_EQ(value.GetEntityVal(), x);
    // A name that is not found must leave the old reference to x in place.
    EXPECT_FALSE(KvTransaction::SetAttribute(e, KvVorl::type, KvVariant("y"), 0, KvVorl::cBase));
    EXPECT_EQ(Reason(), "value cBase y not found in database");
    EXPECT_EQ(e.GetEntity(KvVorl::type), x.GetEntityPtr());

    KvRoot removed = Base("gone");
    // The handle outlives its entity: after the removal `removed` still points to an object that
    // is no longer part of the project, and a reference to it must be refused.
    removed.GetEntityPtr()->Parent()->RemoveEntity(removed.GetEntityPtr()->Key());
    EXPECT_FALSE(KvTransaction::SetAttribute(e, KvVorl::type, KvVariant(removed), 0, KvVorl::null));
    EXPECT_EQ(Reason(), "attribute value (of type Entity) is invalid");
}

TEST_F(Attributes, MultiLanguageTexts) {
    KvRoot e = Base("e");
    ASSERT_TRUE(e.SetMlString(KvVorl::description, "zero", 0));
    ASSERT_TRUE(e.SetMlString(KvVorl::description, "one", 1));
    KvVariant value;
    // For a text in several languages the position selects the language, so position 1 reads
    // "one", and the count is the number of stored languages.
    ASSERT_TRUE(KvTransaction::GetAttribute(e, KvVorl::description, 1, value));
    EXPECT_EQ(value.GetStringVal(), "one");
    std::int32_t count = 0;
    ASSERT_TRUE(KvTransaction::GetAttributeCount(e, KvVorl::description, count));
    EXPECT_EQ(count, 2);

    // A text in another language than 0 is stored even where there was none.
    KvRoot f = Base("f");
    std::uint32_t saved = KvManager::languageId;
    // The current language is a static of the manager, shared by all tests in the process, and has
    // to be put back. The check in between is an EXPECT, so a failure does not leave the function
    // before that happens.
    KvManager::languageId = 2;
    EXPECT_TRUE(KvTransaction::SetAttribute(f, KvVorl::description, KvVariant("two"), 0, KvVorl::null));
    KvManager::languageId = saved;
    std::string text;
    ASSERT_TRUE(f.GetMlString(KvVorl::description, text, 2));
    EXPECT_EQ(text, "two");
}

TEST_F(Attributes, TheTemplatePseudoAttribute) {
    KvRoot t = Base("t");
    KvRoot e = Base("e");
    KvVariant value;
    std::int32_t count = 3;
    // Reading a missing template reports a reason, whereas reading an ordinary empty attribute is
    // silent. The count still succeeds with 0.
    EXPECT_FALSE(KvTransaction::GetAttribute(e, S("@base"), 0, value));
    EXPECT_EQ(Reason(), "attribute has no value");
    ASSERT_TRUE(KvTransaction::GetAttributeCount(e, S("@base"), count));
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(KvTransaction::SetAttribute(e, S("@base"), KvVariant("t"), 0, KvVorl::cBase));
    ASSERT_TRUE(KvTransaction::GetAttribute(e, S("@base"), 0, value));
    EXPECT_EQ(value.GetEntityVal(), t);
    ASSERT_TRUE(KvTransaction::GetAttributeCount(e, S("@base"), count));
    EXPECT_EQ(count, 1);

    recorder.Clear();
    // e already has t as its template, so making e the template of t would close a circle. The
    // refusal must leave t without a template.
    EXPECT_FALSE(KvTransaction::SetAttribute(t, S("@base"), KvVariant(e), 0, KvVorl::null)) << "a cycle";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SetAttributeFailed});
    EXPECT_EQ(t.GetEntityPtr()->Base(), nullptr);

    KvRoot removed = Base("gone");
    removed.GetEntityPtr()->Parent()->RemoveEntity(removed.GetEntityPtr()->Key());
    EXPECT_FALSE(KvTransaction::SetAttribute(e, S("@base"), KvVariant(removed), 0, KvVorl::null));
    EXPECT_EQ(Reason(), "attribute value is missing or invalid");
    // Still the template set by name above: neither the cycle nor the removed entity has changed
    // it.
    EXPECT_EQ(e.GetEntityPtr()->Base(), t.GetEntityPtr().get());
    EXPECT_FALSE(KvTransaction::SetAttribute(e, S("@base"), KvVariant(std::int32_t(1)), 0, KvVorl::null));
    EXPECT_EQ(Reason(), "attribute value is missing or invalid");
    // The configuration unit can be asked for, but not set through this call; the refusal is the
    // same as for an unknown attribute.
    EXPECT_FALSE(KvTransaction::SetAttribute(e, S("@confUnit"), KvVariant("x"), 0, KvVorl::null));
    EXPECT_EQ(Reason(), "attribute is not allowed (schema violation)");
}

TEST_F(Attributes, Delete) {
    KvRoot e = Base("e");
    // Position -1 stands for all values. With none there, the deletion is refused and must not
    // leave an empty attribute behind.
    EXPECT_FALSE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, -1));
    EXPECT_EQ(Reason(), "attribute has no value");
    EXPECT_FALSE(HasOwn(e, KvVorl::objectArraySize));
    for (std::int32_t v : {1, 2, 3})
        e.AddInteger(KvVorl::objectArraySize, v);
    // One position past the end and one below -1, the lowest that has a meaning. With three values
    // both report 2 as the limit.
    for (std::int32_t pos : {3, -2}) {
        recorder.Clear();
        EXPECT_FALSE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, pos));
        EXPECT_EQ(Reason(), "'lPos(=" + std::to_string(pos) + ")' is out of range (maxAllowed=2)");
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::DeleteAttributeRefused});
    }
    // Removing the middle of {1, 2, 3} closes the gap, so the 3 moves to position 1.
    ASSERT_TRUE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, 1));
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 2u);
    EXPECT_EQ(e.GetInteger(KvVorl::objectArraySize, 1), 3);
    ASSERT_TRUE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, -1));
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 0u);
}

TEST_F(Attributes, DeleteOnAReadOnlyEntity) {
    KvRoot e = Base("e");
    e.AddInteger(KvVorl::objectArraySize, 1);
    // New entities lie in the unknown unit, so its flag makes e read-only.
    manager.GetJbManager().UnknownUnit()->SetFlags(JbUnit::flagReadOnly, 0);
    ASSERT_TRUE(e.ReadOnly());
    // The recorder's answer stands in for the user's: jbError turns the change down, while
    // jbInformation below lets it go on.
    recorder.answer = jbError;
    EXPECT_FALSE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, -1)) << "nothing was removed";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ReadOnly});
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 1u);
    recorder.answer = jbInformation;
    EXPECT_TRUE(KvTransaction::DeleteAttribute(e, KvVorl::objectArraySize, -1));
    EXPECT_EQ(e.GetSize(KvVorl::objectArraySize), 0u);
}

TEST_F(Attributes, EmbeddedEntities) {
    KvRoot e = Base("e");
    EXPECT_FALSE(KvTransaction::GetEmbeddedEntity(e, KvVorl::arraySize, 0).IsValid());
    EXPECT_EQ(Reason(), "attribute has no value");
    // The schema limits what may be embedded in arraySize. Here the message names the refused
    // kind, not the number of a variant type.
    EXPECT_FALSE(KvTransaction::AddEmbeddedEntity(e, KvVorl::arraySize, KvVorl::cBase, kvAppend).IsValid());
    EXPECT_EQ(Reason(), "attribute value has the wrong type(=cBase)");
    EXPECT_FALSE(HasOwn(e, KvVorl::arraySize));
    KvRoot made = KvTransaction::AddEmbeddedEntity(e, KvVorl::arraySize, KvVorl::integer, kvAppend);
    ASSERT_TRUE(made.IsValid());
    EXPECT_TRUE(made.GetEntityPtr()->IsEmbedded());
    // The call that adds returns the stored entity itself, so a later read gives the same one.
    EXPECT_EQ(KvTransaction::GetEmbeddedEntity(e, KvVorl::arraySize, 0), made);
    EXPECT_FALSE(KvTransaction::GetEmbeddedEntity(e, KvVorl::arraySize, 1).IsValid());
    EXPECT_EQ(Reason(), "'pos(=1)' is out of range (maxAllowed=0)");
    EXPECT_EQ(recorder.Ids().back(), Msg::GetEmbeddedFailed);
}

TEST_F(Attributes, PathsAndEmbeddedStrings) {
    KvRoot failure = Make<KvRoot>(S("failureLocation"), "f");
    KvRoot target = Base("target");
    ASSERT_TRUE(KvTransaction::AddAttribute(failure, S("environment"), KvVariant(target), kvAppend, KvVorl::null));
    // Position 0 inserts before the entity added by handle, which moves to position 1.
    ASSERT_TRUE(KvTransaction::AddAttribute(failure, S("environment"), KvVariant("target"), 0, KvVorl::cBase));
    EXPECT_EQ(failure.GetSize(S("environment")), 2u);
    KvVariant value;
    ASSERT_TRUE(KvTransaction::GetAttribute(failure, S("environment"), 1, value));
    EXPECT_EQ(value.GetType(), KvVariant::vtEntity);
    EXPECT_EQ(value.GetEntityVal(), target);
    // Each reference is wrapped in an embedded `path`. Reading the attribute resolves it to the
    // target; reading the embedded entity shows the wrapper.
    EXPECT_EQ(KvTransaction::GetEmbeddedEntity(failure, S("environment"), 0).TypeName(), KvVorl::path);

    KvRoot info(manager.GetJbManager().Entity({KvVorl::projectInfo, KvVorl::empty}));
    ASSERT_TRUE(info.IsValid());
    ASSERT_TRUE(KvTransaction::SetAttribute(info, S("name"), KvVariant("engine"), 0, KvVorl::null));
    EXPECT_EQ(KvTransaction::GetEmbeddedEntity(info, S("name"), 0).TypeName(), KvVorl::string);
    ASSERT_TRUE(KvTransaction::GetAttribute(info, S("name"), 0, value));
    EXPECT_EQ(value.GetStringVal(), "engine");
}

TEST_F(Attributes, TheConfigurationUnitPseudoAttribute) {
    KvRoot e = Base("e");
    std::int32_t count = -1;
    ASSERT_TRUE(KvTransaction::GetAttributeCount(e, S("@confUnit"), count));
    EXPECT_EQ(count, 0) << "a new entity lies in the unknown unit, which has no configuration unit";
    KvVariant value;
    // Without a configuration unit the read fails silently, unlike a read of "@base" without a
    // template.
    EXPECT_FALSE(KvTransaction::GetAttribute(e, S("@confUnit"), 0, value));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(Attributes, AListOfTextsReadsTheCurrentLanguage) {
    KvRoot group = Make<KvRoot>(S("failureLocation"), "f");
    KvRoot bits = KvTransaction::AddEmbeddedEntity(group, S("failureKindDesc"), S("failureBitGroup"), kvAppend);
    ASSERT_TRUE(bits.IsValid());
    // Each text is an embedded entity with one value per language. The position given to
    // GetAttribute therefore selects the text, and the current language selects the value within
    // it.
    for (const char* text : {"first", "second"}) {
        JbEntityPtr ml =
            bits.GetEntityPtr()->Attribute(S("texts"))->AddEmbedded(kvAppend, {KvVorl::mlString, KvVorl::null});
        ml->Attribute(KvVorl::value)->AddString(0, text);
        ml->Attribute(KvVorl::value)->AddString(1, std::string(text) + "-1");
    }
    KvVariant value;
    ASSERT_TRUE(KvTransaction::GetAttribute(bits, S("texts"), 1, value));
    EXPECT_EQ(value.GetStringVal(), "second");
    std::uint32_t saved = KvManager::languageId;
    KvManager::languageId = 1;
    ASSERT_TRUE(KvTransaction::GetAttribute(bits, S("texts"), 0, value));
    KvManager::languageId = saved;
    EXPECT_EQ(value.GetStringVal(), "first-1");
}

TEST_F(Attributes, ATemplateOfAnotherProjectOrEmbeddedIsRefused) {
    // The order of these declarations counts: `other` is destroyed first, while its recorder and
    // its directory still exist.
    TempDir otherDir;
    Recorder otherRecorder;
    KvManager other(&otherRecorder);
    ASSERT_TRUE(other.New(otherDir.Path() + "/other", false, false, true));
    KvRoot foreign(other.GetJbManager().AddEntity({KvVorl::cBase, S("t")}));
    KvRoot e = Base("e");
    e.AddInteger(KvVorl::objectArraySize, 1);
    KvRoot embedded = KvTransaction::AddEmbeddedEntity(e, KvVorl::arraySize, KvVorl::integer, kvAppend);
    // `foreign` has the right kind but belongs to another database, and `embedded` is part of e
    // itself. Both get the same reason, and e stays without a template.
    for (const KvRoot& templ : {foreign, embedded}) {
        recorder.Clear();
        EXPECT_FALSE(KvTransaction::SetAttribute(e, S("@base"), KvVariant(templ), 0, KvVorl::null));
        EXPECT_EQ(Reason(), "attribute value is missing or invalid");
        EXPECT_EQ(e.GetEntityPtr()->Base(), nullptr);
    }
}

TEST_F(Attributes, AMapTakesItsAxesByHandleOrByName) {
    KvMap map = Make<KvMap>(KvVorl::kv_map, "m");
    KvAxis x = Make<KvAxis>(KvVorl::axis, "x");
    KvAxis y = Make<KvAxis>(KvVorl::axis, "y");
    KvAxis z = Make<KvAxis>(KvVorl::axis, "z");
    // Reads the names of the axes in slot order. The check of IsValid covers a map that has no
    // axes yet.
    auto slots = [&] {
        std::vector<std::string> names;
        KvAxisArray axes = std::as_const(map).GetAxes();
        for (std::uint32_t i = 0; axes.IsValid() && i < axes.Size(); ++i)
            names.push_back(axes.GetBase(i).InstanceName().Str());
        return names;
    };
    ASSERT_TRUE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant(x), kvAppend, KvVorl::null)) << recorder.All();
    ASSERT_TRUE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant("y"), kvAppend, KvVorl::axis))
        << recorder.All();
    EXPECT_EQ(slots(), (std::vector<std::string>{"x", "y"}));
    // A set replaces the slot; an add before a slot keeps every axis the map had.
    ASSERT_TRUE(KvTransaction::SetAttribute(map, KvVorl::axes, KvVariant(z), 1, KvVorl::null)) << recorder.All();
    EXPECT_EQ(slots(), (std::vector<std::string>{"x", "z"}));
    ASSERT_TRUE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant(y), 0, KvVorl::null)) << recorder.All();
    EXPECT_EQ(slots(), (std::vector<std::string>{"y", "x", "z"}));
    // A slot is an entity of its own that refers to the axis, so it could pick up attributes while
    // it is made or moved.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(KvAxisRef(map.GetEntityPtr()->ConstAttribute(KvVorl::axes)->EntityAt(i), true)
                         .HasAttribute(KvVorl::untunable))
            << "slot " << i << " got a flag nobody gave";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();

    // Only an axis stands for a slot.
    KvRoot other = Base("int");
    EXPECT_FALSE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant(other), kvAppend, KvVorl::null));
    // 5 is the number that the message prints for a variant holding an entity.
    EXPECT_EQ(Reason(), "attribute value has the wrong type(=5)");
    // "int" does exist, but as a cBase, so finding the name is not enough: the kind has to fit the
    // slot too.
    EXPECT_FALSE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant("int"), kvAppend, KvVorl::cBase));
    EXPECT_FALSE(KvTransaction::AddAttribute(map, KvVorl::axes, KvVariant("w"), kvAppend, KvVorl::axis));
    EXPECT_EQ(Reason(), "value axis w not found in database");
    EXPECT_EQ(slots(), (std::vector<std::string>{"y", "x", "z"}));
}
