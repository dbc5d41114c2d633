// The semantic getters of pointers and subsystems.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

namespace {

// A pointer inside a struct or array takes its void flag from what encloses it before its own definition: each
// entity reached is asked the same way, the enclosing entity first, then the definition. One counter bounds
// the whole search, so that a cycle through either link ends with 1003.
struct EnclosingThenDefinition {
    template <class Look> static bool Start(const KvRoot& from, Look& look) {
        look.Bound(from);
        return Beyond(from, look);
    }
    template <class Look> static bool Beyond(const KvRoot& from, Look& look) {
        look.Count();
        KvRoot next;
        if (kvvorl::Enclosing(from, next) && look.Enter(next, EnclosingThenDefinition{}))
            return true;
        return kvvorl::Link(from, KvVorl::instanceOf, next) && look.Enter(next, EnclosingThenDefinition{});
    }
};

// The member path of a path value, which a path has even where its target is gone, as KvCPointer::GetInit
// reads it.
struct MemberPathOfPath {
    static bool Read(const KvRoot& entity, JbSymbol attribute, KvMemberPath& out, std::uint32_t pos) {
        KvBase target;
        return entity.GetPathEntityAndMemberPath(attribute, target, out, pos);
    }
};

} // namespace

bool KvCPointer::GetSemIsVoidPtr(bool& isVoid, KvIMode* mode) const {
    KvIMode word;
    const bool found = Resolve<EnclosingThenDefinition>(*this, KvVorl::isVoidPtr, isVoid, &word);
    if (word.IsIndirect())
        word.SetReadOnly(true);
    if (mode)
        *mode = word;
    return found;
}

bool KvCPointer::GetSemExplicitCast(bool& cast, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::explicitCast, cast, mode);
}

bool KvCPointer::GetSemInit(KvBase& target, KvIMode* mode) const {
    return Resolve<TypeChain, PathEntity>(*this, KvVorl::init, target, mode);
}

bool KvCPointer::GetSemInit(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TypeChain, MemberPathOfPath>(*this, KvVorl::init, path, mode);
}

bool KvSubsystem::GetSemParent(KvSubsystem& parent, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::parent, parent, mode);
}
