#include "Platform/Desktop/KeyboardMapping.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>

using Platform::KeyboardMapping;

namespace {

// A key table as the server gives it for two layouts, four columns a key
// (plain and shifted of each layout): Shift on the first key, shown for
// both layouts as a key of one layout is, then one key for each Latin letter
// with a Cyrillic letter in the first layout and the Latin one in the second,
// or the other way round.
KeyboardMapping cyrillicAndLatin(bool latinFirst, int letters = 26)
{
    KeyboardMapping mapping{8, 4, {XK_Shift_L, 0, XK_Shift_L, 0}};
    for (int i = 0; i < letters; ++i) {
        const xcb_keysym_t cyrillic[] = {static_cast<xcb_keysym_t>(XK_Cyrillic_yu + i),
                                         static_cast<xcb_keysym_t>(XK_Cyrillic_YU + i)};
        const xcb_keysym_t latin[] = {static_cast<xcb_keysym_t>(XK_a + i), static_cast<xcb_keysym_t>(XK_A + i)};
        for (const auto* layout : latinFirst ? std::array{latin, cyrillic} : std::array{cyrillic, latin})
            mapping.keysyms.insert(mapping.keysyms.end(), layout, layout + 2);
    }
    return mapping;
}

} // namespace

TEST(KeyboardMapping, FindsASymbolInTheColumnsOfEitherLayout)
{
    const KeyboardMapping mapping = cyrillicAndLatin(false);
    using Position = KeyboardMapping::Position;
    EXPECT_EQ(mapping.find(XK_Cyrillic_yu), (Position{9, 0}));
    EXPECT_EQ(mapping.find(XK_Cyrillic_YU), (Position{9, 1}));
    EXPECT_EQ(mapping.find(XK_a, 1), (Position{9, 0}));
    EXPECT_EQ(mapping.find(XK_Z, 1), (Position{34, 1}));
    EXPECT_EQ(mapping.find(XK_a), std::nullopt);
    EXPECT_EQ(mapping.find(XK_Cyrillic_yu, 1), std::nullopt);
    EXPECT_EQ(mapping.find(XK_Shift_L, 0), (Position{8, 0}));
    EXPECT_EQ(mapping.find(XK_Shift_L, 1), (Position{8, 0}));
    EXPECT_EQ(mapping.find(XK_a, 2), std::nullopt) << "the table shows two layouts only";

    // One column a key: the plain level of one layout.
    const KeyboardMapping narrow{8, 1, {XK_a, XK_b}};
    EXPECT_EQ(narrow.find(XK_b), (Position{9, 0}));
    EXPECT_EQ(narrow.find(XK_b, 1), std::nullopt);
}

TEST(KeyboardMapping, TheLatinLayoutIsTheFirstWithEveryLetterFromAToZ)
{
    EXPECT_EQ(cyrillicAndLatin(true).latinGroup(), 0);
    EXPECT_EQ(cyrillicAndLatin(false).latinGroup(), 1);
    EXPECT_EQ(cyrillicAndLatin(false, 25).latinGroup(), 0) << "no layout has a z";
    EXPECT_EQ(KeyboardMapping{}.latinGroup(), 0);
}
