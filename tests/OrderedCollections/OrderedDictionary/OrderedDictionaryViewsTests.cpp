#include "OrderedCollections/OrderedDictionary/OrderedDictionary.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using OrderedCollections::OffsetRange;
using OrderedCollections::OrderedDictionary;
using Dictionary = OrderedDictionary<std::string, int>;
using namespace std::string_literals;

const Dictionary five{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};

TEST(OrderedDictionaryViews, IterationGivesEachPairOnceInOrder)
{
    std::string seen;
    for (const auto& [key, value] : five)
        seen += key + std::to_string(value);
    EXPECT_EQ(seen, "a1b2c3d4e5");
    for (const auto& pair : Dictionary())
        ADD_FAILURE() << pair.key;

    Dictionary changing = five;
    for (auto [key, value] : changing)
        value *= 10;
    EXPECT_EQ(*changing.find("e"), 50);

    // A copy taken for iteration keeps the old pairs.
    const Dictionary snapshot = changing;
    changing.set("a", std::nullopt);
    EXPECT_EQ((*snapshot.begin()).key, "a");
}

TEST(OrderedDictionaryViews, SlicesUseTheDictionarysOffsets)
{
    const auto slice = five.elements()[OffsetRange{2, 4}];
    EXPECT_EQ(slice.startIndex(), 2);
    EXPECT_EQ(slice.count(), 2);
    EXPECT_EQ(slice[3].key, "d");
    EXPECT_EQ(slice.indexForKey("a"), std::nullopt);
    EXPECT_EQ(slice.indexForKey("c"), 2);
    EXPECT_EQ(slice.description(), R"(["c": 3, "d": 4])");
    EXPECT_EQ(slice.values().elements(), (std::vector<int>{3, 4}));
    EXPECT_EQ((slice[OffsetRange{3, 4}]).count(), 1);
    EXPECT_EQ(slice.keys().startIndex(), 2);
    EXPECT_EQ(slice.keys().description(), R"(["c", "d"])");
    EXPECT_FALSE(slice.keys().contains("a"));

    const auto elements = five.elements();
    EXPECT_EQ(elements[4].value, 5);
    EXPECT_EQ(elements.index(0, 3, 2), std::nullopt);
    EXPECT_EQ(elements.index(0, 2, 2), 2);
    EXPECT_EQ(elements.index(3, -2, 2), std::nullopt);
    EXPECT_EQ(elements.index(3, 0, 0), 3);
}

TEST(OrderedDictionaryViewsDeathTest, ReadsOutsideAViewStop)
{
    const auto slice = five.elements()[OffsetRange{2, 4}];
    EXPECT_DEATH(slice[4], "");
    EXPECT_DEATH((slice[OffsetRange{1, 3}]), "");
    EXPECT_DEATH(five.elements()[5], "");
    EXPECT_DEATH((five.values()[OffsetRange{3, 6}]), "");
}

TEST(OrderedDictionaryViews, ValuesChangeWithoutMovingKeys)
{
    Dictionary dictionary = five;
    dictionary.values()[1] = 20;
    EXPECT_EQ(dictionary.description(), R"(["a": 1, "b": 20, "c": 3, "d": 4, "e": 5])");
    dictionary.values().swapAt(0, 1);
    EXPECT_EQ(*dictionary.find("a"), 20);
    EXPECT_EQ(*dictionary.find("b"), 1);
    EXPECT_EQ(dictionary.indexForKey("a"), 0);

    const auto boundary = dictionary.values().partition([](int value) { return value % 2 == 0; });
    EXPECT_EQ(boundary, 3);
    EXPECT_EQ(dictionary.keys(), five.keys());
    for (std::ptrdiff_t i = 0; i < dictionary.count(); ++i)
        EXPECT_EQ(dictionary.values()[i] % 2 == 0, i >= boundary);

    dictionary.values().withUnsafeMutableBufferPointer([](std::span<int> values) {
        for (int& value : values)
            value = -value;
    });
    EXPECT_EQ(dictionary.values().withUnsafeBufferPointer([](std::span<const int> values) { return values[0]; }),
              dictionary.values()[0]);
    EXPECT_LT(dictionary.values()[4], 0);
    EXPECT_EQ(five.values().description(), "[1, 2, 3, 4, 5]");
    const Dictionary copy = five;
    EXPECT_EQ(five.values(), copy.values());
    EXPECT_EQ(hashValue(five.values()), hashValue(copy.values()));
}

TEST(OrderedDictionaryViews, AssigningAViewTakesItsWholeDictionary)
{
    const Dictionary other{{"x", 7}, {"y", 8}};
    Dictionary dictionary = five;
    dictionary.values() = other.values();
    EXPECT_EQ(dictionary, other);

    Dictionary source{{"p", 1}};
    dictionary.elements() = source.elements();
    EXPECT_EQ(dictionary, source);
    dictionary.values() = dictionary.values();
    EXPECT_EQ(dictionary, source);

    // Through the pairs' view: the values of another dictionary bring its keys.
    dictionary.elements().values() = five.values();
    EXPECT_EQ(dictionary, five);
}

TEST(OrderedDictionaryViews, WritingASliceOfValuesBackReplacesThoseValues)
{
    Dictionary dictionary = five;
    dictionary.values()[OffsetRange{1, 3}] = five.values()[OffsetRange{3, 5}];
    EXPECT_EQ(dictionary.description(), R"(["a": 1, "b": 4, "c": 5, "d": 4, "e": 5])");
    // Overlapping slices of one dictionary, in both directions.
    dictionary = five;
    dictionary.values()[OffsetRange{1, 5}] = dictionary.values()[OffsetRange{0, 4}];
    EXPECT_EQ(dictionary.values().elements(), (std::vector<int>{1, 1, 2, 3, 4}));
    dictionary.values()[OffsetRange{0, 4}] = dictionary.values()[OffsetRange{1, 5}];
    EXPECT_EQ(dictionary.values().elements(), (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_EQ(dictionary.keys(), five.keys());
}

TEST(OrderedDictionaryViewsDeathTest, ASliceWrittenBackMustHoldAsManyValues)
{
    Dictionary dictionary = five;
    EXPECT_DEATH((dictionary.values()[OffsetRange{0, 2}] = five.values()[OffsetRange{0, 3}]), "");
}

TEST(OrderedDictionaryViews, ElementsCompareAndHashAsTheirDictionaries)
{
    const Dictionary copy = five;
    Dictionary reordered = five;
    reordered.swapAt(0, 1);
    EXPECT_EQ(five.elements(), copy.elements());
    EXPECT_EQ(hashValue(five.elements()), hashValue(five));
    EXPECT_EQ(hashValue(five.elements()), hashValue(copy.elements()));
    EXPECT_NE(five.elements(), reordered.elements());
    EXPECT_EQ(reordered.elements(), reordered.elements());
    Dictionary changing = five;
    EXPECT_EQ(changing.elements(), five.elements());
}

// Every reordering or removal made through the pairs' view gives what the
// dictionary's own operation gives, result included.
TEST(OrderedDictionaryViews, ElementsReorderAndRemoveThroughTheirDictionary)
{
    const auto expectSameThroughElements = [](const char* name, const auto& operation) {
        Dictionary direct = five, viewed = five;
        const std::string result = operation(direct);
        EXPECT_EQ(operation(viewed.elements()), result) << name;
        EXPECT_EQ(viewed, direct) << name;
    };
    const auto byValue = [](const auto& pair) { return pair.value % 2 == 0; };
    expectSameThroughElements("swapAt", [](auto&& target) { return (target.swapAt(0, 3), ""s); });
    expectSameThroughElements("reverse", [](auto&& target) { return (target.reverse(), ""s); });
    expectSameThroughElements("partition", [&](auto&& target) { return std::to_string(target.partition(byValue)); });
    expectSameThroughElements("sort", [](auto&& target) {
        return (target.sort([](const auto& a, const auto& b) { return a.value > b.value; }), ""s);
    });
    expectSameThroughElements("sort by key", [](auto&& target) { return (target.reverse(), target.sort(), ""s); });
    expectSameThroughElements("shuffle", [](auto&& target) {
        std::mt19937_64 generator(5);
        return (target.shuffle(generator), ""s);
    });
    expectSameThroughElements("removeAll", [](auto&& target) { return (target.removeAll(true), ""s); });
    expectSameThroughElements("removeAll where", [&](auto&& target) { return (target.removeAll(byValue), ""s); });
    expectSameThroughElements("remove", [](auto&& target) { return target.remove(1).key; });
    expectSameThroughElements("removeSubrange", [](auto&& target) { return (target.removeSubrange({1, 3}), ""s); });
    expectSameThroughElements("removeFirst", [](auto&& target) { return target.removeFirst().key; });
    expectSameThroughElements("removeLast", [](auto&& target) { return target.removeLast().key; });
    expectSameThroughElements("removeFirst 2", [](auto&& target) { return (target.removeFirst(2), ""s); });
    expectSameThroughElements("removeLast 5", [](auto&& target) { return (target.removeLast(5), ""s); });
    Dictionary shuffled = five;
    shuffled.elements().shuffle();
    for (const auto& [key, value] : five)
        EXPECT_EQ(*shuffled.find(key), value);
}

} // namespace
