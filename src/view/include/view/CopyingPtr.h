#pragma once

// An owning pointer whose copy owns a copy of the object, so that a class holding a part
// behind a pointer (to keep the part's header out of its own) stays copyable. Its special
// members need the complete type: a class that holds one of an incomplete type declares its
// own and defaults them where the type is complete.

#include <memory>
#include <utility>

template <class T> class CopyingPtr {
  public:
    CopyingPtr() = default;
    explicit CopyingPtr(std::unique_ptr<T> object) : object_(std::move(object)) {}
    CopyingPtr(const CopyingPtr& other)
        : object_(other.object_ ? std::make_unique<T>(*other.object_) : nullptr) {}
    CopyingPtr& operator=(const CopyingPtr& other) {
        if (object_ && other.object_) {
            *object_ = *other.object_; // in place, as a member held by value is assigned
        } else if (this != &other) {
            object_ = other.object_ ? std::make_unique<T>(*other.object_) : nullptr;
        }
        return *this;
    }
    CopyingPtr(CopyingPtr&&) noexcept = default;
    CopyingPtr& operator=(CopyingPtr&&) noexcept = default;
    ~CopyingPtr() = default;

    // The object is not part of the pointer's constness: a const holder may change it.
    T* operator->() const { return object_.get(); }
    T& operator*() const { return *object_; }

  private:
    std::unique_ptr<T> object_;
};
