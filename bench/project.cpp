/*
 * Collects the messages of a strict notification and makes numbered new projects.
 */
#include "project.h"

namespace bench {

int Strict::Message(int significance, int, std::uint32_t id, const std::string& text, int) {
    messages += std::to_string(id) + " " + text + "\n";
    return significance == jbInformation ? jbInformation : jbError;
}

std::unique_ptr<Project> NewProject(const std::string& directory) {
    static int runs = 0;
    auto project = std::make_unique<Project>();
    // The counter is shared by all directories: "a" then "b" give "a-1" and "b-2".
    if (!project->manager.New(directory + "-" + std::to_string(++runs), false, false, true))
        return nullptr;
    return project;
}

} // namespace bench
