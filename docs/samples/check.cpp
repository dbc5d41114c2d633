// Check the whole project, with a progress display that may cancel, and let the check repair what it can.
#include "vorl/vorl.h"

#include <cstdio>

namespace {

// Level 0 counts the configuration units, level 1 the entities of the current unit.
class Progress : public JbProgress {
public:
    void SetLabel(int, const std::string&) override {}
    bool IsCancelled() override { return false; } // true ends the check with KvManager::checkCancelled
    void SetText(int level, const std::string& text) override {
        if (level == 0 && !text.empty())
            std::printf("checking %s\n", text.c_str());
    }
    void SetRange(int level, std::int32_t, std::int32_t maximum, std::int32_t) override { max_[level] = maximum; }
    void SetPos(int level, std::int32_t position) override { pos_[level] = position; }
    void Step(int level) override { ++pos_[level]; }
    void AcknowledgeCancel() override {}
    std::int32_t GetPos(int level) const override { return pos_[level]; }
    std::int32_t GetMax(int level) const override { return max_[level]; }

private:
    std::int32_t pos_[2] = {}, max_[2] = {};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    JbNotification messages; // each finding is a message
    KvManager manager(&messages);
    if (!manager.Open(argv[1]))
        return 1;

    Progress progress;
    KvICheckOptions report;         // reports only
    KvICheckOptions repair(true);   // mends what a rule can mend, and says so in its message
    repair.AddOption("Verbose", 0); // named options tune the whole-project check
    const int verdict = manager.CheckAll(kvCheckBasic | kvCheckLimits, &progress, report, false);
    std::printf("the check %s\n", verdict == 0 ? "passed" : "found faults");
    if (verdict != 0 && manager.CheckAll(kvCheckBasic | kvCheckLimits, &progress, repair, false) == 0)
        std::printf("repaired\n");

    // One entity alone, at the levels given.
    KvRoot found;
    if (manager.GetDefinition(found, KvVorl::parameter, JbSymbol::Intern("FanOnTemp"))) {
        KvINames faulty; // the attributes a failed check blames
        KvEntity entity = found.As<KvEntity>();
        const bool passed = entity.CheckVirtual(kvCheckBasic | kvCheckLimits, faulty, report, "");
        std::printf("%s %s\n", entity.GetRepName().c_str(), passed ? "passed" : "failed");
    }
    return verdict;
}
