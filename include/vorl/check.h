#pragma once
// What one check of one entity carries: the level, the name that opens every message, the list of faulty
// attributes, the options and the verdict. A kind's check is a row of short rules, each named for what must
// hold, and each reporting through this object; the check's name is the first insert of every message by itself.
// One rule of the check of axes:
//
//     void AVirtualAxisHasNoMemory(const KvAxis& axis, Findings& findings) {
//         bool isVirtual = false;
//         if (!axis.GetSemIsVirtual(isVirtual) || !isVirtual)
//             return;
//         KvMemRegion region;
//         if (axis.GetSemMemoryRegion(region))
//             findings.Error(Msg::VirtualWithMemoryRegion).Blame(KvVorl::memoryRegion).Blame(KvVorl::isVirtual);
//         bool untunable = false;
//         if (!axis.GetSemUntunable(untunable) || !untunable)
//             findings.Error(Msg::VirtualTunable).Blame(KvVorl::untunable).Blame(KvVorl::isVirtual);
//     }

#include "vorl/root.h"
#include "vorl/values.h"

#include <cstdint>
#include <string>

/// The level bits of a check.
enum KvCheckLevel : std::int32_t {
    kvCheckBasic = 1,      // schema consistency and the basic rules of each kind
    kvCheckLimits = 2,     // the limits of the project settings, file names, cycles, sizes, the further rules
    kvCheckDependents = 4, // extend a kind's check to the entities that depend on it
    kvCheckReferrers = 8,  // set on the check of a dependent that kvCheckDependents asked for
    kvCheckMember = 256,   // the entity is checked as a member, calibration member or array element of an instance
};

class Findings;

/// One reported finding: names the faulty attributes.
class Finding {
public:
    Finding(Findings& findings, bool accepted) : findings_(findings), accepted_(accepted) {}
    /// Appends `attribute` to the check's list of faulty attributes.
    Finding& Blame(JbSymbol attribute);
    /// Whether the notification accepted the report.
    bool Accepted() const { return accepted_; }

private:
    Findings& findings_;
    bool accepted_;
};

class Findings {
public:
    /// A check of `entity`; an empty `name` becomes the entity's representation name.
    Findings(const KvRoot& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
             std::string name);
    /// A check whose messages open with `name`, which the caller keeps unchanged while the check runs: the steps
    /// of one entity's check share its name instead of copying it. An empty `name` is replaced as above.
    static Findings Borrowing(const KvRoot& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                              const std::string& name);
    // The name may lie in the object itself, so that a copy would read the original's.
    Findings(const Findings&) = delete;
    Findings& operator=(const Findings&) = delete;

    const KvRoot& Entity() const { return entity_; }
    bool Level(std::int32_t bits) const { return (level_ & bits) != 0; }
    std::int32_t LevelBits() const { return level_; }
    bool Repair() const { return options_.Repair(); }
    const KvICheckOptions& Options() const { return options_; }
    KvINames& Names() { return names_; }
    /// The text that opens every message of the check ("%1").
    const std::string& Name() const { return *name_; }

    /// Reports an error with the name as first insert; its answer takes part in the verdict.
    template <class... Inserts> Finding Error(std::uint32_t id, const Inserts&... inserts) {
        return Counted(entity_.SemError(id, *name_, inserts...));
    }
    /// Reports a warning with the name as first insert; its answer takes part in the verdict.
    template <class... Inserts> Finding Warning(std::uint32_t id, const Inserts&... inserts) {
        return Counted(entity_.SemWarning(id, *name_, inserts...));
    }
    /// Reports an information with the name as first insert; it does not take part in the verdict.
    template <class... Inserts> Finding Notice(std::uint32_t id, const Inserts&... inserts) {
        return Finding(*this, entity_.SemInfo(id, *name_, inserts...));
    }

    /// Takes the answer of a sub-check or another report into the verdict; answers it.
    bool And(bool answer) {
        passed_ = passed_ && answer;
        return answer;
    }
    /// Fails the check without a report (a finding already reported elsewhere).
    void Fail() { passed_ = false; }
    /// True when every finding was accepted.
    bool Passed() const { return passed_; }

private:
    struct Borrowed {};
    Findings(Borrowed, const KvRoot& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
             const std::string& name)
        : entity_(entity), level_(level), names_(names), options_(options), name_(&name) {}

    Finding Counted(bool accepted) {
        passed_ = passed_ && accepted;
        return Finding(*this, accepted);
    }

    const KvRoot& entity_;
    std::int32_t level_;
    KvINames& names_;
    const KvICheckOptions& options_;
    std::string own_;
    const std::string* name_ = &own_;
    bool passed_ = true;
};

inline Finding& Finding::Blame(JbSymbol attribute) {
    findings_.Names().Add(attribute);
    return *this;
}

inline Findings::Findings(const KvRoot& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                          std::string name)
    : entity_(entity), level_(level), names_(names), options_(options),
      own_(name.empty() ? entity.GetRepName() : std::move(name)) {}

inline Findings Findings::Borrowing(const KvRoot& entity, std::int32_t level, KvINames& names,
                                    const KvICheckOptions& options, const std::string& name) {
    if (name.empty())
        return Findings(entity, level, names, options, std::string());
    return Findings(Borrowed{}, entity, level, names, options, name);
}
