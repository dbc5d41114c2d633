#pragma once
// What the benchmarks of single operations share: a project of their own, whose notification refuses every warning
// and error, so that a check that finds something fails the benchmark.

#include "vorl/vorl.h"

#include <memory>
#include <string>

namespace bench {

/// Refuses every warning and error, and keeps their texts for the benchmark's error, so that a project that does
/// not load or check cleanly fails the benchmark instead of being measured.
struct Strict : JbNotification {
    std::string messages;
    int Message(int significance, int, std::uint32_t id, const std::string& text, int) override;
};

struct Project {
    Strict notification;
    KvManager manager{&notification};
};

/// A new project beside `directory`, one for each call, since a project is made only where there is none; null
/// when it could not be made.
std::unique_ptr<Project> NewProject(const std::string& directory);

} // namespace bench
