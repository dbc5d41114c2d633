// Source sections: their trees and the individual flag.

#include "vorl/cal.h"
#include "vorl/inherit.h"

#include "kvbase/chain.h"

KvSourceSection KvSourceSection::GetRoot() const {
    // Local sections are children of their section: the tree ends at the database, so the climb ends.
    KvSourceSection root = *this;
    KvRoot parent;
    while (root.GetParent(parent))
        root = KvSourceSection(parent.GetEntityPtr(), true);
    return root;
}

bool KvSourceSection::GetSemIndividualSection(bool& individual, KvIMode* mode) const {
    KvIMode word;
    if (GetIndividualSection(individual)) {
        word.SetValid(true);
    } else if (_GetSemIndividualSection(individual, 0)) {
        word.SetValid(true);
        word.SetIndirect(true);
    }
    SetIMode(KvVorl::individualSection, mode, word);
    // A derived true comes from the texts or the parent: it is changed there, not here.
    if (mode && mode->IsValid() && mode->IsIndirect() && individual)
        mode->SetReadOnly(true);
    return word.IsValid();
}

bool KvSourceSection::_GetSemIndividualSection(bool& individual, std::int32_t depth) const {
    kvbase::Bound(depth, *this);
    if (GetIndividualSection(individual))
        return true;
    if (_HasSourceSectionVariables()) {
        individual = true;
        return true;
    }
    KvRoot parent;
    return GetParent(parent) &&
           KvSourceSection(parent.GetEntityPtr(), true)._GetSemIndividualSection(individual, depth + 1);
}

bool KvSourceSection::_HasSourceSectionVariables(const std::string& text) {
    std::size_t begin = text.find('$');
    while (begin != std::string::npos) {
        const std::size_t end = text.find('$', begin + 1);
        if (end == std::string::npos || end - begin > 2)
            return true;
        begin = text.find('$', end + 1);
    }
    return false;
}

bool KvSourceSection::_HasSourceSectionVariables() const {
    std::string text;
    return (GetBeginSection(text) && _HasSourceSectionVariables(text)) ||
           (GetEndSection(text) && _HasSourceSectionVariables(text));
}
