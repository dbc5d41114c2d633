#pragma once
// Interned names. Every kind, attribute and enumerator name of the database is a JbSymbol: one pointer
// wide, equal exactly when the texts are equal (case matters).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

class JbSymbolSpace;

class JbSymbol {
public:
    constexpr JbSymbol() = default;

    /// Interns `text` in `space` and makes this symbol hold it.
    void Init(JbSymbolSpace& space, std::string_view text);
    /// The symbol of `text` in the global space.
    static JbSymbol Intern(std::string_view text);
    /// The symbol of `text` in the global space, or the null symbol when nobody interned it yet.
    static JbSymbol Find(std::string_view text);
    static JbSymbolSpace& GlobalSpace();

    /// The null symbol: no name at all, distinct from the interned empty text.
    static const JbSymbol m_nullSym;

    bool IsNull() const { return text_ == nullptr; }
    explicit operator bool() const { return text_ != nullptr; }
    /// The text; empty for the null symbol. The characters stay valid for the life of the process.
    std::string_view Text() const { return text_ ? std::string_view(text_ + sizeof(std::uint32_t), Length()) : ""; }
    const char* c_str() const { return text_ ? text_ + sizeof(std::uint32_t) : ""; }
    std::string Str() const { return std::string(Text()); }
    std::size_t Hash() const { return std::hash<const void*>()(text_); }
    /// The number of the name among the words of the schemas, the names of their kinds and attributes: dense from
    /// 1 over every schema loaded in the process, so that a schema finds a kind or an attribute by an array read.
    /// 0 for any other name and for the null symbol.
    std::uint32_t Word() const {
        if (!text_)
            return 0;
        std::uint32_t word;
        std::memcpy(&word, text_ - sizeof word, sizeof word);
        return word;
    }

    friend bool operator==(JbSymbol a, JbSymbol b) { return a.text_ == b.text_; }
    friend bool operator!=(JbSymbol a, JbSymbol b) { return a.text_ != b.text_; }
    /// An order that is stable within one process; sort by Text() for an order that is stable on disk.
    friend bool operator<(JbSymbol a, JbSymbol b) { return std::less<const char*>()(a.text_, b.text_); }

private:
    friend class JbSymbolSpace;
    explicit JbSymbol(const char* record) : text_(record) {}
    std::uint32_t Length() const {
        std::uint32_t length;
        std::memcpy(&length, text_, sizeof length);
        return length;
    }

    const char* text_ = nullptr; // a length, then the characters and a terminating zero; the word number before it
};

namespace std {
template <> struct hash<JbSymbol> {
    std::size_t operator()(JbSymbol s) const noexcept { return s.Hash(); }
};
} // namespace std

/// A set of interned texts. Interned texts are never freed.
class JbSymbolSpace {
public:
    JbSymbolSpace();
    ~JbSymbolSpace();
    JbSymbolSpace(const JbSymbolSpace&) = delete;
    JbSymbolSpace& operator=(const JbSymbolSpace&) = delete;

    JbSymbol Intern(std::string_view text);
    JbSymbol Find(std::string_view text) const;
    std::size_t Size() const { return count_; }
    /// Makes room for `more` texts beyond those interned, so that interning them grows nothing; like interning,
    /// this is not done while another thread uses the space.
    void Reserve(std::size_t more);
    /// Gives `name` the next word number unless it has one already; answers its number. Only the names of the
    /// global space are numbered, so that a number stands for one name: any other answers 0. Like interning, this
    /// changes the space: it is not done while another thread uses it.
    std::uint32_t NumberWord(JbSymbol name);
    /// The largest word number given so far.
    std::uint32_t WordCount() const { return words_; }

private:
    const char* Allocate(std::string_view text);
    // To the smallest table that holds `count` texts at most half full, and at least twice the present one.
    void Grow(std::size_t count);
    std::size_t Slot(std::string_view text, std::uint32_t tag) const;

    // Each slot keeps the low bits of its text's hash beside the text (0: the slot is free), so that a probe
    // reads a text only when those match, and growing hashes nothing again.
    const char** slots_ = nullptr;
    std::uint32_t* tags_ = nullptr;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    char* block_ = nullptr;
    std::size_t blockLeft_ = 0;
    void* blocks_ = nullptr; // chain of allocated blocks
    std::uint32_t words_ = 0;
};
