/*
 * Writes entities as indented text, and converts single numbers to text and back. The writing is
 * recursive: Block sets the braces around Body, which writes attributes, base and children, and an
 * embedded value opens a Block of its own. One JbWriterCache is handed through these calls; it is
 * keyed by address, so entities must not be renamed, moved or deleted while it is in use. To write
 * by unit, Units first walks the whole manager and sorts entities under their units, and Append
 * then gives the text of one unit at a time.
 */
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ormlib {

std::uint64_t HashBytes(std::string_view bytes) {
    // Whole files pass through here on every load and save. Two lanes of eight bytes a step, each step a
    // bijection of its lane, so that a change in any one word always changes the hash.
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    // The size goes into both seeds because the last word is padded with zeros: one byte, and the
    // same byte followed by a zero, load the same word and differ only here.
    std::uint64_t a = bytes.size() * k, b = ~a;
    auto mix = [](std::uint64_t& h, std::uint64_t word) {
        h = (h ^ word) * k;
        h ^= h >> 29;
    };
    auto load = [](const char* at) {
        // Copying avoids an unaligned read. The word is in the machine's byte order, so the hash
        // is not the same on machines of different order.
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 16; p += 16, n -= 16) {
        mix(a, load(p));
        mix(b, load(p + 8));
    }
    // The rest is split between the lanes: of 29 bytes, 16 go through the loop, eight into `a` and
    // the last five, padded, into `b`.
    if (n >= 8) {
        mix(a, load(p));
        p += 8, n -= 8;
    }
    if (n) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        mix(b, word);
    }
    // For either lane fixed, the result is a bijection of the other.
    mix(a, b);
    a *= k;
    return a ^ (a >> 32);
}

namespace {

// Most reals of a project are entered with at most two decimals, and general shortest formatting is costly.
// When `value` is the double nearest to k/100 and lies between 0.01 and 1e13, the decimal k/100 without
// trailing zeros is its shortest text in fixed notation: every other decimal of as few digits is another
// hundredth, and hundredths lie farther apart than doubles there. It is the text of std::to_chars too unless
// the exponent notation is shorter; then, and for every other value, this answers null.
char* AppendHundredths(char* out, double value) {
    double magnitude = std::fabs(value);
    // Written as a negated range so that a NaN fails it too. Zero and the infinities also leave
    // here and get their text from std::to_chars.
    if (!(magnitude >= 0.01 && magnitude < 1e13))
        return nullptr;
    auto k = static_cast<std::int64_t>(std::llround(magnitude * 100));
    // Dividing back proves that the value is the double nearest to k/100. For 0.125, k is rounded
    // to 13, and 0.13 is not the value, so the general formatting takes over; 12.5 gives 1250 and
    // passes.
    if (static_cast<double>(k) / 100 != magnitude)
        return nullptr;
    char digits[24];
    char* d = std::to_chars(digits, digits + sizeof digits, k / 100).ptr;
    std::size_t integerDigits = static_cast<std::size_t>(d - digits);
    auto fraction = static_cast<int>(k % 100);
    std::size_t decimals = fraction == 0 ? 0 : fraction % 10 == 0 ? 1 : 2;
    // Significant digits, for the length of the exponent notation.
    std::size_t significant = 0;
    if (k >= 100) {
        std::size_t trailingZeros = 0;
        // Trailing zeros of a whole number do not count as significant, but at least one digit is
        // left: 1000 has one significant digit, 1020 has three.
        if (decimals == 0)
            while (trailingZeros + 1 < integerDigits && digits[integerDigits - 1 - trailingZeros] == '0')
                ++trailingZeros;
        significant = integerDigits - trailingZeros + decimals;
    } else {
        // Below 1 the integer digit is a zero that does not count: 0.25 has two significant
        // digits, 0.5 and 0.05 have one.
        significant = fraction >= 10 ? decimals : 1;
    }
    std::size_t fixedLength = integerDigits + (decimals ? 1 + decimals : 0);
    std::size_t exponentLength = significant + (significant > 1 ? 1 : 0) + 4; // d.ddde+XX
    // The sign is in neither length, as it is the same for both. 1000 takes four characters
    // against five for 1e+03 and stays; 100000 takes six against five, so this answers null. On a
    // tie the fixed notation wins, as with std::to_chars.
    if (fixedLength > exponentLength)
        return nullptr;
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    p = std::copy(digits, d, p);
    if (decimals) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + fraction / 10);
        if (decimals == 2)
            *p++ = static_cast<char>('0' + fraction % 10);
    }
    return p;
}

} // namespace

// Appends text from which ParseReal gets the same bits back, NaNs included. The two plain quiet
// NaNs have short words; another one is written with all its bits in hexadecimal, so that sign and
// payload survive.
void AppendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (bits == 0x7ff8000000000000ull) {
            out.append("nan");
        } else if (bits == 0xfff8000000000000ull) {
            out.append("-nan");
        } else {
            char buffer[20];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
            out.append("nan(0x").append(buffer, r.ptr).push_back(')');
        }
        return;
    }
    // The shortest text that reads back as the same double.
    char buffer[32];
    char* end = AppendHundredths(buffer, value);
    if (!end)
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Reads what AppendReal writes and ordinary decimal numbers. The whole word has to be used up, so
// 1.5x is refused, and so is a number out of range such as 1e999. `value` has a meaning only if
// the answer is true.
bool ParseReal(std::string_view word, double& value) {
    if (word == "nan" || word == "-nan") {
        std::uint64_t bits = word[0] == '-' ? 0xfff8000000000000ull : 0x7ff8000000000000ull;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // The opening has six characters and the bracket is one, so a longer word has at least one
    // digit between them.
    if (word.size() > 7 && word.substr(0, 6) == "nan(0x" && word.back() == ')') {
        std::uint64_t bits = 0;
        std::string_view digits = word.substr(6, word.size() - 7);
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            return false;
        std::memcpy(&value, &bits, sizeof value);
        // The bits may spell an ordinary number, as in nan(0x0); only a real NaN is accepted in
        // this form.
        return std::isnan(value);
    }
    if (word == "inf" || word == "-inf") {
        value = word[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    // std::from_chars would also take words such as INF or infinity; the test of the first
    // character turns them away, as well as a leading plus sign.
    if (word.empty() || !(word[0] == '-' || word[0] == '.' || (word[0] >= '0' && word[0] <= '9')))
        return false;
    auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

// Takes a decimal number that fills the whole word: 12a is refused, and so is 2147483648, which
// does not fit. `value` is to be used only if the answer is true.
bool ParseInteger(std::string_view word, std::int32_t& value) {
    auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

} // namespace ormlib

using namespace ormlib;

/// What one writing learns once and uses for every entity: a project's references lead again and again to
/// the same shared entities, whose paths are then copied instead of being composed anew, and the few names of
/// the schema are told bare or quoted once.
struct JbWriterCache {
    // A table with one place for each slot, compared by the address of the name's characters and
    // not by their content. Two names that share a slot push each other out, which costs another
    // IsBareWord call but cannot give a wrong answer.
    void AppendSchemaName(std::string& out, JbSymbol name) {
        const char* key = name.c_str();
        // The lowest bits of an address vary little, so they are shifted out before the slot is
        // taken.
        Name& n = names_[(reinterpret_cast<std::uintptr_t>(key) >> 3) % (sizeof names_ / sizeof names_[0])];
        if (n.text != key) {
            n.text = key;
            n.bare = IsBareWord(name.Text());
        }
        if (n.bare)
            out.append(name.Text());
        else
            AppendQuoted(out, name.Text());
    }

    /// The opening of an attribute's line: its indent, its name and " =", composed once for each name and indent.
    void AppendAttributeStart(std::string& out, JbSymbol name, std::uint32_t indent) {
        constexpr std::size_t starts = 256;
        if (starts_.empty())
            starts_.resize(starts);
        const char* key = name.c_str();
        // The indent takes part in the slot so that one name at several depths does not fight over
        // a single place: indents 4 and 8 lie 31 slots apart. Name and indent are both compared
        // below, since different pairs can still meet in one slot.
        const std::size_t slot = ((reinterpret_cast<std::uintptr_t>(key) >> 3) + std::size_t{indent} / 4 * 31) % starts;
        Start& start = starts_[slot];
        if (start.name != key || start.indent != indent) {
            start.name = key;
            start.indent = indent;
            start.text.assign(indent, ' ');
            AppendSchemaName(start.text, name);
            start.text.append(" =");
        }
        out.append(start.text);
    }

    // Looks the target up by address. On a miss the path is composed straight into `out` and then
    // copied from there into `bytes_`. Slots hold offsets and not pointers, because `bytes_` may
    // move as it grows.
    void AppendPath(std::string& out, const JbEntity& target) {
        if (slots_.empty())
            slots_.resize(256);
        std::size_t mask = slots_.size() - 1;
        std::size_t i = Hash(&target) & mask;
        for (; slots_[i].target; i = (i + 1) & mask)
            if (slots_[i].target == &target) {
                out.append(std::string_view(bytes_).substr(slots_[i].offset, slots_[i].size));
                return;
            }
        std::size_t start = out.size();
        JbTextWriter::AppendPath(out, target);
        slots_[i] = Slot{&target, bytes_.size(), out.size() - start};
        bytes_.append(out, start, std::string::npos);
        // Growing once more than half the slots are used, at the 129th path of 256, leaves empty
        // slots, without which the search above would not end.
        if (++used_ * 2 > slots_.size())
            Grow();
    }

private:
    struct Slot {
        const JbEntity* target = nullptr;
        std::size_t offset = 0, size = 0;
    };
    static std::size_t Hash(const JbEntity* e) {
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(e));
        // The low bits of the product depend on the low bits of the address alone, so the hash is
        // taken from higher up.
        return static_cast<std::size_t>((bits >> 4) * 0x9e3779b97f4a7c15ull >> 20);
    }
    // Doubles the table, which keeps its size a power of two as the masks need. Every slot is
    // placed anew because the mask has changed; targets are distinct, so looking for an empty slot
    // is enough. The offsets stay valid, as `bytes_` is not touched.
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.target) {
                std::size_t i = Hash(s.target) & mask;
                while (slots_[i].target)
                    i = (i + 1) & mask;
                slots_[i] = s;
            }
    }
    struct Name {
        const char* text = nullptr;
        bool bare = false;
    };
    struct Start {
        const char* name = nullptr;
        std::uint32_t indent = 0;
        std::string text;
    };
    std::vector<Slot> slots_; // open addressing, power-of-two size
    std::size_t used_ = 0;
    std::string bytes_;
    Name names_[512] = {};
    std::vector<Start> starts_; // by name and indent, made at the first attribute
};

namespace {

void Indent(std::string& out, std::uint32_t indent) { out.append(indent, ' '); }

// Chooses between one line and a bracketed list. One embedded entity is enough for a list, and so
// is a fifth reference; numbers and texts stay on one line however many there are.
bool NeedsList(const JbAttribute& a) {
    constexpr std::uint32_t referencesOnALine = 4;
    std::uint32_t references = 0;
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        JbValue::Type t = a.TypeAt(i);
        if (t == JbValue::embedded)
            return true;
        if (t == JbValue::reference && ++references > referencesOnALine)
            return true;
    }
    return false;
}

// An embedded value would add nothing here, so Values has to send it to Block first.
void AppendScalar(std::string& out, const JbAttribute& a, std::uint32_t i, JbWriterCache& cache) {
    switch (a.TypeAt(i)) {
    case JbValue::integer: {
        std::int32_t v = 0;
        a.GetLong(i, v);
        char buffer[16];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr);
        break;
    }
    case JbValue::real: {
        double v = 0;
        a.GetDouble(i, v);
        AppendReal(out, v);
        break;
    }
    case JbValue::text:
        AppendQuoted(out, a.StringAt(i));
        break;
    case JbValue::reference:
        cache.AppendPath(out, *a.EntityAt(i));
        break;
    default:
        break;
    }
}

} // namespace

// Climbs from the target to the root and writes the chain backwards, leaving out the root: B:y
// inside A:x gives &A:x/B:y, and the root itself gives a lone &. The array has one place more than
// maxDepth, and the loop stops exactly when it is full.
void JbTextWriter::AppendPath(std::string& out, const JbEntity& target) {
    const JbEntity* chain[JbEntity::maxDepth + 1];
    std::size_t n = 0;
    for (const JbEntity* e = &target; e && e->Parent() && n <= JbEntity::maxDepth; e = e->Parent())
        chain[n++] = e;
    out.push_back('&');
    for (std::size_t i = n; i-- > 0;) {
        AppendName(out, chain[i]->Kind().Text());
        out.push_back(':');
        AppendName(out, chain[i]->Name().Text());
        if (i)
            out.push_back('/');
    }
}

// Continues a line that ends in " =" and closes it. An attribute without values still gets its
// line, with nothing after the sign. On one line values are parted by commas; in a list each has
// its own line and no comma.
void JbTextWriter::Values(const JbAttribute& a, std::string& out, std::uint32_t indent, JbWriterCache& cache) {
    if (a.Size() == 0) {
        out.push_back('\n');
        return;
    }
    if (!NeedsList(a)) {
        out.push_back(' ');
        for (std::uint32_t i = 0; i < a.Size(); ++i) {
            if (i)
                out.append(", ");
            AppendScalar(out, a, i, cache);
        }
        out.push_back('\n');
        return;
    }
    out.append(" [\n");
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        Indent(out, indent + 4);
        if (a.TypeAt(i) == JbValue::embedded) {
            const JbEntity& e = *a.EntityAt(i);
            cache.AppendSchemaName(out, e.Kind());
            // Embedded entities are written with all their children, whatever the surrounding
            // block leaves out.
            Block(e, out, indent + 4, Children::all, cache);
        } else {
            AppendScalar(out, a, i, cache);
            out.push_back('\n');
        }
    }
    Indent(out, indent);
    out.append("]\n");
}

// Everything between the braces of an entity.
void JbTextWriter::Body(const JbEntity& e, std::string& out, std::uint32_t indent, Children children,
                        JbWriterCache& cache) {
    for (auto it = e.AttributeBegin(); it != e.AttributeEnd(); ++it)
        Attribute(out, **it, indent + 4, cache);
    if (e.Base()) {
        Indent(out, indent + 4);
        out.append("@template = ");
        AppendPath(out, *e.Base());
        out.push_back('\n');
    }
    if (children == Children::none || e.EntitySize() == 0)
        return;
    for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it) {
        const JbEntity& child = **it;
        // A child skipped for its unit is left out with everything below it, and FindInside files
        // it elsewhere. Both tests must stay the same, or entities would be written twice or not
        // at all.
        if (child.IsUndefined() || (children == Children::ofItsUnit && child.DefaultUnit() != e.DefaultUnit()))
            continue;
        Indent(out, indent + 4);
        cache.AppendSchemaName(out, child.Kind());
        out.push_back(' ');
        AppendName(out, child.Name().Text());
        Block(child, out, indent + 4, children, cache);
    }
}

// Writes the body first and looks afterwards whether it added anything. If not, the text is cut
// back to the mark and the block becomes " {}" on the same line, so emptiness need not be worked
// out beforehand.
void JbTextWriter::Block(const JbEntity& e, std::string& out, std::uint32_t indent, Children children,
                         JbWriterCache& cache) {
    std::size_t mark = out.size();
    out.append(" {\n");
    std::size_t start = out.size();
    Body(e, out, indent, children, cache);
    if (out.size() == start) {
        out.resize(mark);
        out.append(" {}\n");
        return;
    }
    Indent(out, indent);
    out.append("}\n");
}

// Writes one entity on its own, with a cache that lasts for this call only. An embedded entity is
// headed by its kind alone.
void JbTextWriter::WriteEntity(std::string& out, const JbEntity& entity, std::uint32_t indent, bool withChildren) {
    Indent(out, indent);
    AppendName(out, entity.Kind().Text());
    if (!entity.IsEmbedded()) {
        out.push_back(' ');
        AppendName(out, entity.Name().Text());
    }
    JbWriterCache cache;
    Block(entity, out, indent, withChildren ? Children::all : Children::none, cache);
}

void JbTextWriter::WriteAttribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent) {
    JbWriterCache cache;
    Attribute(out, attribute, indent, cache);
}

void JbTextWriter::Attribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent,
                             JbWriterCache& cache) {
    cache.AppendAttributeStart(out, attribute.Name(), indent);
    Values(attribute, out, indent, cache);
}

JbTextWriter::Units::Units(const JbEntityManager& manager, const std::vector<const JbUnit*>& wanted)
    : cache_(std::make_unique<JbWriterCache>()) {
    // Makes an entry for each wanted unit even if no entity turns up for it, so that Append gives
    // an empty text for it and does not throw. Find relies on units without an entry being the
    // unwanted ones.
    for (const JbUnit* u : wanted)
        held_[u];
    for (auto it = manager.EntityOrderedBegin(); it != manager.EntityOrderedEnd(); ++it)
        Find(**it);
}

// Defined here because the unique_ptr needs the complete JbWriterCache to delete it.
JbTextWriter::Units::~Units() = default;

// Places a defined entity of a wanted unit: at the top of its unit's text for a top-level entity, else in the block
// of its parent's path. Entities of units that are not wanted are passed through for their children.
void JbTextWriter::Units::Find(const JbEntity& e) {
    auto found = e.IsUndefined() ? held_.end() : held_.find(e.DefaultUnit());
    if (found == held_.end()) {
        for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it)
            Find(**it);
        return;
    }
    // The parent has no parent itself, so it is the root, and the entity needs no path around it.
    if (e.Parent() && !e.Parent()->Parent()) {
        found->second.topLevel.push_back(&e);
    } else {
        std::string path;
        AppendPath(path, *e.Parent());
        found->second.inside.emplace_back(std::move(path), &e);
    }
    // The entity's own block will hold the children of the same unit, so only the others still
    // have to be placed.
    FindInside(e);
}

// The children of an entity that its block leaves to their own units, at any depth.
void JbTextWriter::Units::FindInside(const JbEntity& e) {
    if (e.EntitySize() == 0)
        return;
    for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it) {
        const JbEntity& child = **it;
        // The counterpart of the test in Body. An undefined child goes to Find as well, which
        // passes through it, so a defined entity below it still gets a place under its parent's
        // path.
        if (child.IsUndefined() || child.DefaultUnit() != e.DefaultUnit())
            Find(child);
        else
            FindInside(child);
    }
}

// Throws for a unit that was not among the wanted ones. The entities were noted as pointers when
// Units was made, and the cache serves all units, so nothing may be changed or deleted until the
// last call.
void JbTextWriter::Units::Append(const JbUnit* unit, std::string& out) {
    Held& held = held_.at(unit);
    JbWriterCache& cache = *cache_;
    auto entity = [&](const JbEntity& e, std::uint32_t indent) {
        Indent(out, indent);
        cache.AppendSchemaName(out, e.Kind());
        out.push_back(' ');
        AppendName(out, e.Name().Text());
        Block(e, out, indent, Children::ofItsUnit, cache);
    };
    for (const JbEntity* e : held.topLevel)
        entity(*e, 0);
    // Brings entities with the same parent path together, so that each path opens a single "in"
    // block, and the stable sort keeps them in the order they were found within it. Two entities
    // found apart under &A:x end up in one block, both indented by 4.
    std::stable_sort(held.inside.begin(), held.inside.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < held.inside.size();) {
        const std::string& path = held.inside[i].first;
        out.append("in ").append(path).append(" {\n");
        // The first pass compares a path with itself, so at least one entity is taken and the
        // outer loop moves on.
        for (; i < held.inside.size() && held.inside[i].first == path; ++i)
            entity(*held.inside[i].second, 4);
        out.append("}\n");
    }
}

void JbEntity::Write2TOFA(std::string& out, std::uint32_t indent) const {
    CheckAlive();
    JbTextWriter::WriteEntity(out, *this, indent);
}

// Leaves out the children but not the embedded entities, which are values of attributes and are
// written in full.
void JbEntity::QuickWrite2TOFA(std::string& out, std::uint32_t indent) const {
    CheckAlive();
    JbTextWriter::WriteEntity(out, *this, indent, false);
}

void JbAttribute::Write2TOFA(std::string& out, std::uint32_t indent) const {
    JbTextWriter::WriteAttribute(out, *this, indent);
}

std::string JbEntity::PathText() const {
    std::string out;
    JbTextWriter::AppendPath(out, *this);
    return out;
}
