/*
 * Keeps the data of a throw site, taking a null file name as an empty one, and formats it like
 * "66/5: text (a.cpp:7)".
 */
#include "kestrin/exception.h"

JbException::JbException(int module, std::int32_t code, std::string text, const char* file, int line)
    : module_(module), code_(code), text_(std::move(text)), file_(file ? file : ""), line_(line) {}

JbException::~JbException() = default;

std::string JbException::Describe() const {
    return std::to_string(module_) + "/" + std::to_string(code_) + ": " + text_ + " (" + file_ + ":" +
           std::to_string(line_) + ")";
}
