/*
 * Copies an empty project, fills the copy with generated content through the entity manager and
 * saves it; two helpers then count its configuration units and edit one of its objects.
 * WriteProject opens the copy and hands its manager to a Builder, which adds units, shared items,
 * conversions and objects in that order. The content links its items by index, so the builder
 * keeps the created entities in vectors of the same order and later steps resolve the indexes
 * through them. A step that reports failure ends the whole run with the reason in `error`.
 */
#include "ormside.h"

#include "kestrin/filesystem.h"
#include "vorl/iterators.h"
#include "vorl/project.h"

#include <vector>

namespace fs = JbFileSystem;

namespace bench {
namespace {

JbSymbol S(std::string_view text) { return JbSymbol::Intern(text); }

// The names of the schema that the content uses, interned once.
struct Names {
    JbSymbol numberType = S("numberType"), memRegion = S("memRegion"), numFormat = S("numFormat"),
             physUnit = S("physUnit"), conversion = S("conversion"), calFunction = S("calFunction"),
             mlString = S("mlString"), valReal = S("valReal"), integer = S("integer"), axisRef = S("axisRef"),
             path = S("path"), intRealItem = S("intRealItem"), mappingElement = S("mappingElement");
    // Shared indexes this by position in the content's schemes, Objects by the value of
    // ObjectKind, so both orders must agree. The qualified name is needed because the member hides
    // the array of the same name.
    JbSymbol schemeKinds[4] = {S(bench::schemeKinds[0]), S(bench::schemeKinds[1]), S(bench::schemeKinds[2]),
                               S(bench::schemeKinds[3])};
    JbSymbol configurationUnit = S("configurationUnit");
    // `typedef_` and `isSigned` differ from their texts because those texts are C++ keywords.
    JbSymbol description = S("description"), value = S("value"), elemType = S("elemType"),
             memoryRegion = S("memoryRegion"), mappingScheme = S("mappingScheme"), byteOffset = S("byteOffset"),
             lowerLimit = S("lowerLimit"), upperLimit = S("upperLimit"), axisSize = S("axisSize"), axes = S("axes"),
             axis = S("axis"), entity = S("entity"), typedef_ = S("typedef"), builtin = S("builtin"),
             isSigned = S("signed"), isReal = S("isReal"), byteSize = S("byteSize"), regionType = S("regionType"),
             startAddress = S("startAddress"), dataFormat = S("dataFormat"), kind = S("kind"), formula = S("formula"),
             inverseFormula = S("inverseFormula"), coefficients = S("coefficients"), intRealTable = S("intRealTable"),
             intValue = S("int"), realValue = S("real"), mappingElements = S("mappingElements"),
             rangeMin = S("rangeMin"), rangeMax = S("rangeMax"), physMin = S("physMin"), physMax = S("physMax");
};

// The local static interns the names on the first call, not during static initialisation, as long
// as no global object calls it.
const Names& N() {
    static const Names names;
    return names;
}

// Holds the manager and the content by reference, so both must outlive it. It is meant for one
// Build, which fills the vectors by appending.
class Builder {
public:
    Builder(JbEntityManager& manager, const Content& content) : manager_(manager), content_(content) {}

    bool Build(std::string& error);

private:
    // Looks an enumerator up and never creates one; the result is null if the manager does not
    // find it. The pointer does not own the entity and relies on the manager keeping it.
    JbEntity* Enumerator(const char* kind, const std::string& name) {
        JbEntityPtr e = manager_.Entity({S(kind), S(name)});
        return e.get();
    }
    // A top-level entity in `unit`; one the empty project defines already is taken as it is.
    JbEntityPtr Define(JbSymbol kind, const std::string& name, std::uint32_t unit, bool& fresh) {
        JbEntityKey key{kind, S(name)};
        // An existing entity keeps its own unit, and `unit` is ignored. Callers test `fresh`
        // before appending attributes, which would otherwise be added to those already there.
        if (JbEntityPtr existing = manager_.Entity(key)) {
            fresh = false;
            return existing;
        }
        JbEntityPtr e = manager_.AddEntity(key);
        // Indexes `units_`, so Build must have added the units first. Shared puts most of its
        // items in unit 0, so the content needs at least one unit.
        e->RecursiveSetToUnit(units_[unit], true);
        fresh = true;
        return e;
    }
    JbEntityPtr Define(JbSymbol kind, const std::string& name, std::uint32_t unit) {
        bool fresh = false;
        return Define(kind, name, unit, fresh);
    }
    // Like the helpers below, this appends and never replaces: repeated calls on one attribute
    // build a list in call order, and a second call on a single-valued one would add a second
    // value.
    static void Ref(JbEntity& e, JbSymbol attribute, JbEntity* target) {
        e.Attribute(attribute)->AddEntity(JbAttribute::append, target);
    }
    // The embedded entity has a kind but an empty name, and is returned so that the caller can
    // fill it.
    static JbEntityPtr Embed(JbEntity& e, JbSymbol attribute, JbSymbol kind) {
        return e.Attribute(attribute)->AddEmbedded(JbAttribute::append, {kind, JbSymbol()});
    }
    static void Real(JbEntity& e, JbSymbol attribute, double v) {
        e.Attribute(attribute)->AddDouble(JbAttribute::append, v);
    }
    static void Integer(JbEntity& e, JbSymbol attribute, std::int32_t v) {
        e.Attribute(attribute)->AddLong(JbAttribute::append, v);
    }

    void Shared();
    void Conversions();
    void Objects();

    JbEntityManager& manager_;
    const Content& content_;
    std::vector<JbUnit*> units_;
    // Each vector runs parallel to the content list it was made from, so an entity must be added
    // even when it existed already, or later indexes would shift.
    std::vector<JbEntityPtr> types_, formats_, physUnits_, regions_, schemes_, conversions_, functions_, objects_;
};

bool Builder::Build(std::string& error) {
    for (const std::string& name : content_.units) {
        JbUnit* unit = manager_.AddUnit(S(name));
        if (!unit) {
            error = "cannot add the unit " + name;
            return false;
        }
        // The position here is the unit number that the content's objects carry.
        units_.push_back(unit);
        // Each unit is mirrored by a configuration unit in the project description, as the empty project's are.
        JbEntityPtr mirror = manager_.AddEntity({N().configurationUnit, S(name)});
        if (!mirror) {
            error = "cannot add the configuration unit " + name;
            return false;
        }
        mirror->RecursiveSetToUnit(manager_.GetProDat(), true);
    }
    // Probes one enumerator of each of three kinds before anything refers to them, so that an
    // unsuitable empty project ends with a message.
    JbEntity* yes = Enumerator("boolean", "true");
    if (!yes || !Enumerator("conversionKind", "formula") || !Enumerator("memRegionType", "romData")) {
        error = "the empty project lacks the enumerators";
        return false;
    }
    // Objects reads what the other two have stored, so it must come last.
    Shared();
    Conversions();
    Objects();
    return true;
}

void Builder::Shared() {
    const Names& n = N();
    JbEntity* yes = Enumerator("boolean", "true");
    JbEntity* no = Enumerator("boolean", "false");
    for (const NumberType& t : content_.types) {
        bool fresh = false;
        JbEntityPtr e = Define(n.numberType, t.name, 0, fresh);
        if (fresh) {
            Ref(*e, n.typedef_, yes);
            Ref(*e, n.builtin, yes);
            Ref(*e, n.isSigned, t.isSigned ? yes : no);
            Ref(*e, n.isReal, t.isReal ? yes : no);
            Integer(*e, n.byteSize, t.byteSize);
            // The limits go in as doubles because the 4294967295 of "unsigned long" does not fit
            // the 32-bit integer that Integer takes.
            Real(*e, n.lowerLimit, t.lower);
            Real(*e, n.upperLimit, t.upper);
        }
        types_.push_back(e);
    }
    for (const std::string& f : content_.formats)
        formats_.push_back(Define(n.numFormat, f, 0));
    for (const std::string& u : content_.physUnits)
        physUnits_.push_back(Define(n.physUnit, u, 0));
    for (const Region& r : content_.regions) {
        JbEntityPtr e = Define(n.memRegion, r.name, 0);
        Ref(*e, n.regionType, Enumerator("memRegionType", r.regionType));
        Integer(*e, n.startAddress, r.start);
        Integer(*e, n.byteSize, r.size);
        Ref(*e, n.dataFormat, Enumerator("memDataFormat", "intel"));
        regions_.push_back(e);
    }
    for (std::size_t k = 0; k < content_.schemes.size(); ++k) {
        bool fresh = false;
        // All the schemes are named "1" and differ only in kind, which is part of the key, so they
        // stay separate entities.
        JbEntityPtr e = Define(n.schemeKinds[k], content_.schemes[k], 0, fresh);
        if (fresh) {
            JbEntityPtr element = Embed(*e, n.mappingElements, n.mappingElement);
            Ref(*element, n.kind, Enumerator("mappingElementKind", "values"));
        }
        schemes_.push_back(e);
    }
    for (std::size_t i = 0; i < content_.functions.size(); ++i)
        functions_.push_back(Define(n.calFunction, content_.functions[i], content_.UnitOfShared(i)));
}

void Builder::Conversions() {
    const Names& n = N();
    // Indexed by the value of ConversionKind, so the order must follow that enumeration.
    static const char* const kindNames[] = {"formula", "rationalFunction", "interpolationTable"};
    for (std::size_t i = 0; i < content_.conversions.size(); ++i) {
        const Conversion& c = content_.conversions[i];
        JbEntityPtr e = Define(n.conversion, c.name, content_.UnitOfShared(i));
        Ref(*e, n.kind, Enumerator("conversionKind", kindNames[static_cast<std::size_t>(c.kind)]));
        switch (c.kind) {
        case ConversionKind::formula:
            e->Attribute(n.formula)->AddString(JbAttribute::append, c.formula);
            e->Attribute(n.inverseFormula)->AddString(JbAttribute::append, c.inverse);
            // The range of a formula lies on the internal side and ends at 255, while that of a
            // rational function is physical: with offset -25 and factor 0.5 it runs from -25 to
            // 102.5.
            Real(*e, n.rangeMin, c.lower);
            Real(*e, n.rangeMax, c.upper);
            break;
        case ConversionKind::rationalFunction:
            for (double v : c.numbers)
                Real(*e, n.coefficients, v);
            Real(*e, n.physMin, c.lower);
            Real(*e, n.physMax, c.upper);
            break;
        case ConversionKind::interpolationTable:
            // The numbers are pairs of internal and physical value, so 12 numbers give 6 rows.
            // Testing `p + 1` keeps an empty list from underflowing and leaves out a last number
            // without a partner.
            for (std::size_t p = 0; p + 1 < c.numbers.size(); p += 2) {
                JbEntityPtr row = Embed(*e, n.intRealTable, n.intRealItem);
                Real(*row, n.intValue, c.numbers[p]);
                Real(*row, n.realValue, c.numbers[p + 1]);
            }
            break;
        }
        conversions_.push_back(e);
    }
}

void Builder::Objects() {
    const Names& n = N();
    objects_.reserve(content_.objects.size());
    for (const Object& o : content_.objects) {
        // Object names end in the object's number, so no two objects of the content share a key.
        JbEntityPtr e = Define(S(KindName(o.kind)), o.name, o.unit);
        JbEntityPtr text = Embed(*e, n.description, n.mlString);
        text->Attribute(n.value)->AddString(JbAttribute::append, o.description);
        Ref(*e, n.elemType, types_[o.type].get());
        Ref(*e, n.conversion, conversions_[o.conversion].get());
        Ref(*e, n.numFormat, formats_[o.format].get());
        Ref(*e, n.physUnit, physUnits_[o.physUnit].get());
        Ref(*e, n.memoryRegion, regions_[o.region].get());
        Ref(*e, n.mappingScheme, schemes_[static_cast<std::size_t>(o.kind)].get());
        Ref(*e, n.calFunction, functions_[o.function].get());
        Integer(*e, n.byteOffset, o.address);
        Real(*e, n.lowerLimit, o.lower);
        Real(*e, n.upperLimit, o.upper);
        if (o.kind == ObjectKind::axis) {
            JbEntityPtr size = Embed(*e, n.axisSize, n.integer);
            Integer(*size, n.value, static_cast<std::int32_t>(axisPoints));
        }
        if (o.kind == ObjectKind::map) {
            for (std::uint32_t axis : o.axes) {
                JbEntityPtr slot = Embed(*e, n.axes, n.axisRef);
                JbEntityPtr place = Embed(*slot, n.axis, n.path);
                // The axis must already be in `objects_`. It is, because the content puts a unit's
                // axes before its maps and this loop keeps that order.
                Ref(*place, n.entity, objects_[axis].get());
            }
        }
        // The stored form of initial values: a scalar or a row in one valReal, a map's rows in one each.
        for (std::size_t first = 0; first < o.values.size(); first += axisPoints) {
            // A measurement has no values and gets no row, a parameter's single value gives a row
            // of one, and a map gives `axisPoints` rows of `axisPoints` values.
            JbEntityPtr row = Embed(*e, n.value, n.valReal);
            for (std::size_t i = first; i < o.values.size() && i < first + axisPoints; ++i)
                Real(*row, n.value, o.values[i]);
        }
        objects_.push_back(e);
    }
}

bool CopyDirectory(const std::string& from, const std::string& to, std::string& error) {
    std::vector<fs::DirectoryEntry> entries;
    if (!fs::MakeDirectory(to) || !fs::ListDirectory(from, entries)) {
        error = "cannot make " + to + ": " + fs::LastError();
        return false;
    }
    for (const fs::DirectoryEntry& e : entries) {
        // Only the plain files at the top level are copied; subdirectories and links are left out
        // without an error.
        if (e.isDirectory || e.isLink)
            continue;
        if (!fs::CopyFile(from + "/" + e.name, to + "/" + e.name)) {
            error = "cannot copy " + e.name + ": " + fs::LastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool Database::Open(const std::string& directory) { return project.Open(directory); }

bool Database::Save() { return project.Save(); }

std::uint32_t ConfigurationUnits(const Database& db) {
    std::uint32_t count = 0;
    // The root takes a non-const manager, hence the cast; the loop itself only counts.
    KvRoot root(JbEntityPtr(const_cast<JbEntityManager*>(&db.manager)), true);
    for (auto it = root.GetRootIterator(S("configurationUnit"), true); !it.bEndOfList(); it.Next(true))
        ++count;
    return count;
}

bool WriteProject(const Content& content, const std::string& emptyProject, const std::string& directory,
                  std::string& error) {
    if (!CopyDirectory(emptyProject, directory, error))
        return false;
    Database db;
    if (!db.Open(directory)) {
        error = "cannot open the empty project: " + db.notification.messages;
        return false;
    }
    {
        // The block ends the builder, and with it the entity pointers it holds, before the project
        // is saved.
        Builder builder(db.manager, content);
        if (!builder.Build(error))
            return false;
    }
    if (!db.Save()) {
        error = "cannot save the reference project: " + db.notification.messages;
        return false;
    }
    return true;
}

void EditUnit(Database& db, const Content& content, std::uint32_t unit) {
    // `unit` must be one of the content's units. The object is found again by the kind and name
    // that Builder::Objects defined it with.
    const Object& o = content.objects[static_cast<std::size_t>(unit) * objectsPerUnit];
    JbEntityPtr e = db.manager.Entity({S(KindName(o.kind)), S(o.name)});
    JbAttributePtr limit = e->Attribute(N().upperLimit);
    double now = 0;
    limit->GetDouble(0, now);
    // Switches between two values: a limit of 102.5 becomes 103.5 on one call and 102.5 again on
    // the next. The change stays in memory until the caller saves.
    limit->SetDouble(0, now == o.upper ? o.upper + 1 : o.upper);
}

} // namespace bench
