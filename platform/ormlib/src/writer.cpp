#include "text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ormlib {

std::uint64_t HashBytes(std::string_view bytes) {
    // Eight bytes a step, each step mixed through a multiplication and a shift: a change of any byte reaches
    // every bit of the result.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0x243F6A8885A308D3ull ^ (bytes.size() * k);
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (bytes.size() > i)
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * k;
    h ^= h >> 32;
    h *= k;
    return h ^ (h >> 29);
}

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
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

bool ParseReal(std::string_view word, double& value) {
    if (word == "nan" || word == "-nan") {
        std::uint64_t bits = word[0] == '-' ? 0xfff8000000000000ull : 0x7ff8000000000000ull;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    if (word.size() > 7 && word.substr(0, 6) == "nan(0x" && word.back() == ')') {
        std::uint64_t bits = 0;
        std::string_view digits = word.substr(6, word.size() - 7);
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return std::isnan(value);
    }
    if (word == "inf" || word == "-inf") {
        value = word[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (word.empty() || !(word[0] == '-' || word[0] == '.' || (word[0] >= '0' && word[0] <= '9')))
        return false;
    auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

bool ParseInteger(std::string_view word, std::int32_t& value) {
    auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

} // namespace ormlib

using namespace ormlib;

namespace {

void Indent(std::string& out, std::uint32_t indent) { out.append(indent, ' '); }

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

void AppendScalar(std::string& out, const JbAttribute& a, std::uint32_t i) {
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
        JbTextWriter::AppendPath(out, *a.EntityAt(i));
        break;
    default:
        break;
    }
}

} // namespace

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

void JbTextWriter::Values(const JbAttribute& a, std::string& out, std::uint32_t indent) {
    if (a.Size() == 0) {
        out.push_back('\n');
        return;
    }
    if (!NeedsList(a)) {
        out.push_back(' ');
        for (std::uint32_t i = 0; i < a.Size(); ++i) {
            if (i)
                out.append(", ");
            AppendScalar(out, a, i);
        }
        out.push_back('\n');
        return;
    }
    out.append(" [\n");
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        Indent(out, indent + 4);
        if (a.TypeAt(i) == JbValue::embedded) {
            const JbEntity& e = *a.EntityAt(i);
            AppendName(out, e.Kind().Text());
            Block(e, out, indent + 4, nullptr);
        } else {
            AppendScalar(out, a, i);
            out.push_back('\n');
        }
    }
    Indent(out, indent);
    out.append("]\n");
}

// Everything between the braces of an entity; `outputs` is null for a whole entity, whatever its children's
// units, and otherwise routes each child to its unit's text.
void JbTextWriter::Body(const JbEntity& e, std::string& out, std::uint32_t indent, Outputs* outputs,
                        bool withChildren) {
    for (auto it = e.AttributeBegin(); it != e.AttributeEnd(); ++it)
        WriteAttribute(out, **it, indent + 4);
    if (e.Base()) {
        Indent(out, indent + 4);
        out.append("@template = ");
        AppendPath(out, *e.Base());
        out.push_back('\n');
    }
    if (!withChildren || e.EntitySize() == 0)
        return;
    for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it) {
        const JbEntity& child = **it;
        if (outputs && (child.IsUndefined() || child.DefaultUnit() != e.DefaultUnit())) {
            Visit(child, *outputs);
            continue;
        }
        if (child.IsUndefined())
            continue;
        Indent(out, indent + 4);
        AppendName(out, child.Kind().Text());
        out.push_back(' ');
        AppendName(out, child.Name().Text());
        Block(child, out, indent + 4, outputs);
    }
}

void JbTextWriter::Block(const JbEntity& e, std::string& out, std::uint32_t indent, Outputs* outputs,
                         bool withChildren) {
    std::size_t mark = out.size();
    out.append(" {\n");
    std::size_t start = out.size();
    Body(e, out, indent, outputs, withChildren);
    if (out.size() == start) {
        out.resize(mark);
        out.append(" {}\n");
        return;
    }
    Indent(out, indent);
    out.append("}\n");
}

void JbTextWriter::WriteEntity(std::string& out, const JbEntity& entity, std::uint32_t indent, bool withChildren) {
    Indent(out, indent);
    AppendName(out, entity.Kind().Text());
    if (!entity.IsEmbedded()) {
        out.push_back(' ');
        AppendName(out, entity.Name().Text());
    }
    Block(entity, out, indent, nullptr, withChildren);
}

void JbTextWriter::WriteAttribute(std::string& out, const JbAttribute& attribute, std::uint32_t indent) {
    Indent(out, indent);
    AppendName(out, attribute.Name().Text());
    out.append(" =");
    Values(attribute, out, indent);
}

// Writes a defined entity into its unit's text: in place for a top-level entity, else in the block of its
// parent's path. Entities of units that are not written now are passed through for their children.
void JbTextWriter::Visit(const JbEntity& e, Outputs& outputs) {
    auto found = e.IsUndefined() ? outputs.end() : outputs.find(e.DefaultUnit());
    if (found == outputs.end()) {
        for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it)
            Visit(**it, outputs);
        return;
    }
    Output& o = found->second;
    bool topLevel = e.Parent() && !e.Parent()->Parent();
    std::string* target = &o.text;
    if (!topLevel) {
        std::string path;
        AppendPath(path, *e.Parent());
        target = &o.foreign[path];
    }
    std::uint32_t indent = topLevel ? 0 : 4;
    Indent(*target, indent);
    AppendName(*target, e.Kind().Text());
    target->push_back(' ');
    AppendName(*target, e.Name().Text());
    Block(e, *target, indent, &outputs);
}

std::unordered_map<const JbUnit*, std::string> JbTextWriter::WriteUnits(const JbEntityManager& manager,
                                                                        const std::vector<const JbUnit*>& wanted) {
    Outputs outputs;
    for (const JbUnit* u : wanted)
        outputs[u];
    for (auto it = manager.EntityOrderedBegin(); it != manager.EntityOrderedEnd(); ++it)
        Visit(**it, outputs);
    std::unordered_map<const JbUnit*, std::string> texts;
    for (auto& [unit, output] : outputs) {
        std::string& text = texts[unit];
        text = std::move(output.text);
        for (const auto& [path, blocks] : output.foreign)
            text.append("in ").append(path).append(" {\n").append(blocks).append("}\n");
    }
    return texts;
}

void JbEntity::Write2TOFA(std::string& out, std::uint32_t indent) const {
    CheckAlive();
    JbTextWriter::WriteEntity(out, *this, indent);
}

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
