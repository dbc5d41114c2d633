#pragma once
// Struct and array types and instances for the navigator's tests, and member paths built from steps.

#include "kvbase/fixture.h"
#include "vorl/navigator.h"

#include <string>
#include <tuple>
#include <vector>

namespace vorltest {

// struct S { int a; int grid[4][5]; struct T { int x; } t; };  S inst; S arr[3]; int grid2[4][5];
class NavigatorTest : public TypesTest {
protected:
    KvBase intType, s, t, inst, arr, grid2;

    void SetUp() override {
        TypesTest::SetUp();
        intType = Builtin("int");
        t = Struct("T", "x", intType);
        s = Struct("S", "a", intType);
        AddMember(s, "grid", intType).GetArraySize().AddInteger(4);
        AddMember(s, "grid", intType).GetArraySize().AddInteger(5);
        AddMember(s, "t", t);
        inst = InstanceOf(s, "inst");
        arr = InstanceOf(s, "arr");
        arr.GetArraySize().AddInteger(3);
        grid2 = InstanceOf(intType, "grid2");
        grid2.GetArraySize().AddInteger(4);
        grid2.GetArraySize().AddInteger(5);
    }

    /// The member `name` of tag `tag` (added when missing), of type `type`.
    KvBase AddMember(const KvBase& tag, const std::string& name, const KvBase& type) {
        KvBase member;
        if (tag.GetDefinition(member, KvVorl::cBase, S(name.c_str())))
            return member;
        member = Nested(tag, KvVorl::cBase, name);
        member.SetType(type);
        KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
        return member;
    }

    KvBase Definition(const KvBase& tag, const char* name) {
        KvBase member;
        EXPECT_TRUE(tag.GetDefinition(member, KvVorl::cBase, S(name)));
        return member;
    }

    /// A materialised member `name` of `owner`, listed in its compound members and linked to `definition`.
    KvBase Materialise(KvBase owner, const std::string& name, const KvBase& definition) {
        const JbSymbol kind = name[0] == '[' ? owner.TypeName() : definition.TypeName();
        KvBase member = Nested(owner, kind, name);
        owner.GetCompoundMembers().AddBase(member);
        member.SetInstanceOf(definition);
        return member;
    }

    /// A member path of integers and members, held by a path value of a scratch instance.
    KvMemberPath Path(const std::vector<std::tuple<int, KvBase>>& steps) {
        KvBase holder = Top(KvVorl::cPointer, "holder" + std::to_string(++paths_));
        KvMemberPath written = holder.SetPathEntityAndGetMemberPath(KvVorl::init, inst);
        for (const auto& [index, member] : steps)
            if (member.GetEntityPtr())
                written.AddBase(member);
            else
                written.AddInteger(index);
        return written;
    }

private:
    int paths_ = 0;
};

inline std::tuple<int, KvBase> Index(int i) { return {i, KvBase()}; }
inline std::tuple<int, KvBase> Member(const KvBase& m) { return {0, m}; }

} // namespace vorltest
