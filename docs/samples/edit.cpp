// Edit through the transactions: each tests what it can before it changes anything, reports a refusal and
// answers an empty handle or false. Attributes are written through the typed handles, or by schema name.
#include "vorl/vorl.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages;
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;
    const KvRoot top(manager.GetEntityPtr()); // the scope of top-level entities

    // A new parameter, filed into the configuration unit that the project settings give its kind, with the
    // defaults of the settings (its mapping scheme, for one).
    KvParameter limit =
        KvTransaction::Create(top, KvVorl::parameter, "RevLimit", 0, KvTransaction::CM_DEFAULTS).As<KvParameter>();
    if (!limit.IsValid())
        return 1;
    KvRoot speed;
    manager.GetDefinition(speed, KvVorl::online, JbSymbol::Intern("EngSpeed"));
    KvBase type;
    speed.As<KvOnline>().GetSemElemType(type);
    limit.SetElemType(type);
    limit.SetLowerLimit(4000);
    limit.SetUpperLimit(7000);
    KvIValues value; // raw values; this one is a scalar
    value.SetInternalElem(6500, 0);
    limit.SetSemIValues(value, true);

    // The same kind of write by schema name, as a generic editor does it.
    KvRoot entity = limit;
    KvTransaction::SetAttribute(entity, KvVorl::upperLimit, KvTransaction::KvVariant(7200.0), 0, KvVorl::null);
    double upper = 0;
    limit.GetUpperLimit(upper);
    std::printf("upper limit now %g\n", upper);

    // A name that is taken is refused, and nothing changes.
    if (KvTransaction::Rename(entity, JbSymbol::Intern("EngSpeed")))
        return 1;
    std::printf("rename to a taken name: refused\n");
    KvTransaction::Rename(entity, JbSymbol::Intern("RevLimiter"));
    std::printf("renamed to %s\n", entity.InstanceName().c_str());

    // A plain delete refuses an entity that others still refer to; a semantic delete (SemDelete) takes those
    // references away first. With testOnly both try and keep nothing.
    const std::string name = entity.GetRepName();
    const bool deleted = KvTransaction::Delete(entity, false);
    std::printf("delete %s: %s\n", name.c_str(), deleted ? "deleted" : "refused");
    return manager.UserSave() ? 0 : 1;
}
