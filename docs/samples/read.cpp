// Read values: the plain getters see an entity's own value (or its template's); the semantic getters
// (GetSem...) also follow the type chain, and say where the value came from.
#include "vorl/vorl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;

    for (auto it = manager.InstrEntityBegin(); it != manager.InstrEntityEnd(); it.Next()) {
        const KvInstrEntity entity = it.Get();
        std::string description;
        entity.GetMlString(KvVorl::description, description, 0); // language 0
        double upper = 0;
        KvIMode mode;
        const bool limited = entity.GetSemUpperLimit(upper, &mode);
        KvBase type;
        const std::string typeName = entity.GetSemElemType(type) ? type.GetRepName() : "no type";
        std::printf("%-18s %-40s %-16s", entity.GetRepInstanceName(false).c_str(), description.c_str(),
                    typeName.c_str());
        if (limited)
            std::printf(" upper limit %g%s", upper, mode.IsIndirect() ? " (inherited)" : "");
        std::printf("\n");
    }

    // A lookup by kind and name; an empty handle answers false to IsValid.
    KvRoot found;
    if (!manager.GetDefinition(found, KvVorl::online, JbSymbol::Intern("EngSpeed")))
        return 1;
    std::printf("found %s\n", found.GetRepName().c_str());
    return 0;
}
