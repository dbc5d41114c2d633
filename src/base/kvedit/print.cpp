// The printed form of an entity, with what refers to it.

#include "vorl/entity.h"
#include "vorl/transaction.h"

#include <cstdint>
#include <string>

namespace KvTransaction {

namespace {

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Named(const JbEntityPtr& e) {
    KvRoot r(e, true);
    return r.TypeName().Str() + " " + r.GetRepInstanceName(true);
}

// One line per reference to `e`, then the same for each entity below it. The listing takes any kind: a child
// that is no ordinary entity has its references listed like the others rather than stopping the print.
void _PrintReverseReferences(const KvRoot& e, std::string& out) {
    KvEntity target(e.GetEntityPtr(), true);
    for (KvEntity::RevRefIterator it = target.RevRefBegin(); it != target.RevRefEnd(); it.Next()) {
        JbConstAttributePtr owning = it.ConstAttribute();
        JbConstAttributePtr direct = it.DirectConstAttribute();
        out += "backRef<" + Named(it.Entity()) + "> attr<" + (owning ? owning->Name().Str() : std::string()) + ">";
        if (direct && !(direct == owning))
            out += "\t(backRef(direct)<" + Named(it.DirectEntity()) + "> attr(direct) <" + direct->Name().Str() + ">";
        out += "\r\n";
    }
    for (KvRoot::KvRootIterator child = e.GetRootIterator(KvVorl::root, false); !child.bEndOfList();
         child.Next(false)) {
        KvRoot c = child.Get();
        out += "// Reverse references of ";
        if (!c.IsDefined())
            out += "UNDEFINED ";
        out += "local entity <" + c.GetRepName() + ">\r\n";
        _PrintReverseReferences(c, out);
    }
}

} // namespace

void Print(const KvRoot& entity, std::string& out, bool withReverseReferences) {
    const JbEntity& e = *entity.GetEntityPtr();
    e.CheckAlive();
    // Counted before this print holds the entity anywhere else.
    std::uint32_t shares = JbRefCount(e);
    std::string text;
    e.Write2TOFA(text, 0);
    out = WithCrLf(text);
    if (!withReverseReferences || !entity.IsKindOf(KvVorl::entity))
        return;
    // The listing gives the references to the entity less one, so that one nothing refers to shows -1.
    const std::int64_t internal = std::int64_t{e.ReferenceCount()} - 1;
    out += "// Reverse references <int(" + std::to_string(internal) + ")-ext(" + std::to_string(shares) + ")>\r\n";
    _PrintReverseReferences(entity, out);
    out += "\r\n\r\n";
}

} // namespace KvTransaction
