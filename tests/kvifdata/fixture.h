#pragma once
// A realistic interface-data template for parameters, and a proxy on the project info whose data follow it.
//
//   CHANNEL   leaf, number type UBYTE, at most 2 in a run          data: a run of 2, "1" and "2"
//   EVENT     blocked tagged struct                                 data: one instance with
//     ID        leaf, enumeration CYCLIC = 0, ONCHANGE = 1                "CYCLIC"
//     RATE      leaf, number type UBYTE, any number of values             "10", "20", "30"
//     TRIGGER   unblocked tagged union with one leaf SOURCE               one instance with "3"
//   OPTIONAL  blocked struct with one leaf X                        data: absent (instanceCount 0)
//   ADDR      leaf, expects the smart variable dbAddressOf          data: dbAddressOf of the parameter P

#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

namespace vorltest {

class IfDataTest : public ProjectTest {
public:
    KvIfDataTemplate templ;
    KvIfDataBlock block;
    KvNumberType ubyte;
    KvIfDataElementAmlDataTypeEnum eventKinds;
    KvIfDataElementType channel, event, id, rate, trigger, source, optional, x, addr;
    KvIfDataProxy proxy;
    KvIfDataElementInstance channel1, channel2, eventData, idData, rateData, triggerData, sourceData, optionalData,
        addrData;
    KvParameter parameter;

    void SetUp() override {
        ProjectTest::SetUp();
        Build();
    }

    // The fixture itself, apart from the project.
    void Build() {
        ubyte = Make<KvNumberType>(KvVorl::numberType, "UBYTE");
        parameter = Make<KvParameter>(KvVorl::parameter, "P");
        eventKinds = Make<KvIfDataElementAmlDataTypeEnum>(KvVorl::ifDataElementAmlDataTypeEnum, "EventKinds");
        AddMember(eventKinds, "CYCLIC", 0);
        AddMember(eventKinds, "ONCHANGE", 1);

        block = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Params");
        block.SetKind(KvVorl::parameter, 0);
        auto types = block.GetElementTypes();
        channel = Leaf(types.Add(), "CHANNEL").first;
        channel.SetMaxOccursOfElement(2);
        event = types.Add();
        event.SetName("EVENT");
        event.SetFormat(KvVorl::blockedTaggedStruct);
        id = event.GetSubElements().Add();
        id.SetName("ID");
        id.SetAmlDataType().SetAmlDataTypeEnum(eventKinds);
        auto [r, rateType] = Leaf(event.GetSubElements().Add(), "RATE");
        rate = r;
        rateType.SetMaxOccursOfValue(KvVorl::unbounded);
        trigger = event.GetSubElements().Add();
        trigger.SetName("TRIGGER");
        trigger.SetFormat(KvVorl::unblockedTaggedUnion);
        source = Leaf(trigger.GetSubElements().Add(), "SOURCE").first;
        optional = types.Add();
        optional.SetName("OPTIONAL");
        optional.SetFormat(KvVorl::blockedStruct);
        x = Leaf(optional.GetSubElements().Add(), "X").first;
        addr = Leaf(types.Add(), "ADDR").first;
        addr.SetApplicableSmartVariable(SmartVariable("dbAddressOf"));

        templ = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "XCP");
        templ.SetDeviceIdent("ECU-1");
        templ.SetProtocolVersion("1.3");
        templ.AddBlock(block);

        KvProjectInfo info;
        manager.GetProjectInfo(info);
        proxy = info.GetIfData().Add();
        proxy.SetTemplate(templ);
        auto data = proxy.GetElementInstances();
        channel1 = Text(data.Add(), "1");
        channel1.SetInstanceCount(2);
        channel2 = Text(data.Add(), "2");
        eventData = data.Add();
        idData = Text(eventData.GetSubElements().Add(), "CYCLIC");
        rateData = eventData.GetSubElements().Add();
        for (const char* value : {"10", "20", "30"})
            rateData.GetValue().SetString(value, kvAppend);
        triggerData = eventData.GetSubElements().Add();
        sourceData = Text(triggerData.GetSubElements().Add(), "3");
        optionalData = data.Add();
        optionalData.SetInstanceCount(0);
        addrData = data.Add();
        KvValSmartVariable use = addrData.GetValue().SetValSmartVariable(0);
        use.SetEntity(KvVorl::smartVariable, SmartVariable("dbAddressOf").GetEntityPtr());
        use.SetEntity(KvVorl::value, parameter.GetEntityPtr());
    }

    using ProjectTest::Make;
    KvManager& Manager() { return manager; }

    /// A leaf of the number type UBYTE.
    std::pair<KvIfDataElementType, KvIfDataElementAmlDataType> Leaf(KvIfDataElementType type, const char* name) {
        type.SetName(name);
        KvIfDataElementAmlDataType aml = type.SetAmlDataType();
        aml.SetNumberType(ubyte);
        return {type, aml};
    }
    static KvIfDataElementInstance Text(KvIfDataElementInstance instance, const char* value) {
        instance.GetValue().SetString(value, 0);
        return instance;
    }
    static void AddMember(KvIfDataElementAmlDataTypeEnum& enumeration, const char* text, std::int32_t value) {
        auto member = enumeration.GetMembers().Add();
        member.SetEnumerator(text);
        member.SetValue(value);
    }
    KvSmartVariable SmartVariable(const char* name) {
        return KvSmartVariable(manager.GetJbManager().Entity({KvVorl::smartVariable, S(name)}));
    }
    /// A new enumerator of `kind`, beyond those of the empty project.
    JbEntityPtr Enumerator(JbSymbol kind, const char* name) {
        return manager.GetJbManager().AddEntity({kind, S(name)});
    }

    using Outcome = CheckOutcome;
    /// The proxy's check in the scope of parameters.
    Outcome CheckProxy(JbSymbol scope = KvVorl::parameter, const std::string& name = "P") {
        return Checked(recorder, [&](KvINames& blamed) {
            return proxy._Check(kvCheckBasic | kvCheckLimits, blamed, KvICheckOptions(false), name, scope);
        });
    }
};

} // namespace vorltest
