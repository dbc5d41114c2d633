#pragma once
// Reference-counted pointers to database objects. Counting is not synchronised: a database is used from one
// thread at a time.

#include <cstdint>
#include <utility>

/// Raised through a pointer that holds nothing.
class JbRefCountPtrBase {
public:
    [[noreturn]] static void PtrIsNull();
};

/// A pointer that shares an object whose class counts its references (AddRef, Release).
template <class T> class JbRefCountPtr : private JbRefCountPtrBase {
public:
    using JbRefCountPtrBase::PtrIsNull;

    JbRefCountPtr() = default;
    JbRefCountPtr(std::nullptr_t) {}
    JbRefCountPtr(T* p) : p_(p) { Acquire(); }
    JbRefCountPtr(const JbRefCountPtr& o) : p_(o.p_) { Acquire(); }
    JbRefCountPtr(JbRefCountPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = decltype(static_cast<T*>(std::declval<U*>()))>
    JbRefCountPtr(const JbRefCountPtr<U>& o) : p_(o.get()) {
        Acquire();
    }
    ~JbRefCountPtr() { Drop(); }

    JbRefCountPtr& operator=(const JbRefCountPtr& o) {
        if (this != &o)
            JbRefCountPtr(o).swap(*this);
        return *this;
    }
    JbRefCountPtr& operator=(JbRefCountPtr&& o) noexcept {
        JbRefCountPtr moved(std::move(o));
        swap(moved);
        return *this;
    }
    JbRefCountPtr& operator=(T* p) {
        JbRefCountPtr(p).swap(*this);
        return *this;
    }

    void swap(JbRefCountPtr& o) noexcept { std::swap(p_, o.p_); }
    void reset() { JbRefCountPtr().swap(*this); }

    T* get() const { return p_; }
    /// The object; raises PtrIsNull when there is none.
    T* operator->() const {
        if (!p_)
            PtrIsNull();
        return p_;
    }
    T& operator*() const { return *operator->(); }
    bool IsNull() const { return p_ == nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

    friend bool operator==(const JbRefCountPtr& a, const JbRefCountPtr& b) { return a.p_ == b.p_; }
    friend bool operator!=(const JbRefCountPtr& a, const JbRefCountPtr& b) { return a.p_ != b.p_; }

private:
    void Acquire() {
        if (p_)
            p_->AddRef();
    }
    void Drop() {
        if (p_)
            std::exchange(p_, nullptr)->Release();
    }
    T* p_ = nullptr;
};

/// The number of JbRefCountPtr that share `object` now, its owner's among them.
template <class T> std::uint32_t JbRefCount(const T& object) { return object.ShareCount(); }
