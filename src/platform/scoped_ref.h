#pragma once

#include <cassert>
#include <utility>

namespace tarvello::platform {

// Owns one reference to a reference-counted platform object. Traits supply
// `static T retain(T)` and `static void release(T)`; a null T is never passed to them.
// Copying retains, moving steals, destruction releases, so no exit path can forget a release.
template <typename T, typename Traits>
class ScopedRef {
  public:
    ScopedRef() = default;

    // Takes over a reference the caller already owns (the result of a Create or Copy call).
    static ScopedRef adopt(T object) { return ScopedRef(object); }

    // Adds a reference of its own to an object the caller only borrows (a Get result).
    static ScopedRef retain(T object) {
        return ScopedRef(object ? Traits::retain(object) : object);
    }

    ScopedRef(const ScopedRef& other)
        : object_(other.object_ ? Traits::retain(other.object_) : T{}) {}
    ScopedRef(ScopedRef&& other) noexcept : object_(std::exchange(other.object_, T{})) {}
    ScopedRef& operator=(ScopedRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ScopedRef() { reset(); }

    T get() const { return object_; }
    explicit operator bool() const { return object_ != T{}; }

    // For Copy-style out-parameters; the wrapper must be empty so nothing leaks.
    T* out() {
        assert(!object_ && "out() on a ScopedRef that already holds an object");
        return &object_;
    }

    void reset() {
        if (object_) Traits::release(std::exchange(object_, T{}));
    }

    friend bool operator==(const ScopedRef& a, const ScopedRef& b) {
        return a.object_ == b.object_;
    }

  private:
    explicit ScopedRef(T object) : object_(object) {}

    T object_{};
};

}  // namespace tarvello::platform
