#pragma once

// The pairs of an ordered dictionary as a random-access view, and a contiguous
// slice of them whose indices are the dictionary's own offsets. The view of a
// dictionary that may change also reorders and removes its pairs, and
// assigning a view to `elements()` makes the dictionary the one that view was
// taken from.
//
// Views follow C++'s rules for views and iterators, not a value's: a view
// refers to its dictionary, must not outlive it, and shows the dictionary as
// it is now; a change that adds, removes or reorders pairs invalidates the
// slices and iterators taken from it. Copy the dictionary to keep its pairs
// as they are.

#include "InternalCollectionsUtilities/Descriptions.h"
#include "InternalCollectionsUtilities/Fatal.h"
#include "OrderedCollections/HashTable/SeededHash.h"
#include "OrderedCollections/OffsetRange.h"

#include <concepts>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace OrderedCollections {

template <class Dictionary>
class OrderedDictionarySlice {
public:
    OrderedDictionarySlice(const Dictionary& base, OffsetRange bounds) : base_(&base), bounds_(bounds) {}

    std::ptrdiff_t startIndex() const { return bounds_.lowerBound; }
    std::ptrdiff_t endIndex() const { return bounds_.upperBound; }
    std::ptrdiff_t count() const { return bounds_.count(); }
    bool isEmpty() const { return bounds_.lowerBound == bounds_.upperBound; }

    auto operator[](std::ptrdiff_t offset) const
    {
        InternalCollectionsUtilities::precondition(offset >= bounds_.lowerBound && offset < bounds_.upperBound);
        return base_->elements()[offset];
    }
    OrderedDictionarySlice operator[](OffsetRange range) const
    {
        InternalCollectionsUtilities::precondition(range.lowerBound >= bounds_.lowerBound &&
                                                   range.lowerBound <= range.upperBound &&
                                                   range.upperBound <= bounds_.upperBound);
        return OrderedDictionarySlice(*base_, range);
    }

    // None also for a key of the dictionary outside the slice.
    std::optional<std::ptrdiff_t> indexForKey(const auto& key) const
    {
        const auto index = base_->indexForKey(key);
        if (index && *index >= bounds_.lowerBound && *index < bounds_.upperBound)
            return index;
        return std::nullopt;
    }
    // The keys of the slice, at the same offsets.
    auto keys() const { return base_->keys()[bounds_]; }
    auto values() const { return base_->values()[bounds_]; }

    auto begin() const { return typename Dictionary::const_iterator(base_, bounds_.lowerBound); }
    auto end() const { return typename Dictionary::const_iterator(base_, bounds_.upperBound); }

    std::string description() const { return InternalCollectionsUtilities::_dictionaryDescription(*this); }
    friend std::ostream& operator<<(std::ostream& out, const OrderedDictionarySlice& slice)
    {
        return out << slice.description();
    }

private:
    const Dictionary* base_;
    OffsetRange bounds_;
};

// `Dictionary` is const for a view that may not change it.
template <class Dictionary>
class OrderedDictionaryElements {
    static constexpr bool readOnly = std::is_const_v<Dictionary>;
    using Base = std::remove_const_t<Dictionary>;

public:
    explicit OrderedDictionaryElements(Dictionary& base) : base_(&base) {}
    OrderedDictionaryElements(const OrderedDictionaryElements&) = default;
    template <class ReadOnly>
    requires(!readOnly && std::same_as<ReadOnly, const Dictionary>) operator OrderedDictionaryElements<ReadOnly>() const
    {
        return OrderedDictionaryElements<ReadOnly>(*base_);
    }

    // The dictionary becomes the one that `other` was taken from.
    OrderedDictionaryElements& operator=(const OrderedDictionaryElements& other) requires(!readOnly)
    {
        *base_ = *other.base_;
        return *this;
    }
    template <class ReadOnly>
    requires(!readOnly && std::same_as<ReadOnly, const Dictionary>) OrderedDictionaryElements&
    operator=(const OrderedDictionaryElements<ReadOnly>& other)
    {
        *base_ = other.dictionary();
        return *this;
    }

    // The dictionary that the view shows.
    const Base& dictionary() const { return *base_; }

    std::ptrdiff_t startIndex() const { return 0; }
    std::ptrdiff_t endIndex() const { return base_->count(); }
    std::ptrdiff_t count() const { return base_->count(); }
    bool isEmpty() const { return base_->isEmpty(); }
    std::optional<std::ptrdiff_t> index(std::ptrdiff_t i, std::ptrdiff_t offsetBy, std::ptrdiff_t limitedBy) const
    {
        return indexOffsetBy(i, offsetBy, limitedBy);
    }

    // The pair at an offset in 0 ..< count.
    auto operator[](std::ptrdiff_t offset) const
    {
        InternalCollectionsUtilities::precondition(offset >= 0 && offset < count());
        return *typename Base::const_iterator(base_, offset);
    }
    // The range must lie within 0 ... count; each read through the slice is checked.
    OrderedDictionarySlice<Base> operator[](OffsetRange range) const
    {
        return OrderedDictionarySlice<Base>(*base_, range);
    }

    const auto& keys() const { return base_->keys(); }
    auto values() const { return base_->values(); }
    std::optional<std::ptrdiff_t> indexForKey(const auto& key) const { return base_->indexForKey(key); }

    auto begin() const { return typename Base::const_iterator(base_, 0); }
    auto end() const { return typename Base::const_iterator(base_, base_->count()); }

    // Reordering and removal by position, done by the dictionary.

    void swapAt(std::ptrdiff_t i, std::ptrdiff_t j) const requires(!readOnly) { base_->swapAt(i, j); }
    void reverse() const requires(!readOnly) { base_->reverse(); }
    template <class Predicate>
    std::ptrdiff_t partition(Predicate&& belongsInSecondPartition) const requires(!readOnly)
    {
        return base_->partition(std::forward<Predicate>(belongsInSecondPartition));
    }
    template <class Less>
    void sort(Less&& areInIncreasingOrder) const requires(!readOnly)
    {
        base_->sort(std::forward<Less>(areInIncreasingOrder));
    }
    void sort() const requires(!readOnly) { base_->sort(); }
    template <class Generator>
    void shuffle(Generator&& generator) const requires(!readOnly)
    {
        base_->shuffle(std::forward<Generator>(generator));
    }
    void shuffle() const requires(!readOnly) { base_->shuffle(); }
    void removeAll(bool keepingCapacity = false) const requires(!readOnly) { base_->removeAll(keepingCapacity); }
    template <class Predicate>
    requires(!readOnly &&
             std::invocable<Predicate&, typename Base::ConstElement>) void removeAll(Predicate&& shouldBeRemoved) const
    {
        base_->removeAll(std::forward<Predicate>(shouldBeRemoved));
    }
    auto remove(std::ptrdiff_t at) const requires(!readOnly) { return base_->remove(at); }
    void removeSubrange(OffsetRange range) const requires(!readOnly) { base_->removeSubrange(range); }
    auto removeFirst() const requires(!readOnly) { return base_->removeFirst(); }
    auto removeLast() const requires(!readOnly) { return base_->removeLast(); }
    void removeFirst(std::ptrdiff_t k) const requires(!readOnly) { base_->removeFirst(k); }
    void removeLast(std::ptrdiff_t k) const requires(!readOnly) { base_->removeLast(k); }

    // Those of the dictionaries.
    friend bool operator==(const OrderedDictionaryElements& a,
                           const OrderedDictionaryElements& b) requires std::equality_comparable<Base>
    {
        return *a.base_ == *b.base_;
    }
    friend std::int64_t seededHash(const OrderedDictionaryElements& elements, std::int64_t seed)
    {
        return seededHash(*elements.base_, seed);
    }

    std::string description() const { return base_->description(); }
    friend std::ostream& operator<<(std::ostream& out, const OrderedDictionaryElements& elements)
    {
        return out << elements.description();
    }
    friend void PrintTo(const OrderedDictionaryElements& elements, std::ostream* out)
    {
        *out << elements.description();
    }

private:
    Dictionary* base_;
};

} // namespace OrderedCollections
