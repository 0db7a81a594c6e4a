#pragma once
// An owning interface pointer: holds one reference and releases it when it goes.
#include <utility>

#include "platform/com/Unknown.h"

namespace com {

template <typename T>
class Ptr {
public:
    Ptr() = default;
    // Takes a new reference on `raw`.
    explicit Ptr(T* raw) : raw_(raw)
    {
        if (raw_)
            raw_->AddRef();
    }
    ~Ptr() { Reset(); }
    Ptr(const Ptr& other) : Ptr(other.raw_) {}
    Ptr(Ptr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    Ptr& operator=(Ptr other) noexcept
    {
        std::swap(raw_, other.raw_);
        return *this;
    }

    // Adopts a reference the caller already owns (an out parameter filled by a call).
    static Ptr Adopt(T* raw)
    {
        Ptr ptr;
        ptr.raw_ = raw;
        return ptr;
    }

    // `object` queried for T; null when it has no T or is null itself.
    template <typename From>
    static Ptr QueryFrom(From* object)
    {
        void* out = nullptr;
        if (!object || Failed(object->QueryInterface(T::uuid, &out)))
            return {};
        return Adopt(static_cast<T*>(out));
    }

    void Reset()
    {
        if (raw_)
            std::exchange(raw_, nullptr)->Release();
    }
    // For an out parameter: drops what is held and gives the slot to fill.
    T** Put()
    {
        Reset();
        return &raw_;
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(raw_, nullptr); }

    T* Get() const { return raw_; }
    T* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }

private:
    T* raw_ = nullptr;
};

} // namespace com
