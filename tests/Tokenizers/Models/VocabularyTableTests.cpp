#include "Tokenizers/Models/BPE/MergeRanks.h"
#include "Tokenizers/Models/VocabularyModel.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tokenizers;

TEST(VocabularyTable, ReadsEveryIdBackWhereverItLies)
{
    VocabularyTable::Builder tokens;
    // Enough tokens that the table grows several times while it is filled.
    for (int id = 0; id < 5000; ++id)
        tokens.assign("t" + std::to_string(id), id);
    tokens.assign("negative", -7);
    tokens.assign("far", 1 << 30);
    tokens.assign("again", 3);    // shares 3 with "t3", given later
    tokens.assign("moved", 4999); // a new token
    tokens.assign("moved", 6000); // takes another id: 4999 is t4999's alone again
    tokens.assign("t10", 10);     // the same id again changes nothing
    const VocabularyTable table(std::move(tokens));

    struct Case {
        std::string token;
        std::optional<int> id;
    };
    for (const Case& c : {Case{"t0", 0}, Case{"t4998", 4998}, Case{"negative", -7}, Case{"far", 1 << 30},
                          Case{"again", 3}, Case{"t3", 3}, Case{"moved", 6000}, Case{"t", std::nullopt},
                          Case{"t50000", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(table.id(c.token), c.id) << c.token;
        EXPECT_EQ(table.contains(c.token), c.id.has_value()) << c.token;
        if (c.id && c.token != "t3")
            EXPECT_EQ(table.token(*c.id), c.token) << *c.id;
    }
    EXPECT_EQ(table.token(4999), "t4999");
    EXPECT_EQ(table.token(3), "again") << "a shared id reads back as the text given it last";
    for (int id : {5000, 5999, -1, (1 << 30) - 1, -7 - 1})
        EXPECT_EQ(table.token(id), std::nullopt) << id;
}

TEST(MergeRanks, ReadEntryByEntryGivesTheRanksOfTheWholeList)
{
    MergeRanks::Builder listing;
    listing.reserve(4);
    for (const std::vector<std::string>& entry :
         std::vector<std::vector<std::string>>{{"a", "b"}, {"x"}, {"ab", "c", "ignored"}, {"a", "b"}})
        listing.append(entry);
    const MergeRanks ranks(std::move(listing));
    EXPECT_EQ(ranks.rank("a", "b"), 3) << "a pair listed twice has the rank of its last listing";
    EXPECT_EQ(ranks.rank("ab", "c"), 2) << "an entry that is no pair keeps its position";
    EXPECT_EQ(ranks.rank("c", "ignored"), std::nullopt);
    const auto ab = ranks.merge(*ranks.pieceNumber("a"), *ranks.pieceNumber("b"));
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->piece, ranks.pieceNumber("ab")) << "the pair knows the piece it makes";
    EXPECT_EQ(ranks.merge(*ranks.pieceNumber("ab"), *ranks.pieceNumber("c"))->piece, -1) << "abc is no listed piece";
}
