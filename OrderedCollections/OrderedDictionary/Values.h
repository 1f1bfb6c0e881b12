#pragma once

// The values of an ordered dictionary as a view: values can be read, replaced,
// exchanged and partitioned in place, never added or removed, and the keys
// stay where they are. Assigning a view to `values()` makes the dictionary the
// one that view was taken from, keys included.
//
// Views follow C++'s rules for views and iterators, not a value's: a view
// refers to its dictionary, must not outlive it, and shows the dictionary as
// it is now; a change that adds or removes pairs invalidates the slices and
// iterators taken from it. Copy the dictionary to keep its values as they are.

#include "InternalCollectionsUtilities/Descriptions.h"
#include "InternalCollectionsUtilities/Fatal.h"
#include "OrderedCollections/HashTable/SeededHash.h"
#include "OrderedCollections/OffsetRange.h"

#include <algorithm>
#include <concepts>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace OrderedCollections {

// A contiguous range of a dictionary's values. `Value` is const for a slice
// that may not change. Assigning a slice writes its values over this one's,
// which must be exactly as many.
template <class Value>
class ValuesSlice {
public:
    explicit ValuesSlice(std::span<Value> values) : values_(values) {}
    ValuesSlice(const ValuesSlice&) = default;

    ValuesSlice& operator=(const ValuesSlice& other) requires(!std::is_const_v<Value>) { return assign(other.values_); }
    template <class Other>
    requires(!std::is_const_v<Value> && std::same_as<std::remove_const_t<Other>, Value>) ValuesSlice&
    operator=(const ValuesSlice<Other>& other)
    {
        return assign(other.span());
    }

    std::ptrdiff_t count() const { return static_cast<std::ptrdiff_t>(values_.size()); }
    std::size_t size() const { return values_.size(); }
    bool isEmpty() const { return values_.empty(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }
    std::span<Value> span() const { return values_; }

    Value& operator[](std::ptrdiff_t offset) const
    {
        InternalCollectionsUtilities::precondition(offset >= 0 && offset < count());
        return values_[static_cast<std::size_t>(offset)];
    }
    ValuesSlice operator[](OffsetRange range) const
    {
        InternalCollectionsUtilities::precondition(range.lowerBound >= 0 && range.lowerBound <= range.upperBound &&
                                                   range.upperBound <= count());
        return ValuesSlice(
            values_.subspan(static_cast<std::size_t>(range.lowerBound), static_cast<std::size_t>(range.count())));
    }

    // The two keys exchange their values.
    void swapAt(std::ptrdiff_t i, std::ptrdiff_t j) const requires(!std::is_const_v<Value>)
    {
        using std::swap;
        swap((*this)[i], (*this)[j]);
    }

    // Values for which the predicate holds move after the others, between the
    // keys; returns the offset of the first of them.
    template <class Predicate>
    std::ptrdiff_t partition(Predicate&& belongsInSecondPartition) const requires(!std::is_const_v<Value>)
    {
        const auto boundary = std::partition(values_.begin(), values_.end(), [&](const Value& value) {
            return !std::invoke(belongsInSecondPartition, value);
        });
        return boundary - values_.begin();
    }

    std::vector<std::remove_const_t<Value>> elements() const { return {values_.begin(), values_.end()}; }

    template <class Body>
    decltype(auto) withUnsafeBufferPointer(Body&& body) const
    {
        return std::invoke(body, std::span<const Value>(values_));
    }
    template <class Body>
    decltype(auto) withUnsafeMutableBufferPointer(Body&& body) const requires(!std::is_const_v<Value>)
    {
        return std::invoke(body, values_);
    }

    friend bool operator==(const ValuesSlice& a, const ValuesSlice& b) requires std::equality_comparable<Value>
    {
        return std::ranges::equal(a.values_, b.values_);
    }

    friend std::int64_t seededHash(const ValuesSlice& values, std::int64_t seed)
    {
        return seededHashOfSequence(values.values_, seed);
    }

    std::string description() const { return InternalCollectionsUtilities::_arrayDescription(values_); }
    friend std::ostream& operator<<(std::ostream& out, const ValuesSlice& values)
    {
        return out << values.description();
    }
    friend void PrintTo(const ValuesSlice& values, std::ostream* out) { *out << values.description(); }

private:
    // Copies forward or backward as the two ranges lie, so that overlapping
    // slices of one dictionary are written correctly.
    template <class Source>
    ValuesSlice& assign(std::span<Source> source)
    {
        InternalCollectionsUtilities::precondition(source.size() == values_.size());
        if (std::less<const void*>()(values_.data(), source.data()))
            std::copy(source.begin(), source.end(), values_.begin());
        else
            std::copy_backward(source.begin(), source.end(), values_.end());
        return *this;
    }

    std::span<Value> values_;
};

// All the values of a dictionary. `Dictionary` is const for a view that may
// not change it.
template <class Dictionary>
class OrderedDictionaryValues {
    static constexpr bool readOnly = std::is_const_v<Dictionary>;
    using Element =
        std::conditional_t<readOnly, const typename Dictionary::mapped_type, typename Dictionary::mapped_type>;

public:
    explicit OrderedDictionaryValues(Dictionary& base) : base_(&base) {}
    OrderedDictionaryValues(const OrderedDictionaryValues&) = default;
    template <class ReadOnly>
    requires(!readOnly && std::same_as<ReadOnly, const Dictionary>) operator OrderedDictionaryValues<ReadOnly>() const
    {
        return OrderedDictionaryValues<ReadOnly>(*base_);
    }

    // The dictionary becomes the one that `other` was taken from.
    OrderedDictionaryValues& operator=(const OrderedDictionaryValues& other) requires(!readOnly)
    {
        *base_ = *other.base_;
        return *this;
    }
    template <class ReadOnly>
    requires(!readOnly && std::same_as<ReadOnly, const Dictionary>) OrderedDictionaryValues&
    operator=(const OrderedDictionaryValues<ReadOnly>& other)
    {
        *base_ = other.dictionary();
        return *this;
    }

    // The dictionary that the view shows.
    const std::remove_const_t<Dictionary>& dictionary() const { return *base_; }

    std::ptrdiff_t count() const { return base_->count(); }
    std::size_t size() const { return base_->size(); }
    bool isEmpty() const { return base_->isEmpty(); }
    auto begin() const { return all().begin(); }
    auto end() const { return all().end(); }

    Element& operator[](std::ptrdiff_t offset) const { return all()[offset]; }
    ValuesSlice<Element> operator[](OffsetRange range) const { return all()[range]; }

    void swapAt(std::ptrdiff_t i, std::ptrdiff_t j) const requires(!readOnly) { all().swapAt(i, j); }
    template <class Predicate>
    std::ptrdiff_t partition(Predicate&& belongsInSecondPartition) const requires(!readOnly)
    {
        return all().partition(std::forward<Predicate>(belongsInSecondPartition));
    }

    std::vector<typename Dictionary::mapped_type> elements() const { return all().elements(); }

    template <class Body>
    decltype(auto) withUnsafeBufferPointer(Body&& body) const
    {
        return all().withUnsafeBufferPointer(std::forward<Body>(body));
    }
    template <class Body>
    decltype(auto) withUnsafeMutableBufferPointer(Body&& body) const requires(!readOnly)
    {
        return all().withUnsafeMutableBufferPointer(std::forward<Body>(body));
    }

    friend bool operator==(const OrderedDictionaryValues& a,
                           const OrderedDictionaryValues& b) requires std::equality_comparable<Element>
    {
        return a.all() == b.all();
    }

    friend std::int64_t seededHash(const OrderedDictionaryValues& values, std::int64_t seed)
    {
        return seededHash(values.all(), seed);
    }

    std::string description() const { return all().description(); }
    friend std::ostream& operator<<(std::ostream& out, const OrderedDictionaryValues& values)
    {
        return out << values.description();
    }
    friend void PrintTo(const OrderedDictionaryValues& values, std::ostream* out) { *out << values.description(); }

private:
    ValuesSlice<Element> all() const { return ValuesSlice<Element>(std::span<Element>(base_->values_)); }

    Dictionary* base_;
};

} // namespace OrderedCollections
