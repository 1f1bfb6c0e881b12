#include "Jinja/Builtins/Filters/Filters.h"
#include "Jinja/Builtins/Filters/KindChecks.h"
#include "Jinja/Builtins/Filters/MergeSort.h"
#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Operations.h"
#include "Jinja/Runtime/WorkBudget.h"
#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/Collation.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace Jinja::Filters {

namespace {

const Parameter sortParameters[] = {
    {"reverse", Value(false)}, {"case_sensitive", Value(false)}, {"attribute", Value::null()}};
const Signature sortSignature{
    .parameters = sortParameters, .withoutInput = emptyArray, .accepts = isArray, .refused = emptyArrayInstead};

const Parameter groupbyParameters[] = {
    {"attribute", std::nullopt}, {"default", Value::null()}, {"case_sensitive", Value(false)}};
const Signature groupbySignature{
    .parameters = groupbyParameters, .withoutInput = emptyArray, .accepts = isArray, .refused = emptyArrayInstead};

const Parameter dictsortParameters[] = {
    {"case_sensitive", Value(false)}, {"by", Value("key")}, {"reverse", Value(false)}};
const Signature dictsortSignature{
    .parameters = dictsortParameters, .withoutInput = emptyArray, .accepts = isObject, .refused = emptyArrayInstead};

// A folded text is read whole to be made anew.
Value folded(const Value& value, bool caseSensitive)
{
    if (!value.isString() || caseSensitive)
        return value;
    WorkBudget::spendReading(value);
    return Value(Platform::lowercased(value.asString().utf8()));
}

int threeWay(const String& first, const String& second)
{
    const auto order = first <=> second;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Case is ignored by folding both texts whole.
int compareIgnoringCase(const String& first, const String& second)
{
    WorkBudget::spendOnBytes(first.utf8().size() + second.utf8().size());
    return Platform::compareIgnoringCase(first.utf8(), second.utf8());
}

// What `sort` compares an element by, folded once rather than at every comparison.
struct SortKey {
    Value original;
    Value folded;
};

// Strings by their folded text; any pair but two numbers or two strings fails
// with the comparison's error, naming the values as they are.
int compareSortKeys(const SortKey& first, const SortKey& second)
{
    if (first.folded.isString() && second.folded.isString())
        return threeWay(first.folded.asString(), second.folded.asString());
    return compare(first.original, second.original);
}

using KeyedRows = std::vector<std::pair<SortKey, std::size_t>>;

// The rows, each with the key of its element, stably sorted by key.
KeyedRows sortedRows(const Array& elements, std::span<const std::size_t> rows, bool caseSensitive,
                     const std::function<Value(const Value&)>& key)
{
    KeyedRows keyed;
    keyed.reserve(rows.size());
    for (const std::size_t row : rows) {
        Value value = key(elements[row]);
        Value foldedValue = folded(value, caseSensitive);
        keyed.push_back({{std::move(value), std::move(foldedValue)}, row});
    }
    mergeSort(keyed, [](const auto& first, const auto& second) { return compareSortKeys(first.first, second.first); });
    return keyed;
}

std::vector<std::size_t> everyRow(const Array& elements)
{
    std::vector<std::size_t> rows(elements.size());
    std::iota(rows.begin(), rows.end(), std::size_t(0));
    return rows;
}

// Stable by `key` of each element.
Array sortedBy(const Array& elements, bool caseSensitive, const std::function<Value(const Value&)>& key)
{
    Array sorted;
    sorted.reserve(elements.size());
    for (const auto& [sortKey, row] : sortedRows(elements, everyRow(elements), caseSensitive, key))
        sorted.push_back(elements[row]);
    return sorted;
}

// The comma-separated member names, trimmed, without empty ones, read once.
// A name given again is dropped: the first time it came it already decided
// every tie it could.
std::vector<String> sortNames(const Value& attribute)
{
    std::vector<String> names;
    if (!attribute.isString())
        return names;
    std::unordered_set<String> seen;
    std::string_view rest = attribute.asString().utf8();
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name =
            Platform::trimming(rest.substr(0, comma), Platform::CharacterSet::whitespacesAndNewlines);
        if (!name.empty()) {
            String text(name);
            if (seen.insert(text).second)
                names.push_back(std::move(text));
        }
        if (comma == std::string_view::npos)
            return names;
        rest.remove_prefix(comma + 1);
    }
}

// Sorting by the member `name` fails, as it does, unless every two of the
// members can be ordered: all numbers, or all strings. Each member looked up
// is charged as a step.
void checkOrderable(const Array& elements, const Value& name, bool caseSensitive)
{
    WorkBudget::spend(static_cast<std::int64_t>(elements.size()));
    bool numbers = true;
    bool texts = true;
    for (const Value& element : elements) {
        const Value member = memberOf(element, name);
        numbers = numbers && member.isNumeric();
        texts = texts && member.isString();
    }
    if (!numbers && !texts)
        sortedBy(elements, caseSensitive, [&name](const Value& element) { return memberOf(element, name); });
}

// Stable by the members that `names` name: by the first, ties by the second,
// and so on, which is the order that sorting by each name in turn from the
// last gives. Here each name sorts only the runs of elements that tie on the
// names before it, and fails wherever its own sort would, whether or not it
// comes to decide a tie: the names after the first are checked first, from
// the last, and the first fails in its sort. Each member looked up is charged
// as a step.
Array sortedByMembers(const Array& elements, const std::vector<String>& names, bool caseSensitive)
{
    if (elements.size() < 2)
        return elements;
    for (std::size_t index = names.size(); index-- > 1;)
        checkOrderable(elements, Value(names[index]), caseSensitive);
    std::vector<std::size_t> rows = everyRow(elements);
    // Ranges of `rows` whose elements tie on every name so far.
    std::vector<std::pair<std::size_t, std::size_t>> ties{{0, rows.size()}};
    for (std::size_t index = 0; index < names.size() && !ties.empty(); ++index) {
        const Value name(names[index]);
        const bool decidesLast = index + 1 == names.size();
        std::vector<std::pair<std::size_t, std::size_t>> stillTied;
        for (const auto& [begin, end] : ties) {
            WorkBudget::spend(static_cast<std::int64_t>(end - begin));
            const KeyedRows keyed = sortedRows(elements, std::span(rows).subspan(begin, end - begin), caseSensitive,
                                               [&name](const Value& element) { return memberOf(element, name); });
            for (std::size_t first = 0, next = 0; first < keyed.size(); first = next) {
                rows[begin + first] = keyed[first].second;
                for (next = first + 1;
                     next < keyed.size() && !decidesLast && compareSortKeys(keyed[first].first, keyed[next].first) == 0;
                     ++next)
                    rows[begin + next] = keyed[next].second;
                if (next - first > 1)
                    stillTied.emplace_back(begin + first, begin + next);
            }
        }
        ties = std::move(stillTied);
    }
    Array sorted;
    sorted.reserve(elements.size());
    for (const std::size_t row : rows)
        sorted.push_back(elements[row]);
    return sorted;
}

// groupby's order never fails: values without an order compare by their text.
int compareGroupKeys(const Value& first, const Value& second)
{
    if (first.isString() && second.isString())
        return threeWay(first.asString(), second.asString());
    if (first.isNumeric() && second.isNumeric())
        return compare(first, second);
    return threeWay(String(first.description()), String(second.description()));
}

} // namespace

Value sort(std::span<const Value> arguments, const KeywordArguments& keywordArguments, const Environment&)
{
    const Prologue prologue = begin(arguments, keywordArguments, sortSignature);
    if (prologue.result)
        return *prologue.result;
    const bool reverse = prologue.bound[0].isTruthy();
    const bool caseSensitive = prologue.bound[1].isTruthy();
    const std::vector<String> names = sortNames(prologue.bound[2]);
    const Array& elements = prologue.input.asArray();
    Array sorted = names.empty() ? sortedBy(elements, caseSensitive, [](const Value& element) { return element; })
                                 : sortedByMembers(elements, names, caseSensitive);
    if (reverse)
        std::reverse(sorted.begin(), sorted.end());
    return Value(std::move(sorted));
}

Value groupby(std::span<const Value> arguments, const KeywordArguments& keywordArguments, const Environment&)
{
    const Prologue prologue = begin(arguments, keywordArguments, groupbySignature);
    if (prologue.result)
        return *prologue.result;
    const Value& attribute = prologue.bound[0];
    if (!attribute.isString())
        throw JinjaError(JinjaError::Kind::runtime, "groupby filter requires attribute parameter");
    const bool caseSensitive = prologue.bound[2].isTruthy();
    struct Record {
        Value element;
        Value displayKey;
        Value normalized;
    };
    std::vector<Record> records;
    records.reserve(prologue.input.asArray().size());
    for (const Value& element : prologue.input.asArray()) {
        Value displayKey = memberOf(element, attribute);
        if (displayKey.isUndefined())
            displayKey = prologue.bound[1];
        Value normalized = folded(displayKey, caseSensitive);
        records.push_back({element, std::move(displayKey), std::move(normalized)});
    }
    mergeSort(records, [](const Record& first, const Record& second) {
        return compareGroupKeys(first.normalized, second.normalized);
    });
    Array groups;
    Array members;
    const Record* leader = nullptr;
    const auto close = [&] {
        if (leader)
            groups.push_back(Value::object({{"grouper", leader->displayKey}, {"list", Value(std::move(members))}}));
        members.clear();
    };
    for (const Record& record : records) {
        if (!leader || !record.normalized.isEquivalent(leader->normalized)) {
            close();
            leader = &record;
        }
        members.push_back(record.element);
    }
    close();
    return Value(std::move(groups));
}

Value dictsort(std::span<const Value> arguments, const KeywordArguments& keywordArguments, const Environment&)
{
    const Prologue prologue = begin(arguments, keywordArguments, dictsortSignature);
    if (prologue.result)
        return *prologue.result;
    const bool caseSensitive = prologue.bound[0].isTruthy();
    const bool byValue = prologue.bound[1].isString() && prologue.bound[1].asString().utf8() == "value";
    const bool reverse = prologue.bound[2].isTruthy();
    struct Entry {
        String text;
        Value pair;
    };
    std::vector<Entry> entries;
    entries.reserve(prologue.input.asObject().size());
    for (const auto& [key, value] : prologue.input.asObject())
        entries.push_back({byValue ? String(value.description()) : key, Value::array({Value(key), value})});
    mergeSort(entries, [caseSensitive, reverse](const Entry& first, const Entry& second) {
        const int order =
            caseSensitive ? threeWay(first.text, second.text) : compareIgnoringCase(first.text, second.text);
        return reverse ? -order : order;
    });
    Array pairs;
    pairs.reserve(entries.size());
    for (Entry& entry : entries)
        pairs.push_back(std::move(entry.pair));
    return Value(std::move(pairs));
}

void addSortingFilters(Table& table)
{
    table.emplace("sort", sort);
    table.emplace("groupby", groupby);
    table.emplace("dictsort", dictsort);
}

} // namespace Jinja::Filters
