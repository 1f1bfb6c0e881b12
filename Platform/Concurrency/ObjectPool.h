#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

// Objects that are costly to make (large scratch buffers), lent to one caller
// at a time: a caller takes one, made when none is free, and it returns to the
// pool when the lease ends. Calls that run at once never share an object, and
// calls one after another reuse the same ones, so the pool holds as many
// objects as calls have ever run at once.
template <class T>
class ObjectPool {
public:
    explicit ObjectPool(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

    class Lease {
    public:
        Lease(ObjectPool& pool, std::unique_ptr<T> object) : pool_(&pool), object_(std::move(object)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (object_)
                pool_->giveBack(std::move(object_));
        }

        T& operator*() const { return *object_; }
        T* operator->() const { return object_.get(); }

        // The object is fit for no further caller (a connection it holds has
        // broken, say): it goes with the lease rather than back to the pool.
        void discard()
        {
            object_.reset();
            pool_->forgetOne();
        }

    private:
        ObjectPool* pool_;
        std::unique_ptr<T> object_;
    };

    Lease take()
    {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                auto object = std::move(free_.back());
                free_.pop_back();
                return Lease(*this, std::move(object));
            }
        }
        return Lease(*this, makeOne());
    }

    // Makes one object now, for the first caller: whatever making it costs
    // is paid here rather than by the call that first needs it.
    void prepare() { giveBack(makeOne()); }

private:
    // The list of free objects keeps room for every object made, so that
    // giving one back, in a destructor, never allocates nor drops it.
    std::unique_ptr<T> makeOne()
    {
        {
            std::lock_guard lock(mutex_);
            free_.reserve(made_ + 1);
            ++made_;
        }
        try {
            return make_();
        } catch (...) {
            forgetOne();
            throw;
        }
    }

    void forgetOne() noexcept
    {
        std::lock_guard lock(mutex_);
        --made_;
    }

    void giveBack(std::unique_ptr<T> object) noexcept
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(object));
    }

    std::function<std::unique_ptr<T>()> make_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> free_;
    std::size_t made_ = 0;
};

} // namespace Platform
