// Convert between the raw values in the ECU's memory and physical values. An entity builds a KvIConversion,
// a plain value the caller keeps: it always converts, falling back to the identity over the type's range
// where the entity's conversion cannot serve (and then says so through `usable`).
#include "vorl/vorl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;

    KvRoot found;
    if (!manager.GetDefinition(found, KvVorl::online, JbSymbol::Intern("CoolantTemp")))
        return 1;
    const KvOnline coolant = found.As<KvOnline>();
    KvIConversion conv;
    bool usable = true;
    coolant.GetSemIConversion(conv, &usable);
    std::string format;
    coolant.GetSemIFormat(format, false, KvNumFormat::FormatReal);
    std::printf("%s converts by a %s conversion%s, shown as %s\n", coolant.GetRepName().c_str(),
                conv.GetKind().Str().c_str(), usable ? "" : " (the fallback)", format.c_str());
    for (double raw : {0.0, 64.0, 255.0})
        std::printf("  raw %3g is %g\n", raw, conv.HexToPhys(raw));
    // Back to raw values: rounded to the nearest (0), up (> 0) or down (< 0).
    std::printf("  90.1 is raw %g, rounded up %g\n", conv.PhysToHex(90.1, 0), conv.PhysToHex(90.1, 1));

    // A verbal conversion gives texts; a value that no row covers gives an empty one.
    if (manager.GetDefinition(found, KvVorl::online, JbSymbol::Intern("EngState"))) {
        found.As<KvOnline>().GetSemIConversion(conv);
        for (double raw : {0.0, 3.0, 9.0})
            std::printf("  state %g is \"%s\"\n", raw, conv.HexToString(raw).c_str());
    }
    return usable ? 0 : 1;
}
