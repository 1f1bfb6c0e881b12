#pragma once

// The byte pieces of a model's ordinary tokens, found by id or by their
// bytes: back to back in one block, with where each ends and an index of
// them by hash, rather than fifty thousand strings and a map node for each,
// which a fresh process would fault in page by page.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::ML {

class TokenPieces {
public:
    // Where the index finds a piece: its id, -1 for an empty slot, and bits
    // of its hash, so that a look-up compares the bytes of almost no piece
    // but the one it finds.
    struct IndexSlot {
        std::int32_t id;
        std::uint32_t check;
    };

    TokenPieces() = default;
    // Pieces in memory that another owner keeps as long as they are used (a
    // loaded model's storage): piece i is bytes [ends[i - 1], ends[i]) of
    // `bytes`, the first from 0. Fills `index`, indexSlots(ends.size())
    // slots of that memory, with where to find each piece.
    TokenPieces(const char* bytes, std::span<const std::uint32_t> ends, std::span<IndexSlot> index);
    // A copy of `pieces` that this and its copies keep.
    TokenPieces(const std::vector<std::string>& pieces);

    // The slots the index of `count` pieces takes.
    static std::size_t indexSlots(std::size_t count);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    std::string_view operator[](std::size_t id) const
    {
        const std::uint32_t begin = id == 0 ? 0 : ends_[id - 1];
        return {bytes_ + begin, ends_[id] - begin};
    }
    std::string_view back() const { return (*this)[size() - 1]; }

    // The lowest id of a piece of these bytes; an empty piece is never found.
    std::optional<std::size_t> find(std::string_view piece) const;
    // The length of the longest piece.
    std::size_t longest() const { return longest_; }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        const_iterator(const TokenPieces* pieces, std::size_t id) : pieces_(pieces), id_(id) {}
        std::string_view operator*() const { return (*pieces_)[id_]; }
        const_iterator& operator++()
        {
            ++id_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++id_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return id_ == other.id_; }

    private:
        const TokenPieces* pieces_ = nullptr;
        std::size_t id_ = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // The slot of `piece`, or the empty slot where it would go, and its check.
    std::pair<std::size_t, std::uint32_t> slotOf(std::string_view piece) const;
    void fillIndex(std::span<IndexSlot> index);

    std::shared_ptr<const void> copy_;
    const char* bytes_ = nullptr;
    std::span<const std::uint32_t> ends_;
    // Ids by the hash of their piece, open addressing.
    std::span<const IndexSlot> index_;
    std::size_t longest_ = 0;
};

bool operator==(const TokenPieces& pieces, const std::vector<std::string>& strings);

} // namespace Platform::ML
