#pragma once
// A shared owning pointer whose use counter is a plain integer: cheaper than std::shared_ptr, and
// therefore never to be shared between threads (keep it out of objects that cross threads).
// An optional recycler takes the pointee and its counter back instead of deleting them, so that
// callers can serve both from a pool.

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class PointerAccessor
{
public:
    virtual ~PointerAccessor() = default;

    T* Get() const { return pointee_; }
    T& operator*() const { return *pointee_; }
    T* operator->() const { return pointee_; }
    explicit operator bool() const { return pointee_ != nullptr; }

protected:
    T* pointee_ = nullptr;
};

template <typename T>
class ISharedPointerRecycler
{
public:
    virtual ~ISharedPointerRecycler() = default;
    // Called once the last pointer to `pointee` is released.
    virtual void Recycle(T* pointee, uint64_t* counter) = 0;
};

template <typename T>
class NonThreadSafeSharedPointer : public PointerAccessor<T>
{
public:
    NonThreadSafeSharedPointer() = default;
    // Takes ownership of a heap object; it is deleted with its counter when the last copy goes.
    explicit NonThreadSafeSharedPointer(T* pointee)
    {
        if (pointee != nullptr)
        {
            this->pointee_ = pointee;
            counter_ = new uint64_t(1);
        }
    }
    // Shares a pooled object whose counter the caller provides; `recycler` gets both back at 0.
    NonThreadSafeSharedPointer(T* pointee, uint64_t* counter, ISharedPointerRecycler<T>* recycler)
        : counter_(counter), recycler_(recycler)
    {
        this->pointee_ = pointee;
        *counter_ = 1;
    }
    NonThreadSafeSharedPointer(const NonThreadSafeSharedPointer& other) { Share(other); }
    NonThreadSafeSharedPointer(NonThreadSafeSharedPointer&& other) noexcept { Steal(other); }
    ~NonThreadSafeSharedPointer() override { Reset(); }

    NonThreadSafeSharedPointer& operator=(const NonThreadSafeSharedPointer& other)
    {
        if (other.pointee_ != this->pointee_)
        {
            Reset();
            Share(other);
        }
        return *this;
    }
    NonThreadSafeSharedPointer& operator=(NonThreadSafeSharedPointer&& other) noexcept
    {
        if (&other != this)
        {
            Reset();
            Steal(other);
        }
        return *this;
    }

    void Reset()
    {
        T* pointee = this->pointee_;
        uint64_t* counter = counter_;
        ISharedPointerRecycler<T>* recycler = recycler_;
        this->pointee_ = nullptr;
        counter_ = nullptr;
        recycler_ = nullptr;
        if (counter == nullptr || --*counter != 0)
            return;
        if (recycler != nullptr)
        {
            recycler->Recycle(pointee, counter);
            return;
        }
        delete pointee;
        delete counter;
    }

    uint64_t GetUseCount() const { return counter_ == nullptr ? 0 : *counter_; }

private:
    void Share(const NonThreadSafeSharedPointer& other)
    {
        this->pointee_ = other.pointee_;
        counter_ = other.counter_;
        recycler_ = other.recycler_;
        if (counter_ != nullptr)
            ++*counter_;
    }
    void Steal(NonThreadSafeSharedPointer& other)
    {
        this->pointee_ = other.pointee_;
        counter_ = other.counter_;
        recycler_ = other.recycler_;
        other.pointee_ = nullptr;
        other.counter_ = nullptr;
        other.recycler_ = nullptr;
    }

    uint64_t* counter_ = nullptr;
    ISharedPointerRecycler<T>* recycler_ = nullptr;
};

} // namespace hvsinger2
