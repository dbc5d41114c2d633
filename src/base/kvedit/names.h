#pragma once
// The rules that a new name must keep, shared by the transactions that give names: creation, rename and copy.
// Each transaction words its own refusals; these rules only find the fault.

#include "vorl/root.h"

#include <string>

class KvBase;

namespace kvedit {

/// Whether `text` fits what `kind` asks of a name: a C identifier for types, instances and defines, a format for
/// number formats; any text for other kinds. The faults are reported through `reporter` (about `subject`, which
/// may be empty), and their answers decide.
bool NameFitsItsKind(const std::string& text, const JbMetaEntity& kind, const KvRoot& reporter, const KvRoot& subject,
                     KvManager& manager);

/// Whether a top-level entity of `kind` must carry a name that can name a file, and `text` cannot.
bool FileNameIsUnusable(const std::string& text, const JbMetaEntity& kind);

/// The top-level entity that a new type or instance of `kind` called `name` would repeat in the C-language name
/// scope; false for kinds outside that scope's rule, or when no such entity exists.
bool NameTakenInCScope(const KvManager& manager, const JbMetaEntity& kind, JbSymbol name, KvBase& out);

/// Appends `member` to the list `list` of `owner` as the owner sees it: a list that it only inherits is copied
/// first, so that the inherited members stay.
void AppendMember(const KvRoot& owner, JbSymbol list, const KvRoot& member);

} // namespace kvedit
