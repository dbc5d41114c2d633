// Feeds texts to the parser of value expressions, in a project with a few defines to name. A text that is
// refused leaves the stored expression as it was. A text that is stored prints as a text that is stored again as
// the same expression: it prints alike, and evaluates to the same bits and type, or fails alike.

#include "kestrin/notification.h"
#include "vorl/cdesc.h"
#include "vorl/manager.h"

#include "ormlib/manager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Quiet : JbNotification {
    int Message(int significance, int, std::uint32_t, const std::string&, int) override { return significance; }
};

struct Project {
    Quiet quiet;
    KvManager manager{&quiet};
    KvValExpression first, again;

    Project() {
        char pattern[] = "/tmp/fuzz_expression.XXXXXX";
        if (!mkdtemp(pattern) || !manager.New(std::string(pattern) + "/project", false, false, true))
            std::abort();
        Integer("A", 5, false);
        Integer("Z", 0, false);
        Integer("H", -1, true);
        Real("R", 2.5);
        Embedded("S", KvVorl::valString);
        Define("N");
        Expression("E", "A * 2 + H");
        Expression("C", "C + 1");
        // A chain that is exponential unless each define is evaluated once, and that ends beyond the bound.
        Integer("D0", 1, false);
        for (int i = 1; i <= 70; ++i) {
            std::string before = "D" + std::to_string(i - 1);
            Expression("D" + std::to_string(i), before + " + " + before);
        }
        first = Define("first").GetExpressionValue();
        again = Define("again").GetExpressionValue();
    }

    KvCDefine Define(const std::string& name) {
        JbEntityPtr e = manager.GetJbManager().AddEntity({KvVorl::cDefine, JbSymbol::Intern(name)});
        if (!e)
            std::abort();
        return KvCDefine(e);
    }
    JbEntityPtr Embedded(const std::string& name, JbSymbol kind) {
        return Define(name)
            .GetEntityPtr()
            ->Attribute(KvVorl::value)
            ->AddEmbedded(JbAttribute::append, {kind, JbSymbol()});
    }
    void Integer(const std::string& name, std::int32_t value, bool hex) {
        JbEntityPtr v = Embedded(name, KvVorl::valInt);
        v->Attribute(KvVorl::value)->AddLong(JbAttribute::append, value);
        if (hex)
            KvCDefine(manager.GetJbManager().Entity({KvVorl::cDefine, JbSymbol::Intern(name)}))
                .SetBoolean(KvVorl::displayIntValueInHex, true);
    }
    void Real(const std::string& name, double value) {
        Embedded(name, KvVorl::valReal)->Attribute(KvVorl::value)->AddDouble(JbAttribute::append, value);
    }
    void Expression(const std::string& name, const std::string& text) {
        if (!Define(name).GetExpressionValue().SetExpression(text))
            std::abort();
    }
};

Project& TheProject() {
    static Project* project = new Project;
    return *project;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Project& p = TheProject();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string before = p.first.ToString();
    if (!p.first.SetExpression(text)) {
        if (p.first.ToString() != before)
            std::abort();
        return 0;
    }
    std::string printed = p.first.ToString();
    if (!p.again.SetExpression(printed) || p.again.ToString() != printed)
        std::abort();
    KvValExpression::EValType firstType = KvValExpression::ValTypeNone, againType = KvValExpression::ValTypeNone;
    double firstValue = p.first.CalculateValue(firstType);
    double againValue = p.again.CalculateValue(againType);
    if (firstType != againType || std::memcmp(&firstValue, &againValue, sizeof(double)) != 0)
        std::abort();
    return 0;
}
