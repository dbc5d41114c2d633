#include "reference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace bench {
namespace {

// A fixed generator of our own, so that the content does not depend on the standard library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::uint32_t Below(std::size_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // A value of a calibration table: two decimals, as engineers enter them.
    double Decimal(double lower, double upper) {
        double span = upper - lower;
        return lower + std::round(static_cast<double>(Next() % 1000000) / 1000000.0 * span * 100.0) / 100.0;
    }

private:
    std::uint64_t state_;
};

const char* const quantities[] = {"Eng", "Air", "Fuel", "Ign", "Lam",  "Thr",  "Cat", "Egr", "Trq", "Veh",
                                  "Inj", "Knk", "Bat",  "Oil", "Cool", "Turb", "Cam", "Crk", "Clt", "Brk"};
const char* const aspects[] = {"Spd", "Tmp", "Prs", "Ang",  "Pos",  "Flw", "Mass", "Rat", "Ofs", "Gain",
                               "Lim", "Dly", "Frq", "Volt", "Curr", "Dur", "Cnt",  "Err", "Req", "Act"};
const char* const nouns[] = {"engine speed",     "intake air temperature", "fuel rail pressure", "ignition angle",
                             "lambda value",     "throttle position",      "catalyst heating",   "EGR mass flow",
                             "indicated torque", "vehicle speed",          "injection duration", "knock level",
                             "battery voltage",  "oil temperature",        "coolant level",      "boost pressure",
                             "camshaft phase",   "crankshaft angle",       "clutch state",       "brake request"};
const char* const qualifiers[] = {"filtered", "raw",      "corrected", "requested", "limited",
                                  "adapted",  "modelled", "measured",  "nominal",   "desired"};
const char* const physUnitStems[] = {"rpm", "km/h", "°C",   "%",   "V", "A",    "Nm", "bar", "hPa", "ms",
                                     "s",   "mg",   "kg/h", "g/s", "°", "°CrS", "Hz", "mV",  "mA",  "l/h"};

// The shortest text that reads back as the same double, as Ormlib writes reals too.
std::string Shortest(double value) {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string Number(std::uint64_t n, int width) {
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    std::string digits(buffer, r.ptr);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// The internal side of every shared conversion spans 0 to 255: a value the ECU holds lies there and within its
// type, and is a whole number unless the type is a real one.
double InternalTop(const NumberType& type) { return std::min(255.0, type.upper); }

// The types of the objects: the integer types that hold the internal side of the conversions whole. The others
// are in the project but used by no object.
const std::uint32_t objectTypes[] = {0, 2, 3, 4, 5};

// A limit as engineers enter it, two decimals, inside the physical image of the internal side so that it converts
// back into the type.
double PhysicalLimit(double physical, bool lower) {
    return (lower ? std::ceil(physical * 100) : std::floor(physical * 100)) / 100;
}

double InternalValue(Random& random, const NumberType& type, double lower, double upper) {
    if (type.isReal)
        return random.Decimal(lower, upper);
    return lower + random.Below(static_cast<std::size_t>(upper - lower) + 1);
}

void AddShared(Content& c, std::uint32_t objects, Random& random) {
    // The built-in types and the plain mapping schemes of the empty project.
    c.types = {{"unsigned char", 1, false, false, 0, 255},
               {"signed char", 1, true, false, -128, 127},
               {"unsigned short", 2, false, false, 0, 65535},
               {"signed short", 2, true, false, -32768, 32767},
               {"unsigned long", 4, false, false, 0, 4294967295.0},
               {"signed long", 4, true, false, -2147483648.0, 2147483647.0},
               {"float", 4, true, true, -3.4e38, 3.4e38}};
    for (int width = 4; width <= 10; ++width)
        for (int decimals = 0; decimals <= 3; ++decimals)
            c.formats.push_back(std::string("%")
                                    .append(std::to_string(width))
                                    .append(".")
                                    .append(std::to_string(decimals))
                                    .append("f"));
    for (const char* prefix : {"", "k", "m", "1/"})
        for (const char* stem : physUnitStems) {
            std::string unit = prefix;
            unit.append(stem);
            // "m" before "s" is the stem "ms" again.
            if (std::find(c.physUnits.begin(), c.physUnits.end(), unit) == c.physUnits.end())
                c.physUnits.push_back(unit);
        }
    c.regions = {{"CalRom", "romData", 0x00800000, 0x00200000},
                 {"EcuRam", "ramData", 0x00d00000, 0x00040000},
                 {"CoreRam", "intRamData", 0x00f00000, 0x00010000}};
    c.schemes = {"1", "1", "1", "1"};

    std::uint32_t shared = objects / 100;
    for (std::uint32_t i = 0; i < shared; ++i) {
        Conversion conversion;
        conversion.name = "CV_" + std::string(quantities[i % 20]) + aspects[(i / 20) % 20] + "_" + Number(i, 4);
        double factor = static_cast<double>(1 + random.Below(1000)) / 1000.0;
        double offset = static_cast<double>(static_cast<int>(random.Below(200)) - 100) / 4.0;
        switch (i % 5) {
        case 0:
        case 1: {
            conversion.kind = ConversionKind::formula;
            std::string f = Shortest(factor), o = Shortest(offset);
            conversion.formula = "X*" + f + (offset < 0 ? "" : "+") + o;
            conversion.inverse = "(X-" + (offset < 0 ? "(" + o + ")" : o) + ")/" + f;
            conversion.upper = 255;
            conversion.physicalLow = offset;
            conversion.physicalHigh = offset + 255 * factor;
            break;
        }
        case 2:
        case 3:
            // Physical to internal: (a x^2 + b x + c) / (d x^2 + e x + f).
            conversion.kind = ConversionKind::rationalFunction;
            conversion.numbers = {0, 1, -offset, 0, 0, factor};
            conversion.lower = offset;
            conversion.upper = offset + 255 * factor;
            conversion.physicalLow = conversion.lower;
            conversion.physicalHigh = conversion.upper;
            break;
        default: {
            conversion.kind = ConversionKind::interpolationTable;
            double physical = offset;
            conversion.physicalLow = physical;
            for (int row = 0; row < 6; ++row) {
                conversion.numbers.push_back(row * 51.0);
                conversion.numbers.push_back(physical);
                conversion.physicalHigh = physical;
                physical += random.Decimal(0.5, 40);
            }
        }
        }
        c.conversions.push_back(std::move(conversion));
        c.functions.push_back("FN_" + std::string(quantities[(i / 7) % 20]) + "_" + Number(i, 4));
    }
}

} // namespace

const char* const schemeKinds[4] = {"mappingSchemeOnline", "mappingSchemeParameter", "mappingSchemeAxis",
                                    "mappingSchemeMap"};

const char* KindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::online:
        return "online";
    case ObjectKind::parameter:
        return "parameter";
    case ObjectKind::axis:
        return "axis";
    case ObjectKind::map:
        return "map";
    }
    return "";
}

Content MakeContent(std::uint32_t objects) {
    constexpr std::uint32_t perUnit = objectsPerUnit;
    Content c;
    Random random(objects);
    AddShared(c, objects, random);
    std::uint32_t unitCount = objects / perUnit;
    for (std::uint32_t u = 0; u < unitCount; ++u)
        c.units.push_back("Unit_" + Number(u, 3));

    c.objects.reserve(objects);
    for (std::uint32_t i = 0; i < objects; ++i) {
        // Each unit holds, in this order, 500 measurements, 450 parameters, 30 axes and 20 maps, so that the
        // maps refer to axes of their own unit.
        std::uint32_t slot = i % perUnit;
        Object o;
        o.kind = slot < 500   ? ObjectKind::online
                 : slot < 950 ? ObjectKind::parameter
                 : slot < 980 ? ObjectKind::axis
                              : ObjectKind::map;
        o.unit = i / perUnit;
        std::uint32_t q = random.Below(20), a = random.Below(20);
        const char kindLetter[] = {'m', 'c', 'x', 'k'};
        o.name = std::string(quantities[q]) + aspects[a] + "_" + kindLetter[static_cast<int>(o.kind)] + Number(i, 6);
        o.description = std::string(nouns[q]) + ", " + qualifiers[random.Below(10)] + " (" + aspects[a] +
                        ") for cylinder bank " + std::to_string(1 + i % 4) + ", item " + std::to_string(i);
        std::uint32_t shared = static_cast<std::uint32_t>(c.conversions.size());
        o.type = o.kind == ObjectKind::map ? 2 : objectTypes[random.Below(std::size(objectTypes))];
        o.conversion = random.Below(shared);
        o.format = random.Below(c.formats.size());
        o.physUnit = random.Below(c.physUnits.size());
        o.region = o.kind == ObjectKind::online ? 1 + random.Below(2) : 0;
        o.function = random.Below(shared);
        const Region& region = c.regions[o.region];
        o.address = region.start + static_cast<std::int32_t>((4 * i) % static_cast<std::uint32_t>(region.size));
        o.lower = PhysicalLimit(c.conversions[o.conversion].physicalLow, true);
        o.upper = PhysicalLimit(c.conversions[o.conversion].physicalHigh, false);
        const NumberType& type = c.types[o.type];
        const double top = InternalTop(type);
        switch (o.kind) {
        case ObjectKind::online:
            break;
        case ObjectKind::parameter:
            o.values.push_back(InternalValue(random, type, 0, top));
            break;
        case ObjectKind::axis: {
            // Rising points, each step at least 1, the last one still within the top.
            const double step = type.isReal ? top / axisPoints : std::floor(top / axisPoints);
            double point = 0;
            for (std::uint32_t p = 0; p < axisPoints; ++p) {
                point += InternalValue(random, type, 1, step);
                o.values.push_back(point);
            }
            break;
        }
        case ObjectKind::map: {
            std::uint32_t firstAxis = i - slot + 950;
            o.axes = {firstAxis + random.Below(30), firstAxis + random.Below(30)};
            for (std::uint32_t v = 0; v < axisPoints * axisPoints; ++v)
                o.values.push_back(InternalValue(random, type, 0, top));
            break;
        }
        }
        c.objects.push_back(std::move(o));
    }
    return c;
}

} // namespace bench
