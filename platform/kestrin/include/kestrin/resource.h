#pragma once
// Message texts with numbered inserts, and the message source that sends them to a notification.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class JbNotification;

/// One value for a numbered insert of a message text. Built implicitly from the argument of a report, so
/// that a report is written as `source.Error(2042, name, attribute, 3, count)`.
class JbInsert {
public:
    enum class Kind { integer, unsignedInteger, real, text, character };

    JbInsert(const std::string& text) : kind_(Kind::text), text_(text) {}
    /// An insert only views its text: a temporary string would be gone before the message is formatted.
    JbInsert(std::string&&) = delete;
    JbInsert(std::string_view text) : kind_(Kind::text), text_(text) {}
    JbInsert(const char* text) : kind_(Kind::text), text_(text ? std::string_view(text) : std::string_view()) {}
    JbInsert(char c) : kind_(Kind::character), integer_(static_cast<unsigned char>(c)) {}
    JbInsert(bool) = delete;
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    JbInsert(T value) : kind_(Kind::integer), integer_(value) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    JbInsert(T value) : kind_(Kind::unsignedInteger), unsigned_(value) {}
    JbInsert(double value) : kind_(Kind::real), real_(value) {}

    Kind GetKind() const { return kind_; }
    /// Appends the value as the format letter asks: 'd' decimal, 's' text, 'c' character, 0 its natural form.
    void AppendTo(std::string& out, char format) const;

private:
    Kind kind_;
    std::string_view text_;
    union {
        std::int64_t integer_;
        std::uint64_t unsigned_;
        double real_;
    };
};

using JbInserts = std::span<const JbInsert>;

/// Replaces "%N" and "%N!x!" in `text` by the N-th insert (counting from 1) and "%%" by "%". An insert's
/// text is never scanned again; a missing insert prints "<%N?>".
std::string JbFormatMessage(std::string_view text, JbInserts inserts);

/// The message texts of a module, found by id. An application's module supplies one; a missing text answers
/// null.
class JbStringTable {
public:
    virtual ~JbStringTable();
    virtual const char* Find(std::uint32_t id) const = 0;
};

/// Sends the numbered messages of one module to a notification object. The "Ex" forms put a location (the
/// name of the entity concerned) in front of the text. Each answers the significance the notification chose.
class JbResource {
public:
    JbResource(JbNotification* notification, int module, const JbStringTable* table);

    JbNotification* Notification() const { return notification_; }
    int Module() const { return module_; }
    const JbStringTable* Table() const { return table_; }
    /// The text of `id` with its inserts; "<message N>" followed by the inserts when the table lacks it.
    std::string Format(std::uint32_t id, JbInserts inserts) const;

    int VErrorEx(std::string_view location, std::uint32_t id, JbInserts inserts) const;
    int VWarningEx(std::string_view location, std::uint32_t id, JbInserts inserts) const;
    int VInformationEx(std::string_view location, std::uint32_t id, JbInserts inserts) const;
    int VError(std::uint32_t id, JbInserts inserts) const;
    int VWarning(std::uint32_t id, JbInserts inserts) const;
    int VInformation(std::uint32_t id, JbInserts inserts) const;
    int VInternalError(std::uint32_t id, JbInserts inserts) const;
    /// A failed assertion, as message `id` with its inserts; nothing when `condition` holds.
    int VAssertNotify(bool condition, std::uint32_t id, JbInserts inserts) const;

    int ErrorEx(std::string_view location, std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const {
        return VErrorEx(location, id, inserts);
    }
    int WarningEx(std::string_view location, std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const {
        return VWarningEx(location, id, inserts);
    }
    int InformationEx(std::string_view location, std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const {
        return VInformationEx(location, id, inserts);
    }
    int Error(std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const { return VError(id, inserts); }
    int Warning(std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const { return VWarning(id, inserts); }
    int Information(std::uint32_t id, std::initializer_list<JbInsert> inserts = {}) const {
        return VInformation(id, inserts);
    }
    /// Reports assertion message `id` ("in file %1 line %2!d!: %3") unless `condition` holds.
    int AssertNotify(bool condition, std::uint32_t id, std::string_view file, int line, std::string_view text) const;

private:
    int Send(int significance, std::string_view location, std::uint32_t id, JbInserts inserts) const;

    JbNotification* notification_;
    int module_;
    const JbStringTable* table_;
};
