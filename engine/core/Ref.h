// Intrusive reference counting for scene-graph objects and catalogue entries.
//
// An object starts with one reference owned by its creator. `autorelease()` hands that reference
// to the pool, which drops it at the end of the frame: an object made by `create()` therefore
// dies then unless somebody retained it. `RefPtr` and `RefVector` retain what they hold.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++mReferenceCount; }
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return mReferenceCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned mReferenceCount = 1;
};

// The objects handed over by autorelease(), released once each when the pool is drained
// (by the director at the end of every frame, or by hand in tests).
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void addObject(Ref* object) { mObjects.push_back(object); }
    bool contains(const Ref* object) const;
    // Releases every object once; objects autoreleased while draining wait for the next drain.
    void clear();
    size_t size() const { return mObjects.size(); }

private:
    std::vector<Ref*> mObjects;
};

// A retaining smart pointer for members: holds one reference while set.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : mPtr(p) { if (mPtr) mPtr->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.mPtr) {}
    RefPtr(RefPtr&& o) noexcept : mPtr(o.mPtr) { o.mPtr = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}  // NOLINT
    ~RefPtr() { reset(); }

    RefPtr& operator=(T* p) {
        if (p) p->retain();
        T* old = mPtr;
        mPtr = p;
        if (old) old->release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& o) { return *this = o.mPtr; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = mPtr;
            mPtr = o.mPtr;
            o.mPtr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    void reset() {
        T* old = mPtr;
        mPtr = nullptr;
        if (old) old->release();
    }

    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    operator T*() const { return mPtr; }  // NOLINT: lets a RefPtr be passed where T* is taken

private:
    T* mPtr = nullptr;
};

// A list that retains its elements (for children, catalogue entries, model lists).
template <class T>
class RefVector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    RefVector() = default;
    RefVector(const RefVector& o) : mData(o.mData) { retainAll(); }
    RefVector(RefVector&& o) noexcept : mData(std::move(o.mData)) { o.mData.clear(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            RefVector copy(o);
            swap(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& o) noexcept {
        if (this != &o) {
            clear();
            mData = std::move(o.mData);
            o.mData.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T object) {
        assert(object);
        object->retain();
        mData.push_back(object);
    }
    void insert(size_t index, T object) {
        assert(object && index <= mData.size());
        object->retain();
        mData.insert(mData.begin() + static_cast<std::ptrdiff_t>(index), object);
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T object) {
        auto it = std::find(mData.begin(), mData.end(), object);
        if (it == mData.end()) return false;
        mData.erase(it);
        object->release();
        return true;
    }
    iterator erase(iterator it) {
        T object = *it;
        auto next = mData.erase(it);
        object->release();
        return next;
    }
    void erase(size_t index) { erase(mData.begin() + static_cast<std::ptrdiff_t>(index)); }
    void replace(size_t index, T object) {
        object->retain();
        T old = mData[index];
        mData[index] = object;
        old->release();
    }
    void clear() {
        std::vector<T> old;
        old.swap(mData);
        for (T o : old) o->release();
    }
    void swap(RefVector& o) { mData.swap(o.mData); }
    void reserve(size_t n) { mData.reserve(n); }

    T at(size_t i) const { return mData.at(i); }
    T operator[](size_t i) const { return mData[i]; }
    T front() const { return mData.front(); }
    T back() const { return mData.back(); }
    size_t size() const { return mData.size(); }
    bool empty() const { return mData.empty(); }
    bool contains(T object) const { return std::find(mData.begin(), mData.end(), object) != mData.end(); }
    long indexOf(T object) const {
        auto it = std::find(mData.begin(), mData.end(), object);
        return it == mData.end() ? -1 : static_cast<long>(it - mData.begin());
    }

    iterator begin() { return mData.begin(); }
    iterator end() { return mData.end(); }
    const_iterator begin() const { return mData.begin(); }
    const_iterator end() const { return mData.end(); }
    // Reordering keeps the references as they are.
    std::vector<T>& raw() { return mData; }
    const std::vector<T>& raw() const { return mData; }

private:
    void retainAll() {
        for (T o : mData) o->retain();
    }
    std::vector<T> mData;
};

}  // namespace eng
