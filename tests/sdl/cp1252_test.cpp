// The Windows code page of the game's texts, as the SDL back end hands them to the system in UTF-8.
#include "platform/sdl/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252Test, ConvertsToUtf8) {
    EXPECT_EQ(Cp1252ToUtf8("Trazo f\xFCr Windows"), "Trazo f\xC3\xBCr Windows");
    EXPECT_EQ(Cp1252ToUtf8("\x80 \x9F \xA0"), "\xE2\x82\xAC \xC5\xB8 \xC2\xA0");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // undefined in the code page
    EXPECT_EQ(Cp1252ToUtf8("plain\n\ttext"), "plain\n\ttext");
}

TEST(Cp1252Test, TabsBecomeSpacesToTheNextStopOfEight) {
    EXPECT_EQ(ExpandTabs("ESC\tSpiel\nF11\tScreenshot"), "ESC     Spiel\nF11     Screenshot");
    EXPECT_EQ(ExpandTabs("12345678\tx"), "12345678        x");
    EXPECT_EQ(ExpandTabs("\xC3\xBC\tx"), "\xC3\xBC       x");  // one column for a two-byte letter
    EXPECT_EQ(ExpandTabs("no tabs"), "no tabs");
}

}  // namespace
