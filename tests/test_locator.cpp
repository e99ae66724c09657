// Maidenhead locators: squares and their middles, worked out by hand from
// the grid's steps (20 x 10 degrees, 2 x 1, 5 x 2.5 minutes, 30 x 15 and
// 1.25 x 0.625 seconds), faults by position, and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "observer/locator.h"

TEST(Locator, SquaresAndTheirMiddles)
{
    const struct {
        const char *locator;
        double lat, lon;   // degrees
    } cases[] = {
        {"IM99sc", 39.1042, -0.4583},   {"im99SC", 39.1042, -0.4583},
        {"AA00aa", -89.97917, -179.95833}, {"RR99xx", 89.97917, 179.95833},   // the field grid's corners
        {"AR09ax", 89.97917, -179.95833},  {"RA90xa", -89.97917, 179.95833},
        {"IO91", 51.5, -1},             {"JO01", 51.5, 1},
        {"IO91wm", 51.52083, -0.125},   {"IO91wm48", 51.53542, -0.12917},
        {"IO91wm48ab", 51.533594, -0.133160}, {"RR99XX99XX", 89.999913, 179.999826},
    };
    for (const auto &c : cases) {
        double lat = 0, lon = 0;
        EXPECT_EQ(locator_read(c.locator, (int)strlen(c.locator), &lat, &lon), nullptr) << c.locator;
        // Less than half the height of the smallest square here (0.625 seconds, so 8.7e-5
        // degrees), so an edge given for the middle fails even at ten characters.
        EXPECT_NEAR(lat, c.lat, 5e-5) << c.locator;
        EXPECT_NEAR(lon, c.lon, 5e-5) << c.locator;
    }
}

TEST(Locator, MalformedOnesNameTheBadCharacter)
{
    // Positions count from 1. The last literal is split because "\x019" would be read as one byte,
    // 0x19; its fault gives the byte's number and leaves the locator out.
    const struct {
        const char *text;
        const char *fault;
    } cases[] = {
        {"IS99sc", "locator IS99sc: character 2 is 'S', not a letter from A to R"},
        {"I999sc", "locator I999sc: character 2 is '9', not a letter from A to R"},
        {"IMx9sc", "locator IMx9sc: character 3 is 'x', not a digit"},
        {"IM99yc", "locator IM99yc: character 5 is 'y', not a letter from A to X"},
        {"IM99s.", "locator IM99s.: character 6 is '.', not a letter from A to X"},
        {"IM99sc4a", "locator IM99sc4a: character 8 is 'a', not a digit"},
        {"IM99sc44az", "locator IM99sc44az: character 10 is 'z', not a letter from A to X"},
        {"IM99sc44aa1", "locator IM99sc44aa1: 11 characters, not 4, 6, 8 or 10"},
        {"IM9", "locator IM9: 3 characters, not 4, 6, 8 or 10"},
        {"IM99s", "locator IM99s: 5 characters, not 4, 6, 8 or 10"},
        {"", "locator : 0 characters, not 4, 6, 8 or 10"},
        {"IM\x01""9", "locator: character 3 is byte 1, not a digit"},
    };
    for (const auto &c : cases) {
        // 7 is a mark that shows whether a fault wrote to the outputs.
        double lat = 7, lon = 7;
        EXPECT_STREQ(locator_read(c.text, (int)strlen(c.text), &lat, &lon), c.fault) << c.text;
        EXPECT_EQ(lat, 7);   // untouched
        EXPECT_EQ(lon, 7);
    }
}

// Coordinates to a locator and back land within the square: half a
// subsquare, 2.5 by 1.25 minutes, from where they started.
TEST(Locator, CoordinatesToLocatorAndBack)
{
    // Longitude wraps and latitude stops at the pole: 180 becomes -180, hence A, 0, a, while 90
    // stays in the top row, R, 9, x.
    const struct {
        double lat, lon;
        const char *locator;
    } known[] = {
        {39.1042, -0.4583, "IM99sc"}, {52.2053, 0.1218, "JO02be"}, {-33.9, 18.4, "JF96ec"},
        {90, 180, "AR09ax"},          {-90, -180, "AA00aa"},       {0, 360 - 0.4583, "IJ90sa"},
    };
    for (const auto &k : known) {
        char out[locator_shown + 1];
        locator_of(k.lat, k.lon, out);
        EXPECT_STREQ(out, k.locator) << k.lat << " " << k.lon;
    }
    // Neither step is a whole number of subsquares (175.44 and 138.84), so the points fall at
    // differing places within them.
    for (double lat = -89.9; lat < 90; lat += 7.31)
        for (double lon = -179.9; lon < 180; lon += 11.57) {
            char out[locator_shown + 1];
            locator_of(lat, lon, out);
            double back_lat, back_lon;
            // Stops here on a fault, since back_lat and back_lon would be unset.
            ASSERT_EQ(locator_read(out, locator_shown, &back_lat, &back_lon), nullptr) << out;
            EXPECT_LE(fabs(back_lat - lat), 1.25 / 60 + 1e-9) << out;
            EXPECT_LE(fabs(back_lon - lon), 2.5 / 60 + 1e-9) << out;
        }
}
