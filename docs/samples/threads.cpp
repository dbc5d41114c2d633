// Threads: a manager, its database and every handle reached from it are used from one thread at a time, and
// so are the interned names that all managers share. What a worker may take away is a copy of a plain value:
// a KvIConversion, copied once per thread, converts without touching the database.
#include "vorl/vorl.h"

#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;
    KvRoot coolant;
    if (!manager.GetDefinition(coolant, KvVorl::online, JbSymbol::Intern("CoolantTemp")))
        return 1;
    KvIConversion conv;
    coolant.As<KvOnline>().GetSemIConversion(conv);

    // Four workers convert a recorded trace of raw values; each gets its own copy of the conversion.
    std::vector<double> trace(4000);
    for (std::size_t i = 0; i < trace.size(); ++i)
        trace[i] = static_cast<double>(i % 256);
    std::vector<double> physical(trace.size());
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < 4; ++w)
        workers.emplace_back([&, w, own = conv] {
            for (std::size_t i = w; i < trace.size(); i += 4)
                physical[i] = own.HexToPhys(trace[i]);
        });
    for (auto& worker : workers)
        worker.join();
    std::printf("raw %g is %g, raw %g is %g\n", trace[64], physical[64], trace[255], physical[255]);
    return physical[64] == conv.HexToPhys(64) ? 0 : 1;
}
