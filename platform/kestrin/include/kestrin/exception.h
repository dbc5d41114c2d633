#pragma once
// The exceptions of the tool layer. They are thrown as pointers to heap objects; the catcher owns
// the object and frees it, usually through JbExceptionHolder.

#include <cstdint>
#include <memory>
#include <string>

/// A misuse or a broken invariant. `module` is the reporting module's character ('B' 66, 'C' 67, 76 ...).
class JbException {
public:
    JbException(int module, std::int32_t code, std::string text, const char* file = __builtin_FILE(),
                int line = __builtin_LINE());
    virtual ~JbException();
    JbException(const JbException&) = default;
    JbException& operator=(const JbException&) = default;

    int Module() const { return module_; }
    std::int32_t Code() const { return code_; }
    const std::string& Text() const { return text_; }
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    /// "module/code: text (file:line)", for logs.
    std::string Describe() const;

    /// Frees an exception caught as a pointer.
    void Delete() { delete this; }

private:
    int module_;
    std::int32_t code_;
    std::string text_;
    std::string file_;
    int line_;
};

/// A value of the wrong kind or type: a failed kind check, an attribute the schema lacks.
class JbSchemaException : public JbException {
public:
    using JbException::JbException;
};

/// A fault in the stored data, as reading a unit file or a missing enumerator entity.
class JbTofaException : public JbException {
public:
    using JbException::JbException;
};

/// The exception that a terminating notification throws. It is deliberately not a JbException, so that
/// no handler of the library that catches JbException* swallows it: the operation is abandoned up to the
/// application.
class JbTerminate {
public:
    JbTerminate(int module, std::uint32_t id, std::string text) : module_(module), id_(id), text_(std::move(text)) {}
    int Module() const { return module_; }
    std::uint32_t Id() const { return id_; }
    const std::string& Text() const { return text_; }

private:
    int module_;
    std::uint32_t id_;
    std::string text_;
};

/// Owns a caught exception pointer and frees it at the end of the scope.
class JbExceptionHolder {
public:
    explicit JbExceptionHolder(JbException* e) : e_(e) {}
    JbException* operator->() const { return e_.get(); }
    JbException& operator*() const { return *e_; }
    JbException* get() const { return e_.get(); }

private:
    struct Deleter {
        void operator()(JbException* e) const { e->Delete(); }
    };
    std::unique_ptr<JbException, Deleter> e_;
};

/// Throws a new exception of type T as a pointer, recording where it was thrown.
template <class T>
[[noreturn]] void JbThrow(int module, std::int32_t code, std::string text, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
    throw new T(module, code, std::move(text), file, line);
}
