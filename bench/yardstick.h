#pragma once
// The yardstick: the reference content as compact XML, every value an attribute, read and written with
// pugixml. Opening it parses the file, converts every number and resolves every reference through a hash
// table, which is the least a program must do before it can use the content.

#include "reference.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace bench {

/// Writes the content as one XML file. False with the reason in `error`.
bool WriteXml(const Content& content, const std::string& file, std::string& error);

/// An object of the opened yardstick: its element, its resolved references and its numbers.
struct XmlObject {
    pugi::xml_node node;
    pugi::xml_node elemType, conversion, numFormat, physUnit, memoryRegion, mappingScheme, calFunction;
    pugi::xml_node axes[2];
    std::int32_t address = 0;
    double lower = 0, upper = 0;
    std::uint32_t firstValue = 0, valueCount = 0; // into XmlProject::numbers
};

struct XmlProject {
    pugi::xml_document document;
    std::vector<XmlObject> objects;
    std::vector<double> numbers; // the values of objects and the numbers of conversions and number types
};

/// Opens the yardstick. False with the reason in `error` when the file does not parse, a number does not
/// convert or a reference does not resolve.
bool OpenXml(const std::string& file, XmlProject& project, std::string& error);

/// Writes the opened document to `file` and syncs it to the disk.
bool SaveXml(const XmlProject& project, const std::string& file, std::string& error);

} // namespace bench
