/*
 * Writes the reference content as one XML file, reads such a file back with its references
 * resolved, and saves an opened document again. Writing files the shared definitions and the
 * objects under unit elements and refers to other elements by name. Opening walks the parsed tree
 * twice: the first walk indexes the elements by kind and name, the second converts numbers and
 * looks names up, so an element may refer to one that comes later. The numbers go into one vector,
 * where an object finds its values by start and count. The index keys are views into the
 * document's text, so the document must not change while a Reader works.
 */
#include "yardstick.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace bench {
namespace {

// ------------------------------------------------------------------------------------------------------------
// Writing

std::string Shortest(double value) {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough and the error code goes unchecked. to_chars adds no terminating null, hence
    // the length from r.ptr.
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Puts one blank between numbers and none at the ends, the form that Reader::Numbers takes apart:
// 1 and 2.5 become "1 2.5".
std::string List(const std::vector<double>& numbers) {
    std::string out;
    for (double v : numbers) {
        if (!out.empty())
            out.push_back(' ');
        out += Shortest(v);
    }
    return out;
}

void Set(pugi::xml_node e, const char* name, const std::string& value) {
    e.append_attribute(name).set_value(value.c_str());
}
void Set(pugi::xml_node e, const char* name, double value) { Set(e, name, Shortest(value)); }
// Integers need their own overload: as a double, 100000 would be written in its shortest form,
// "1e+05", and the integer conversion in Reader::Number would stop at the e and refuse it.
void Set(pugi::xml_node e, const char* name, std::int32_t value) { Set(e, name, std::to_string(value)); }

// The definition of a scheme and the objects that refer to it both take their text from here, so
// the two match when Resolve looks the name up.
std::string SchemeKey(std::size_t kind, const Content& c) {
    return std::string(schemeKinds[kind]) + ":" + c.schemes[kind];
}

pugi::xml_node Named(pugi::xml_node unit, const char* kind, const std::string& name) {
    pugi::xml_node e = unit.append_child(kind);
    Set(e, "name", name);
    return e;
}

// The types, formats, units, regions and schemes lie in the first unit, as the project has them.
void WriteShared(const Content& c, pugi::xml_node first, const std::vector<pugi::xml_node>& units) {
    for (const NumberType& t : c.types) {
        pugi::xml_node e = Named(first, "numberType", t.name);
        Set(e, "byteSize", t.byteSize);
        Set(e, "signed", std::string(t.isSigned ? "true" : "false"));
        Set(e, "isReal", std::string(t.isReal ? "true" : "false"));
        Set(e, "lowerLimit", t.lower);
        Set(e, "upperLimit", t.upper);
    }
    for (const std::string& f : c.formats)
        Named(first, "numFormat", f);
    for (const std::string& u : c.physUnits)
        Named(first, "physUnit", u);
    for (const Region& r : c.regions) {
        pugi::xml_node e = Named(first, "memRegion", r.name);
        Set(e, "regionType", r.regionType);
        Set(e, "startAddress", r.start);
        Set(e, "byteSize", r.size);
        Set(e, "dataFormat", std::string("intel"));
    }
    for (const std::string& u : c.units)
        Named(first, "configurationUnit", u);
    // Schemes of different kinds share names: the key is the kind and the name.
    for (std::size_t k = 0; k < c.schemes.size(); ++k) {
        pugi::xml_node e = Named(first, "mappingScheme", SchemeKey(k, c));
        Set(e, "elements", std::string("values"));
    }
    // Functions and conversions are dealt out to the units in turn: with 3 units, number 4 goes to
    // unit 4 % 3 = 1.
    for (std::size_t i = 0; i < c.functions.size(); ++i)
        Named(units[c.UnitOfShared(i)], "calFunction", c.functions[i]);
    // Indexed by the value of ConversionKind, so the names must keep the order of its enumerators.
    static const char* const conversionKinds[] = {"formula", "rationalFunction", "interpolationTable"};
    for (std::size_t i = 0; i < c.conversions.size(); ++i) {
        const Conversion& v = c.conversions[i];
        pugi::xml_node e = Named(units[c.UnitOfShared(i)], "conversion", v.name);
        Set(e, "kind", std::string(conversionKinds[static_cast<std::size_t>(v.kind)]));
        if (v.kind == ConversionKind::formula) {
            Set(e, "formula", v.formula);
            Set(e, "inverseFormula", v.inverse);
        } else {
            Set(e, v.kind == ConversionKind::rationalFunction ? "coefficients" : "table", List(v.numbers));
        }
        if (v.kind != ConversionKind::interpolationTable) {
            Set(e, "min", v.lower);
            Set(e, "max", v.upper);
        }
    }
}

// ------------------------------------------------------------------------------------------------------------
// Opening

enum Table {
    numberTypes,
    numFormats,
    physUnits,
    memRegions,
    mappingSchemes,
    calFunctions,
    conversions,
    objects,
    configurationUnits,
    // Must stay last: its value, 9, is the length of Reader's index_ array, and no element is
    // filed under it.
    none
};
using Index = std::unordered_map<std::string_view, pugi::xml_node>;

// The four object kinds share one table, so an axis and a parameter cannot have the same name, and
// a map's axes are found there. They stand first, so an object's element is recognised after at
// most four comparisons.
Table TableOf(const char* element) {
    static const std::pair<const char*, Table> tables[] = {{"online", objects},
                                                           {"parameter", objects},
                                                           {"axis", objects},
                                                           {"map", objects},
                                                           {"conversion", conversions},
                                                           {"calFunction", calFunctions},
                                                           {"numFormat", numFormats},
                                                           {"physUnit", physUnits},
                                                           {"numberType", numberTypes},
                                                           {"memRegion", memRegions},
                                                           {"mappingScheme", mappingSchemes},
                                                           {"configurationUnit", configurationUnits}};
    for (const auto& [name, table] : tables)
        if (std::strcmp(name, element) == 0)
            return table;
    return none;
}

// Fills a project and an error text that belong to the caller. One Reader serves one call of Read:
// the index is kept, so a second call would report the first element as defined twice.
class Reader {
public:
    Reader(XmlProject& project, std::string& error) : project_(project), error_(error) {}

    bool Read();

private:
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }
    bool Resolve(Table table, const char* name, pugi::xml_node& target) {
        auto found = index_[table].find(name);
        if (found == index_[table].end())
            return Fail(std::string("unresolved reference to ") + name);
        target = found->second;
        return true;
    }
    // Succeeds only if the whole text is one number. "12x" converts to 12 but leaves r.ptr at the
    // x and fails, as do an empty text, a leading blank and a value out of T's range.
    template <class T> bool Number(const char* text, T& value) {
        const char* end = text + std::strlen(text);
        auto r = std::from_chars(text, end, value);
        if (r.ec != std::errc() || r.ptr != end)
            return Fail(std::string("not a number: ") + text);
        return true;
    }
    // A list of numbers separated by blanks, appended to the project's numbers.
    bool Numbers(const char* text, std::uint32_t& count) {
        const char* end = text + std::strlen(text);
        count = 0;
        // With "1 2.5" the first round reads 1 and steps over the blank, the second reads 2.5 and
        // reaches the end, so count is 2. A second blank in a row fails, since from_chars skips
        // none. Numbers read before a failure stay in the project.
        for (const char* p = text; p < end;) {
            double v = 0;
            auto r = std::from_chars(p, end, v);
            if (r.ec != std::errc() || (r.ptr != end && *r.ptr != ' '))
                return Fail(std::string("not a list of numbers: ") + text);
            project_.numbers.push_back(v);
            ++count;
            p = r.ptr == end ? end : r.ptr + 1;
        }
        return true;
    }
    bool Object(pugi::xml_node e);
    bool Other(pugi::xml_node e);

    XmlProject& project_;
    std::string& error_;
    Index index_[none];
};

bool Reader::Read() {
    pugi::xml_node root = project_.document.child("project");
    std::size_t objectCount = 0;
    for (pugi::xml_node unit : root.children("unit"))
        for (pugi::xml_node e : unit.children()) {
            Table t = TableOf(e.name());
            if (t == none)
                return Fail(std::string("unknown element ") + e.name());
            if (!index_[t].emplace(e.attribute("name").value(), e).second)
                return Fail(std::string("defined twice: ") + e.attribute("name").value());
            objectCount += t == objects;
        }
    project_.objects.reserve(objectCount);
    // An estimate, not a limit. In the reference mix 100 objects hold 45 + 3 * 8 + 2 * 64 = 197
    // values, about two each, so four leave room for further numbers.
    project_.numbers.reserve(objectCount * 4);
    for (pugi::xml_node unit : root.children("unit"))
        for (pugi::xml_node e : unit.children())
            if (!(TableOf(e.name()) == objects ? Object(e) : Other(e)))
                return false;
    return true;
}

bool Reader::Object(pugi::xml_node e) {
    // The reference holds through the loop because nothing there appends to objects. An attribute
    // that is absent goes unreported and leaves its field at the default.
    XmlObject& o = project_.objects.emplace_back();
    o.node = e;
    for (pugi::xml_attribute a : e.attributes()) {
        const char* name = a.name();
        const char* value = a.value();
        bool ok = true;
        if (!std::strcmp(name, "name") || !std::strcmp(name, "description"))
            continue;
        else if (!std::strcmp(name, "elemType"))
            ok = Resolve(numberTypes, value, o.elemType);
        else if (!std::strcmp(name, "conversion"))
            ok = Resolve(conversions, value, o.conversion);
        else if (!std::strcmp(name, "numFormat"))
            ok = Resolve(numFormats, value, o.numFormat);
        else if (!std::strcmp(name, "physUnit"))
            ok = Resolve(physUnits, value, o.physUnit);
        else if (!std::strcmp(name, "memoryRegion"))
            ok = Resolve(memRegions, value, o.memoryRegion);
        else if (!std::strcmp(name, "mappingScheme"))
            ok = Resolve(mappingSchemes, value, o.mappingScheme);
        else if (!std::strcmp(name, "calFunction"))
            ok = Resolve(calFunctions, value, o.calFunction);
        else if (!std::strcmp(name, "address"))
            ok = Number(value, o.address);
        else if (!std::strcmp(name, "lowerLimit"))
            ok = Number(value, o.lower);
        else if (!std::strcmp(name, "upperLimit"))
            ok = Number(value, o.upper);
        else if (!std::strcmp(name, "axisSize")) {
            // Converted so that a bad number is refused, but not kept: the number of points read
            // is in valueCount.
            std::int32_t size = 0;
            ok = Number(value, size);
        } else if (!std::strcmp(name, "value")) {
            // Taken before Numbers appends, and kept as an index because the vector may move as it
            // grows. If 10 numbers are stored and a map brings 64, firstValue is 10 and the next
            // list starts at 74.
            o.firstValue = static_cast<std::uint32_t>(project_.numbers.size());
            ok = Numbers(value, o.valueCount);
        } else if (!std::strcmp(name, "axes")) {
            std::string_view list = value;
            std::size_t blank = list.find(' ');
            if (blank == std::string_view::npos)
                return Fail("a map needs two axes");
            // The first name needs a copy to end in a null, the second already runs to the end of
            // the attribute. The split is at the first blank, so the first axis name cannot
            // contain one.
            ok = Resolve(objects, std::string(list.substr(0, blank)).c_str(), o.axes[0]) &&
                 Resolve(objects, value + blank + 1, o.axes[1]);
        } else {
            ok = Fail(std::string("unknown attribute ") + name);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Integers are converted only to check them, while the real numbers are stored. Unlike in Object,
// an attribute not named here is passed over without an error.
bool Reader::Other(pugi::xml_node e) {
    std::uint32_t count = 0;
    std::int32_t integer = 0;
    double real = 0;
    for (pugi::xml_attribute a : e.attributes()) {
        const char* name = a.name();
        bool ok = true;
        if (!std::strcmp(name, "coefficients") || !std::strcmp(name, "table"))
            ok = Numbers(a.value(), count);
        else if (!std::strcmp(name, "byteSize") || !std::strcmp(name, "startAddress"))
            ok = Number(a.value(), integer);
        else if (!std::strcmp(name, "lowerLimit") || !std::strcmp(name, "upperLimit") || !std::strcmp(name, "min") ||
                 !std::strcmp(name, "max"))
            ok = Number(a.value(), real);
        // real outlives the round, so it is set back to 0 as it is stored; otherwise the next
        // attribute would store it again. A min of 2 and a max of 5 add 2, then 5.
        if (ok && real != 0)
            project_.numbers.push_back(std::exchange(real, 0));
        if (!ok)
            return false;
    }
    return true;
}

// pugixml's write returns nothing, so a short write is remembered in failed_ until the saving is
// over. The file stays the caller's to close.
class FileWriter : public pugi::xml_writer {
public:
    explicit FileWriter(std::FILE* file) : file_(file) {}
    void write(const void* data, std::size_t size) override { failed_ |= std::fwrite(data, 1, size, file_) != size; }
    bool Failed() const { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

} // namespace

bool WriteXml(const Content& c, const std::string& file, std::string& error) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("project");
    std::vector<pugi::xml_node> units;
    for (const std::string& name : c.units) {
        pugi::xml_node u = root.append_child("unit");
        Set(u, "name", name);
        units.push_back(u);
    }
    // Must come before WriteShared, which takes units[0] and divides by the number of units.
    if (units.empty()) {
        error = "the content has no unit";
        return false;
    }
    WriteShared(c, units[0], units);
    for (const Object& o : c.objects) {
        pugi::xml_node e = Named(units[o.unit], KindName(o.kind), o.name);
        Set(e, "description", o.description);
        Set(e, "elemType", c.types[o.type].name);
        Set(e, "conversion", c.conversions[o.conversion].name);
        Set(e, "numFormat", c.formats[o.format]);
        Set(e, "physUnit", c.physUnits[o.physUnit]);
        Set(e, "memoryRegion", c.regions[o.region].name);
        Set(e, "mappingScheme", SchemeKey(static_cast<std::size_t>(o.kind), c));
        Set(e, "calFunction", c.functions[o.function]);
        Set(e, "address", o.address);
        Set(e, "lowerLimit", o.lower);
        Set(e, "upperLimit", o.upper);
        // The cast picks the integer overload of Set; an unsigned argument would fit the double
        // and the integer one equally well and not compile.
        if (o.kind == ObjectKind::axis)
            Set(e, "axisSize", static_cast<std::int32_t>(axisPoints));
        if (o.kind == ObjectKind::map)
            Set(e, "axes", c.objects[o.axes[0]].name + " " + c.objects[o.axes[1]].name);
        if (!o.values.empty())
            Set(e, "value", List(o.values));
    }
    if (!document.save_file(file.c_str(), "", pugi::format_raw, pugi::encoding_utf8)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool OpenXml(const std::string& file, XmlProject& project, std::string& error) {
    // The reader appends, and the nodes held by old objects point into the document that load_file
    // is about to replace.
    project.objects.clear();
    project.numbers.clear();
    pugi::xml_parse_result parsed = project.document.load_file(file.c_str(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = file + ": " + parsed.description() + " at offset " + std::to_string(parsed.offset);
        return false;
    }
    return Reader(project, error).Read();
}

bool SaveXml(const XmlProject& project, const std::string& file, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = "cannot open " + file;
        return false;
    }
    FileWriter writer(f);
    project.document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // fflush has to come first: it hands the buffered bytes to the system, and fsync brings to the
    // disk only what the system already has.
    bool ok = !writer.Failed() && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    // fclose stands left of && so that the file is closed after a failure too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        error = "cannot write " + file;
    return ok;
}

} // namespace bench
