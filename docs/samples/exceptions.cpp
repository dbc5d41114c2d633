// Exceptions: a misuse (a handle of the wrong kind, an enumerator that does not exist, reading a list beyond
// its end) throws a pointer to a JbException, which the catcher owns and frees. A terminating message throws
// JbTerminate by value. Refusals that the user can cause are messages and answers, never exceptions.
#include "vorl/vorl.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;

    KvRoot state;
    if (!manager.GetDefinition(state, KvVorl::conversion, JbSymbol::Intern("EngineState")))
        return 1;
    try {
        state.As<KvConversion>().SetKind(JbSymbol::Intern("noSuchKind")); // not a conversion kind
        std::printf("no exception\n");
        return 1;
    } catch (JbException* raised) {
        JbExceptionHolder owned(raised); // frees it at the end of the scope
        std::printf("caught %s\n", owned->Describe().c_str());
    } catch (const JbTerminate& terminated) {
        std::printf("terminated: %s\n", terminated.Text().c_str());
    }
    return 0;
}
