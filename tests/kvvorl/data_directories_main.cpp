// A program that asks for the library's data directories before it names anything else of the library: they are
// set whatever a program calls first, in a static build as in a shared one.

#include "kestrin/global.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main() {
    std::string empty;
    std::string install;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    JbGlobal::GetCorvaneInstallDirectory(install);
    const bool found = std::filesystem::is_regular_file(empty + "/@Schema.tfa") &&
                       std::filesystem::is_directory(install + "/Examples & Templates");
    std::printf("empty project [%s], installation [%s]: %s\n", empty.c_str(), install.c_str(),
                found ? "found" : "NOT FOUND");
    return found ? 0 : 1;
}
