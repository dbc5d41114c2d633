// A static initialiser of an "application" that uses the vocabulary: it must find it interned.
#include "vorl/vocabulary.h"

#include <string>

extern std::string textSeenAtStaticInitialisation;
std::string textSeenAtStaticInitialisation = KvVorl::keepOrderInDatabase.Str();
