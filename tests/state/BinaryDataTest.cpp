/*
 * Pins down the table of embedded resources: its length and order, the resource name and original
 * file name stored at the same index, and lookup by resource name. The first test walks both name
 * arrays together and fetches each entry; the second covers what a lookup returns and reports on a
 * hit and on a miss.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST (BinaryData, HoldsTheTwentyResourcesInTableOrder)
{
    const char* fileNames[] = { "808 On Fire.zuv", "Bass Madness.zuv", "Classic Pedal Saturation.zuv",
                                "Crunchy Drum Rooms.zuv", "Default.zuv", "Grindy Pedal.zuv", "Kick Slammer.zuv",
                                "Natural Crunch.zuv", "Slight Push.zuv", "Spitty Pedal.zuv", "ELE_BRELK_OD_LED.png",
                                "JostBlack.ttf", "KON_BRELK_CMP_TOGGLE.png", "KON_BRELK_OD_KNOB.png",
                                "KON_BRELK_OD_SWITCH.png", "MontserratBold.ttf", "MontserratLight.ttf",
                                "MontserratMedium.ttf", "BRELK_BG.png", "BRELK_WHITE_KNOB.png" };

    // Fatal, because the loop below indexes both name arrays up to 19.
    ASSERT_EQ (BinaryData::namedResourceListSize, 20);
    EXPECT_STREQ (BinaryData::namedResourceList[0], "_808_On_Fire_zuv");
    EXPECT_STREQ (BinaryData::namedResourceList[4], "Default_zuv");
    EXPECT_STREQ (BinaryData::namedResourceList[18], "BRELK_BG_png");

    for (int i = 0; i < 20; ++i)
    {
        EXPECT_STREQ (BinaryData::originalFilenames[i], fileNames[i]);

        // Starts at -1, so a lookup that never writes the size fails the check below.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        ASSERT_NE (data, nullptr) << fileNames[i];
        EXPECT_GT (size, 0);
        // Index size is one past the counted bytes, so the terminating zero is not part of the
        // size.
        EXPECT_EQ (data[size], 0) << "no zero byte after " << fileNames[i];
    }
}

TEST (BinaryData, FindsResourcesByResourceNameOnly)
{
    int size = -1;
    const auto* preset = BinaryData::getNamedResource ("Default_zuv", size);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (size, 654);
    EXPECT_EQ (std::string (preset, 5), "<?xml");

    // A file name has a dot where the resource name has an underscore, so it misses like an
    // unknown name.
    for (const char* name : { "Default.zuv", "", "nothing_here" })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
} // namespace
