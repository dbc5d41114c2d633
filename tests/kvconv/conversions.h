/*
 * Builds conversion entities in a test project, so that a test states just the kind, rows or
 * coefficients it needs. Table and Rational both go through Conversion, which creates the entity
 * and sets its kind before they add their values. Elements works the other way and lists what a
 * finished conversion object holds, for comparison with expected rows.
 */
#pragma once
// A project with conversions made through the public interface.

#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/values.h"

#include <string>
#include <utility>
#include <vector>

namespace vorltest {

using Rows = std::vector<std::pair<double, double>>;

class ConversionTest : public ProjectTest {
protected:
    KvConversion Conversion(const std::string& name, JbSymbol kind, bool real = false) {
        KvConversion c = Make<KvConversion>(KvVorl::conversion, name);
        c.SetKind(kind);
        // The flag is written only on request, so by default the helper sets nothing about real
        // values on the entity.
        if (real)
            c.SetIsReal(true);
        return c;
    }
    KvConversion Table(const std::string& name, JbSymbol kind, const Rows& rows, bool real = false) {
        KvConversion c = Conversion(name, kind, real);
        KvIntRealTable table = c.GetIntRealTable();
        for (auto [internal, physical] : rows)
            table.Add(internal, physical);
        return c;
    }
    /// A rational function with the given coefficients, (a·x² + b·x + c) / (d·x² + e·x + f).
    KvConversion Rational(const std::string& name, std::initializer_list<double> coefficients) {
        KvConversion c = Conversion(name, KvVorl::rationalFunction);
        KvCoefficientsTable table = c.GetCoefficients();
        for (double k : coefficients)
            table.Add(k);
        return c;
    }
    KvNumberType Number(const std::string& name) {
        KvRoot found;
        // A failed lookup is recorded but does not end the helper, which still wraps whatever
        // pointer found then holds.
        EXPECT_TRUE(manager.GetDefinition(found, KvVorl::numberType, S(name.c_str()))) << name;
        return KvNumberType(found.GetEntityPtr());
    }
    /// A measurement of the given element type.
    KvBase Measurement(const std::string& name, const KvRoot& type) {
        KvBase m = Make<KvBase>(KvVorl::online, name);
        m.SetEntity(KvVorl::elemType, type.GetEntityPtr());
        return m;
    }
    static Rows Elements(const KvIConversion& conv) {
        Rows rows;
        // Size() builds a formula's approximation on demand, so a formula is listed by its points.
        for (unsigned int i = 0; i < conv.Size(); ++i)
            rows.emplace_back(conv.GetInt1(i), conv.GetReal(i));
        return rows;
    }
};

} // namespace vorltest
