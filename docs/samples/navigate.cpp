// Navigate into structs and arrays. Members and elements are entities only where something is stored for
// them; a navigator walks them all the same, from a top-level instance down, and computes their addresses.
#include "vorl/vorl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;

    KvRoot cylinders;
    if (!manager.GetDefinition(cylinders, KvVorl::cBase, JbSymbol::Intern("Cylinder")))
        return 1;
    KvNavigator at(cylinders.As<KvBase>());
    at.GoArrayElem(2);
    if (!at.GoMember(KvVorl::cBase, JbSymbol::Intern("KnockLevel")))
        return 1;
    std::uint32_t address = 0;
    std::int32_t bit = 0;
    if (!at.CalculateAddress(address, bit))
        return 1;
    std::printf("%s lies at 0x%x\n", at.GetCPathName().c_str(), static_cast<unsigned>(address));
    at.GoParent(); // back to Cylinder[2]
    std::printf("up again: %s\n", at.GetCPathName().c_str());

    // A map names its axes; the grid's sizes follow from them.
    KvRoot found;
    if (manager.GetDefinition(found, KvVorl::kv_map, JbSymbol::Intern("SparkAdvance"))) {
        const KvMap map = found.As<KvMap>();
        KvBase x, y;
        if (map.GetSemXAxis(x) && map.GetSemYAxis(y))
            std::printf("%s spans %s by %s\n", map.GetRepName().c_str(), x.GetRepName().c_str(),
                        y.GetRepName().c_str());
    }
    return 0;
}
