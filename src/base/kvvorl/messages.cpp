#include "vorl/messages.h"

#include "kvvorl/library.h"

#include "kestrin/notification.h"

#include <algorithm>
#include <iterator>

namespace {

struct Row {
    std::uint32_t id;
    const char* name;
    const char* text;
};

constexpr Row rows[] = {
#define VORL_MESSAGE(id, name, text) {id, #name, text},
#include "vorl/messages.def"
#undef VORL_MESSAGE
};

constexpr bool Ascending() {
    for (std::size_t i = 1; i < std::size(rows); ++i)
        if (rows[i - 1].id >= rows[i].id)
            return false;
    return true;
}
static_assert(Ascending(), "messages.def lists each id once, in ascending order");

const Row* FindRow(std::uint32_t id) {
    const Row* end = std::end(rows);
    const Row* it = std::lower_bound(std::begin(rows), end, id, [](const Row& r, std::uint32_t v) { return r.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

class Table : public JbStringTable {
public:
    const char* Find(std::uint32_t id) const override {
        const Row* row = FindRow(id);
        return row ? row->text : nullptr;
    }
};

// The names under which a missing text is reported, for the texts the library formats itself.
const char* ResourceName(std::uint32_t id) {
    switch (id) {
    case 1001:
        return "WRONG_RANGE_CONVERSION_CALLED";
    case 1002:
        return "WRONG_TABLE_CONVERSION_CALLED";
    case 1003:
        return "CYCLIC_TYPE";
    case 1011:
        return "ENTITY_DOES_NOT_EXIST";
    case 1809:
        return "SCHEMA_VERSION_IS_NEWER";
    case 1810:
        return "SCHEMA_VERSION";
    case 1811:
        return "SCHEMA_VERSION_MIGRATE_TFA_FILE";
    case 1812:
        return "SCHEMA_VERSION_MIGRATE_READONLY";
    default:
        return "TEXT";
    }
}

} // namespace

namespace kvvorl {

bool ReportAt(const JbResource* source, int significance, std::string_view location, std::uint32_t id,
              std::initializer_list<JbInsert> inserts) {
    if (!source)
        return false;
    switch (significance) {
    case jbError:
        return Accepted(source->VErrorEx(location, id, inserts));
    case jbWarning:
        return Accepted(source->VWarningEx(location, id, inserts));
    default:
        return Accepted(source->VInformationEx(location, id, inserts));
    }
}

const JbStringTable& StringTable() {
    static const Table table;
    return table;
}

std::string MessageText(std::uint32_t id) {
    if (const char* text = StringTable().Find(id))
        return text;
    Throw<JbException>(67, 100, "Resource IDS_L" + std::to_string(id) + "_" + ResourceName(id) + " not found");
}

} // namespace kvvorl
