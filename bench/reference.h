#pragma once
// The content of the reference project, held apart from either way of storing it, so that the project
// written through Ormlib and the XML of the yardstick carry the same objects, texts and numbers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct NumberType {
    std::string name;
    std::int32_t byteSize;
    bool isSigned;
    bool isReal;
    double lower, upper;
};

struct Region {
    std::string name;
    std::string regionType; // an enumerator of memRegionType
    std::int32_t start, size;
};

/// Conversions of the numeric kinds: a formula with its inverse, a rational function of six coefficients,
/// or an interpolation table of (internal, physical) pairs.
enum class ConversionKind { formula, rationalFunction, interpolationTable };

struct Conversion {
    std::string name;
    ConversionKind kind;
    std::string formula, inverse;
    std::vector<double> numbers; // the coefficients, or the table's pairs in a row
    double lower = 0, upper = 0; // the range: of internal values for a formula, of physical ones for a quotient
    double physicalLow = 0, physicalHigh = 0; // the physical values of the internal ones 0 and 255
};

enum class ObjectKind { online, parameter, axis, map };

struct Object {
    ObjectKind kind;
    std::string name;
    std::string description;
    std::uint32_t unit; // index of the unit file
    std::uint32_t type, conversion, format, physUnit, region, function;
    std::int32_t address;
    double lower, upper;
    std::vector<double>
        values; // internal: none for a measurement, 1 for a parameter, 8 for an axis, 64 for a map (by rows)
    std::array<std::uint32_t, 2> axes{}; // a map's X and Y axes, as indices into `objects`
};

/// The points of an axis and the rows and columns of a map.
constexpr std::uint32_t axisPoints = 8;
/// The objects of one unit; a unit's objects follow each other in `Content::objects`.
constexpr std::uint32_t objectsPerUnit = 1000;

struct Content {
    std::vector<std::string> units;
    std::vector<NumberType> types;
    std::vector<std::string> formats;   // numFormat names: printf-like formats
    std::vector<std::string> physUnits; // physUnit names: the unit texts
    std::vector<Region> regions;
    std::array<std::string, 4> schemes; // one mapping scheme per object kind, in ObjectKind order
    std::vector<Conversion> conversions;
    std::vector<std::string> functions;
    std::vector<Object> objects;

    std::uint32_t UnitOfShared(std::size_t index) const { return static_cast<std::uint32_t>(index % units.size()); }
};

/// The reference project at `objects` objects (100,000 for the whole): half measurements, 45 % parameters,
/// 3 % axes and 2 % maps, a thousand objects per unit, and a conversion and a function per hundred objects.
/// The count is a multiple of objectsPerUnit; the same count always gives the same content.
Content MakeContent(std::uint32_t objects);

/// The kind names of the schema, in ObjectKind order.
const char* KindName(ObjectKind kind);
/// The kinds of the mapping schemes of the object kinds, in ObjectKind order.
extern const char* const schemeKinds[4];

} // namespace bench
