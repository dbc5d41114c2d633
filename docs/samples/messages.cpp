// Messages: the library reports through the application's notification object. Each message has a
// significance (information, warning, error), a module and an id; the answer decides whether the library goes
// on. Filters hide or resume messages by module and id.
#include "vorl/vorl.h"

#include <cstdio>

namespace {

class Log : public JbNotification {
public:
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int) override {
        std::printf("[%d %d/%u] %s\n", significance, module, static_cast<unsigned>(id), text.c_str());
        // Answering jbError refuses what the message asks to accept; here every warning is accepted.
        return significance >= jbError ? jbError : significance;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    Log log;
    KvManager manager(&log);
    if (!manager.Open(argv[1]))
        return 1;
    const KvRoot top(manager.GetEntityPtr());

    // A name that breaks the naming rules is reported and refused.
    KvRoot bad = KvTransaction::Create(top, KvVorl::parameter, "2 bad", 0, KvTransaction::CM_CHECKED);
    std::printf("created: %s\n", bad.IsValid() ? "yes" : "no");

    // Hidden: not shown, and the library takes the significance as the answer. Resumed: not shown, and taken as
    // an information. Id 0 stands for every message of the module.
    log.Set2Hidden(76, 0);
    bad = KvTransaction::Create(top, KvVorl::parameter, "2 bad", 0, KvTransaction::CM_CHECKED);
    log.UnSetAll(76, 0);
    std::printf("created with module 76 hidden: %s (refused without a word)\n", bad.IsValid() ? "yes" : "no");
    return bad.IsValid() ? 1 : 0;
}
