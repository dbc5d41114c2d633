#pragma once
// A project in which the tests of types and instances build small type trees.

#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/values.h"

#include <string>

namespace vorltest {

class TypesTest : public ProjectTest {
protected:
    KvBase Top(JbSymbol kind, const std::string& name) { return Make<KvBase>(kind, name); }
    KvBase CBase(const std::string& name) { return Top(KvVorl::cBase, name); }
    /// An entity nested in `parent`.
    KvBase Nested(const KvRoot& parent, JbSymbol kind, const std::string& name) {
        return KvBase(parent.GetEntityPtr()->AddEntity({kind, S(name.c_str())}));
    }
    /// A number type of the empty project ("int", "unsigned char", "float", "bit" ...).
    KvBase Builtin(const std::string& name) {
        return KvBase(manager.GetJbManager().Entity({KvVorl::numberType, S(name.c_str())}));
    }
    /// A number type of `bytes` bytes.
    KvBase Number(const std::string& name, std::int32_t bytes, bool isSigned) {
        KvBase n = Top(KvVorl::numberType, name);
        n.SetByteSize(bytes);
        n.SetBoolean(KvVorl::kv_signed, isSigned);
        return n;
    }
    /// An instance of `type`.
    KvBase InstanceOf(const KvBase& type, const std::string& name) {
        KvBase i = CBase(name);
        i.SetType(type);
        return i;
    }
    /// The last of `n` parameters p0 .. p(n-1), each having the one before as its type and as its element type:
    /// a walk that followed every path anew would take 2^n steps.
    KvBase DoublyLinkedChain(int n) {
        KvBase next = Top(KvVorl::parameter, "p0");
        for (int i = 1; i < n; ++i) {
            KvBase p = Top(KvVorl::parameter, "p" + std::to_string(i));
            p.SetType(next);
            p.SetEntity(KvVorl::elemType, next.GetEntityPtr());
            next = p;
        }
        return next;
    }
    /// A struct tag with one member `name` of type `type`, listed in its members.
    KvBase Struct(const std::string& tagName, const std::string& name, const KvBase& type) {
        KvBase tag = Top(KvVorl::cTag, tagName);
        tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
        KvBase member = Nested(tag, KvVorl::cBase, name);
        member.SetType(type);
        KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
        return tag;
    }
};

// The flag words of the value origin, spelled as the tests expect them.
constexpr std::int32_t V = KvIMode::valid, R = KvIMode::readOnly, I = KvIMode::indirect, T = KvIMode::inTemplate;

} // namespace vorltest
