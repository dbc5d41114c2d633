// Save: UserSave writes the changed units all or nothing and keeps two generations of backups beside the
// project (P@backup, P@backup@old); SaveAs moves the project to a new directory, which becomes the open one.
#include "vorl/vorl.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    const std::string path = argv[1];
    {
        KvManager manager(&messages);
        if (!manager.Open(path))
            return 1;
        KvRoot fan;
        if (!manager.GetDefinition(fan, KvVorl::parameter, JbSymbol::Intern("FanOnTemp")))
            return 1;
        fan.As<KvParameter>().SetUpperLimit(115);
        if (!manager.UserSave())
            return 1;
        if (!manager.SaveAs(path + "-copy")) // a directory that does not exist yet
            return 1;
    } // the manager never saves by itself: what was not saved is lost here

    KvManager reopened(&messages);
    if (!reopened.Open(path + "-copy"))
        return 1;
    KvRoot fan;
    double upper = 0;
    reopened.GetDefinition(fan, KvVorl::parameter, JbSymbol::Intern("FanOnTemp"));
    fan.As<KvParameter>().GetUpperLimit(upper);
    std::printf("the copy keeps the upper limit %g\n", upper);
    return upper == 115 ? 0 : 1;
}
