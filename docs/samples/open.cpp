// Open a project under its lock and walk what it holds.
#include "vorl/vorl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages; // writes each message to standard error
    KvManager manager(&messages);
    if (!manager.Open(argv[1])) // the reason has been reported
        return 1;

    // A second manager, in this process or another, is kept out while the first holds the lock; the refusal is
    // reported.
    KvManager other(&messages);
    const bool twice = other.Open(argv[1]);
    std::printf("a second open %s\n", twice ? "succeeded" : "was refused");

    int entities = 0, conversions = 0;
    for (auto it = manager.OrderedBegin(); it != manager.OrderedEnd(); it.Next())
        ++entities;
    for (auto it = manager.ConversionBegin(); it != manager.ConversionEnd(); it.Next())
        ++conversions;
    std::printf("%d top-level entities, %d of them conversions\n", entities, conversions);
    for (auto it = manager.ParameterBegin(); it != manager.ParameterEnd(); it.Next())
        std::printf("parameter %s\n", it.Get().GetRepInstanceName(false).c_str());
    return twice ? 1 : 0;
}
