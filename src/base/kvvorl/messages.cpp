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

// The library formats texts only of the messages it names, and names exist only for the rows of the table: an id
// without a text is a fault of the caller.
std::string MessageText(std::uint32_t id) {
    if (const char* text = StringTable().Find(id))
        return text;
    Throw<JbException>(67, 100, "Resource IDS_L" + std::to_string(id) + " not found");
}

} // namespace kvvorl
