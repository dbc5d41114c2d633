#pragma once
// What the library's own sources share: its message table and the throwing of its exceptions.

#include "kestrin/exception.h"
#include "kestrin/resource.h"
#include "ormlib/entity.h"
#include "vorl/root.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class KvRoot;
template <class T> class KvAttributeArrayEmbedded;

namespace kvvorl {

/// A text made only when it is first asked for. The representation names that open messages cost more than
/// most getters, and most calls send no message, so getters hand their messages a LazyText instead.
class LazyText {
public:
    using Maker = std::function<std::string()>;

    explicit LazyText(std::function<std::string()> make) : make_(std::move(make)) {}
    explicit LazyText(std::string text) : text_(std::move(text)), made_(true) {}
    /// A text that `Source::Make(source)` makes, where `Source::Keep(source)` makes a recipe of the same text
    /// that holds copies of what it reads, for a holder that may outlive this object and `source`.
    template <class Source>
    requires requires(const Source& s) { Source::Make(s); }
    explicit LazyText(const Source& source)
        : makeFrom_([](const void* s) { return Source::Make(*static_cast<const Source*>(s)); }),
          keep_([](const void* s) { return Source::Keep(*static_cast<const Source*>(s)); }), source_(&source) {}

    const std::string& Get() const {
        if (!made_) {
            text_ = makeFrom_ ? makeFrom_(source_) : make_();
            made_ = true;
        }
        return text_;
    }
    /// What makes the text, for a holder that may outlive this object: the text itself once it is made, else the
    /// source's recipe (or, without a source, the function given, which must then hold what it reads).
    Maker Recipe() const {
        if (made_)
            return [text = text_] { return text; };
        return keep_ ? keep_(source_) : make_;
    }

private:
    std::function<std::string()> make_;
    std::string (*makeFrom_)(const void*) = nullptr;
    Maker (*keep_)(const void*) = nullptr;
    const void* source_ = nullptr;
    mutable std::string text_;
    mutable bool made_ = false;
};

/// The rule of every message front end: significance -1, 0 and 1 accept, everything else refuses.
inline bool Accepted(int significance) { return significance >= -1 && significance <= 1; }

/// Reports message `id` at `location` through `source` with the significance given; false without a source.
bool ReportAt(const JbResource* source, int significance, std::string_view location, std::uint32_t id,
              std::initializer_list<JbInsert> inserts);

/// The library's message texts, for the message source of every manager.
const JbStringTable& StringTable();

/// The text of a message the library formats itself. Raises JbException (67/100, "Resource IDS_L<id> not
/// found") for an id that the table lacks.
std::string MessageText(std::uint32_t id);

/// The name of `entity` in a message about a list entry: its representation name, or for a removed entity,
/// which keeps its kind and name, those two. Empty for null.
std::string NameEvenIfRemoved(const JbEntity* entity);

/// As KvVorl::CheckAttributesNotSet over `mustStayEmpty`. Where `nameText` is empty, the entity's representation
/// name is made for the first message only.
bool AttributesNotSet(const KvRoot& holder, std::span<const JbSymbol> mustStayEmpty, KvINames& names,
                      const std::string& nameText);

/// Whether a tuning session is on and the entity's kind is not tunable: the entity may then not be changed as a
/// whole, though its tunable attributes may.
bool LockedByTuning(const KvRoot& entity);

/// The own list `attr` of `entity`, to change one entry of it: where the entity sees the list only through its
/// template, a copy of the template's is made its own first, so that the other entries stay; without any list
/// an empty one is made. `copied`, when given, says whether a copy was made. Every edit of one entry goes here;
/// writing a whole value takes the own attribute as it is, and so hides the template's.
JbAttributePtr OwnList(JbEntity& entity, JbSymbol attr, bool* copied = nullptr);

/// Makes `out` a view of the attribute as `entity` sees it (own, else the template's), built from the attribute
/// and `args`. False, with `out` unchanged, when it holds no value: a caller told yes may read position 0, and
/// the attribute is never created by asking.
template <class List, class... Args>
bool SeenList(const JbEntity& entity, JbSymbol attr, List& out, const Args&... args) {
    KvListView seen = KvListView::Of(entity, attr);
    if (!seen.attribute || seen.attribute->Empty())
        return false;
    out = List(seen, args...);
    return true;
}

/// As above for a list of embedded entities, whose element kind is that of T.
template <class T> bool SeenList(const JbEntity& entity, JbSymbol attr, KvAttributeArrayEmbedded<T>& out) {
    return SeenList(entity, attr, out, T::Kind());
}

/// Throws a new exception of type T as a pointer; the text is cut to the 255 characters of the tool layer's
/// exception texts, and the source is recorded as the library's.
template <class T>
[[noreturn]] void Throw(int module, std::int32_t code, std::string text, int line = __builtin_LINE()) {
    if (text.size() > 255)
        text.resize(255);
    throw new T(module, code, std::move(text), "src/base/kvvorl", line);
}

/// The integer part of `value` (truncated toward zero), held to the 32-bit range; 0 for NaN.
inline std::int32_t ToInteger(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

/// Whether two texts are equal when ASCII letters are compared without regard to case.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace kvvorl
