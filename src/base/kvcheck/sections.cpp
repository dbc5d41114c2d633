// The check of the source sections that an entity names.

#include "kvvorl/library.h"

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"

#include <optional>
#include <vector>

namespace {

using Sections = KvAttributeArray<KvSourceSection>;

/// The sections of a list that can be looked at; an entry that refers to nothing or to a removed entity is no
/// section of the list's tree.
std::vector<KvSourceSection> UsableSections(const Sections& list) {
    std::vector<KvSourceSection> sections;
    for (std::uint32_t pos = 0; pos < list.Size(); ++pos) {
        KvSourceSection section = list.Get(pos);
        if (section.IsDefined() && section.IsKindOf(KvVorl::sourceSection))
            sections.push_back(section);
    }
    return sections;
}

} // namespace

bool KvEntity::_CheckSourceSections(KvINames* names, const KvICheckOptions& options) {
    if (!IsKindOf(KvVorl::base) && TypeName() != KvVorl::cDefine) {
        Sections list;
        return !KvCFile(GetEntityPtr()).GetSourceSections(list) || _CheckSourceSectionCollection(list, names);
    }
    bool passed = true;
    bool empty = true;
    bool container = false;
    for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile}) {
        Sections list;
        if (!_GetSourceSections(side, list))
            continue;
        container = true;
        passed = _CheckSourceSectionCollection(list, names) && passed;
        empty = empty && list.Size() == 0;
    }
    if (!container || !empty)
        return passed;
    // An empty container says nothing; it is a notice only, and a repair takes it away even where the notice
    // is not wanted.
    if (options.Environment() != KvICheckOptions::quietMembers)
        SemInfo(Msg::EmptySectionContainer, GetRepName(), options.Repair() ? "-> container deleted!" : "");
    if (options.Repair())
        RemoveValues(KvVorl::sourceSection);
    return passed;
}

bool KvEntity::_CheckSourceSectionCollection(const Sections& list, KvINames* names) const {
    auto blame = [names](JbSymbol attribute) {
        if (names)
            names->Add(attribute);
    };
    const std::vector<KvSourceSection> sections = UsableSections(list);
    // The name is made for a message only.
    const kvvorl::LazyText rep([this] { return GetRepName(); });
    bool passed = true;

    // Sections of one tree exclude each other: the generated code has one place per tree.
    std::vector<KvSourceSection> roots;
    roots.reserve(sections.size());
    for (const KvSourceSection& section : sections)
        roots.push_back(section.GetRoot());
    for (std::size_t j = 1; j < sections.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (roots[i] == roots[j]) {
                passed = SemError(Msg::SectionsSameRoot, rep.Get(), sections[i].GetRepInstanceName(true),
                                  sections[j].GetRepInstanceName(true)) &&
                         passed;
                blame(KvVorl::sourceSection);
            }

    // Once the code is written per entity, every section inside it must be so too.
    std::optional<std::size_t> individual;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        bool flag = false;
        if (sections[k].GetSemIndividualSection(flag) && flag) {
            individual = k;
        } else if (individual) {
            passed = SemError(Msg::ChildSectionNotIndividual, rep.Get(), sections[*individual].GetRepInstanceName(true),
                              sections[k].GetRepInstanceName(true), "") &&
                     passed;
            blame(KvVorl::sourceSection);
            blame(KvVorl::individualSection);
        }
    }

    // The texts are written for this entity: every variable in them must resolve for it.
    const KvEntity self(GetEntityPtr(), true);
    KvINames unused;
    for (const KvSourceSection& section : sections)
        if (!section.ImplCheck_CheckSourceSectionVariables(names ? *names : unused, self)) {
            passed = false;
            blame(KvVorl::sourceSection);
        }
    return passed;
}
