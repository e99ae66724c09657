// Station position and look angles, with geometry that can be checked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "helpers.h"
#include "model/constants.h"
#include "model/thetag.h"
#include "observer/earth.h"

constexpr double k1 = 0.99330561499;
constexpr double k2 = 6378.15;
constexpr int16_t test_year = 126;   // 2026
constexpr double test_day = 356.75;

struct Earth : ::testing::Test {
    temp_dir dir;
    FILE *qth = nullptr;
    void station(const std::string &record)
    {
        if (qth)
            fclose(qth);
        dir.write("home.qth", record);
        qth = fopen(dir.file("home.qth").c_str(), "r");
    }
    // Runs earth for a satellite at `sat` (km) and returns the station.
    void look(double sx, double sy, double sz)
    {
        q[0] = sx;
        q[1] = sy;
        q[2] = sz;
        earth(test_year, test_day, qth);
    }
    ~Earth() override
    {
        if (qth)
            fclose(qth);
    }
};

static double norm(const double v[3])
{
    return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

static double geocentric_latitude(const double v[3])
{
    return atan2(v[2], sqrt(v[0] * v[0] + v[1] * v[1])) / de2ra;
}

TEST_F(Earth, StationRadiusAndGeocentricLatitude)
{
    station("0 0 0");
    look(42164, 0, 0);
    EXPECT_EQ(norm(obs), k2);
    EXPECT_EQ(obs[2], 0.0);

    station("45 0 0");
    look(42164, 0, 0);
    const double rho45 = norm(obs);
    EXPECT_GT(rho45, k2 * sqrt(k1));
    EXPECT_LT(rho45, k2);
    EXPECT_NEAR(45 - geocentric_latitude(obs), 0.19, 0.01);

    station("45 0 1");
    look(42164, 0, 0);
    const double latp = geocentric_latitude(obs) * de2ra;
    EXPECT_NEAR(norm(obs) - rho45, 1 / cos(latp - 45 * de2ra), 1e-9);
    EXPECT_GT(norm(obs) - rho45, 1.0);

    station("90 0 0");
    look(42164, 0, 0);
    EXPECT_NEAR(norm(obs), k2 * sqrt(k1), 1e-9);
}

TEST_F(Earth, RecordOnOneLineOrThreeAndWestNegative)
{
    station("52.5 -1.25 0.05\n");
    look(42164, 0, 0);
    const double one[] = {obs[0], obs[1], obs[2]};
    station("52.5\n-1.25\n0.05\nanything after the record\n");
    look(42164, 0, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(obs[i], one[i]);

    // The station's meridian is the sidereal angle plus its east longitude.
    for (double lon : {-90.0, 90.0}) {
        station("0 " + std::to_string(lon) + " 0");
        look(42164, 0, 0);
        double meridian = fmod(thetag(test_year, test_day) + lon * de2ra, twopi);
        EXPECT_NEAR(atan2(obs[1], obs[0]), remainder(meridian, 2 * M_PI), 1e-12) << lon;
    }
}

// Direction cosines of the station's up, east and north in the inertial frame.
static void horizon(double lat, double lon, double up[3], double east[3], double north[3])
{
    double phi = lat * de2ra, theta = fmod(thetag(test_year, test_day) + lon * de2ra, twopi);
    up[0] = cos(phi) * cos(theta), up[1] = cos(phi) * sin(theta), up[2] = sin(phi);
    east[0] = -sin(theta), east[1] = cos(theta), east[2] = 0;
    north[0] = -sin(phi) * cos(theta), north[1] = -sin(phi) * sin(theta), north[2] = cos(phi);
}

TEST_F(Earth, AzimuthAndElevationInTheStationsHorizon)
{
    station("52.2 0.12 0.02");
    look(42164, 0, 0);
    const double station_at[] = {obs[0], obs[1], obs[2]};
    double up[3], east[3], north[3];
    horizon(52.2, 0.12, up, east, north);

    const struct {
        double north, east, up;   // km from the station
        double az, el;
    } cases[] = {
        {1000, 0, 300, 0, 16.7},    {0, 1000, 300, 90, 16.7},   {-1000, 0, 300, 180, 16.7},
        {0, -1000, 300, -90, 16.7}, {1000, 1000, 0, 45, 0},     {1000, 0, -300, 0, -16.7},
    };
    for (const auto &c : cases) {
        double s[3];
        for (int i = 0; i < 3; i++)
            s[i] = station_at[i] + c.north * north[i] + c.east * east[i] + c.up * up[i];
        look(s[0], s[1], s[2]);
        EXPECT_NEAR(remainder(az - c.az, 360), 0, 1e-6) << c.north << " " << c.east;
        EXPECT_NEAR(el, c.el, 0.01) << c.north << " " << c.east << " " << c.up;
        double r = sqrt(c.north * c.north + c.east * c.east + c.up * c.up);
        EXPECT_NEAR(range, r, 1e-6);
        // q is left holding the range vector; ds50 the day count of the time.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(q[i], s[i] - obs[i], 1e-9);
        EXPECT_EQ(ds50, 7305.0 + 365.0 * 56 + 14 + test_day);
    }
}

TEST_F(Earth, SubsatellitePoint)
{
    station("0 0 0");
    // Over the Greenwich meridian: the inertial longitude is the sidereal angle.
    double theta = thetag(test_year, test_day);
    look(7000 * cos(theta), 7000 * sin(theta), 0);
    EXPECT_NEAR(satlon, 0, 1e-9);
    EXPECT_NEAR(satlat, 0, 1e-9);
    look(7000 * cos(theta), 7000 * sin(theta), -7000);
    EXPECT_NEAR(satlat, -45, 1e-5);
    // All the way round, the longitude stays within -180 to 180.
    for (int k = 0; k < 720; k++) {
        double a = k * M_PI / 360;
        look(7000 * cos(a), 7000 * sin(a), 100);
        EXPECT_GE(satlon, -180);
        EXPECT_LE(satlon, 180);
        EXPECT_GT(satlat, 0);
    }
}

TEST_F(Earth, StationFileIsReadAtEveryCall)
{
    station("10 20 0");
    look(42164, 0, 0);
    const double first[] = {obs[0], obs[1], obs[2]};
    EXPECT_NEAR(geocentric_latitude(obs), 10 - 0.07, 0.01);

    // An edit takes effect at the next call...
    dir.write("home.qth", "-33.9 18.4 0\n");
    look(42164, 0, 0);
    EXPECT_NEAR(geocentric_latitude(obs), -33.9 + 0.18, 0.01);

    // ...and a record that cannot be read keeps the last good station.
    dir.write("home.qth", "being rewritten");
    look(42164, 0, 0);
    EXPECT_NEAR(geocentric_latitude(obs), -33.9 + 0.18, 0.01);
    dir.write("home.qth", "10 20");
    look(42164, 0, 0);
    EXPECT_NEAR(geocentric_latitude(obs), -33.9 + 0.18, 0.01);
    dir.write("home.qth", "10 20 0");
    look(42164, 0, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(obs[i], first[i]);
}

TEST_F(Earth, RecordIsThreeNumbersAStationCanHave)
{
    const struct {
        const char *text;
        const char *fault;   // nullptr: a good record
    } cases[] = {
        {"52 0 0.1", nullptr},
        {"52\n0\n0.1 more", nullptr},
        {"-90 -360 -0.5", nullptr},
        {"90 360 100", nullptr},
        {"52 0", "does not begin with latitude, longitude and height"},
        {"home 52 0 0", "does not begin with latitude, longitude and height"},
        {"", "does not begin with latitude, longitude and height"},
        {"nan 0 0", "the latitude is not a finite number"},
        {"0 inf 0", "the longitude is not a finite number"},
        {"0 0 1e999", "the height is not a finite number"},
        {"95 0 0", "latitude 95 is not from -90 to 90 degrees"},
        {"0 1e300 0", "longitude 1e+300 is not from -360 to 360 degrees"},
        {"0 0 1e6", "height 1e+06 is not from -0.5 to 100 km"},
        {"0 0 -6400", "height -6400 is not from -0.5 to 100 km"},
    };
    for (const auto &c : cases) {
        station("1 2 3");
        ASSERT_EQ(station_read(qth), nullptr);
        station(c.text);
        const char *fault = station_read(qth);
        EXPECT_STREQ(fault, c.fault) << c.text;
        EXPECT_EQ(ftell(qth), 0L);   // rewound for earth
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        if (fault)   // the last good station stays
            EXPECT_EQ(lat, 1) << c.text;
        else
            EXPECT_NE(lat, 1) << c.text;
    }
}

// The record is looked for at the start of the file only: a long file is
// not read through for every computation (a file of blanks of any length
// would hold each frame for as long as reading it takes), and a number cut
// at the end of that start is not taken for a shorter one.
TEST_F(Earth, RecordIsLookedForInTheFileStartOnly)
{
    const auto blanks = [](int less) { return std::string((size_t)(station_record_bytes - less), ' '); };
    const struct {
        std::string text;
        bool good;
    } cases[] = {
        {"52 0 0.1\n" + std::string(1 << 20, 'x'), true},        // a long tail after the record
        {std::string(1 << 20, ' ') + "52 0 0.1\n", false},       // the record past the start
        {blanks(9) + "52 0 0.1\n", true},                       // within it, whole
        {blanks(8) + "52 0 0.1", true},                          // to its last byte
        {blanks(6) + "52 0 10\n", false},                       // its last number cut there, not 1
        {std::string(station_record_bytes, '\0') + "52 0 0", false},
    };
    for (const auto &c : cases) {
        station("1 2 3");
        ASSERT_EQ(station_read(qth), nullptr);
        station(c.text);
        const char *fault = station_read(qth);
        EXPECT_EQ(fault == nullptr, c.good) << c.text.size() << " bytes";
        if (fault) {
            EXPECT_STREQ(fault, "does not begin with latitude, longitude and height");
        }
        EXPECT_EQ(ftell(qth), 0L);
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        EXPECT_EQ(lat, c.good ? 52 : 1) << c.text.size() << " bytes";
    }
}

TEST_F(Earth, ValuesNoStationCanHaveKeepTheLastGoodOne)
{
    station("10 20 0");
    look(42164, 0, 0);
    const double first[] = {obs[0], obs[1], obs[2]};
    for (const char *bad : {"nan inf 1e999", "95 0 0", "10 20 -6400"}) {
        station(bad);
        look(42164, 0, 0);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(obs[i], first[i]) << bad;
        EXPECT_TRUE(std::isfinite(el) && std::isfinite(az) && std::isfinite(satlon)) << bad;
    }
    // Without a file, the last good station.
    look(42164, 0, 0);
    earth(test_year, test_day, nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(obs[i], first[i]);
}

// Station files as people write them: commas, hemisphere letters, metres,
// a locator; the plain form as it always was.
TEST_F(Earth, RecordAsPeopleWriteIt)
{
    const struct {
        const char *text;
        double lat, lon, h;   // degrees, degrees, km
        const char *fault;    // nullptr: a good record
    } cases[] = {
        {"39.10 -0.46 0.05", 39.10, -0.46, 0.05, nullptr},
        {"39.10, -0.46, 0.05", 39.10, -0.46, 0.05, nullptr},
        {"39.10,-0.46,0.05\n", 39.10, -0.46, 0.05, nullptr},
        {"39.10N 0.46W 0.05", 39.10, -0.46, 0.05, nullptr},
        {"39.10 N, 0.46 W, 50m", 39.10, -0.46, 0.05, nullptr},
        {"33.9S 18.4E 12 m", -33.9, 18.4, 0.012, nullptr},
        {"33.9s\n18.4e\n0.012km", -33.9, 18.4, 0.012, nullptr},
        {"52 0 0.1 more", 52, 0, 0.1, nullptr},   // a word after the height is no unit
        {"52 0 20\n", 52, 0, 20, nullptr},        // a bare height stays km
        {"IM99sc", 39.1042, -0.4583, 0, nullptr},
        {"im99sc 0.05\n", 39.1042, -0.4583, 0.05, nullptr},
        {"IM99sc, 50m", 39.1042, -0.4583, 0.05, nullptr},
        {"IM99sc\n0.05", 39.1042, -0.4583, 0, nullptr},   // a height only on the locator's line
        {"IO91", 51.5, -1, 0, nullptr},
        {"-39.1S 0 0", 0, 0, 0, "the latitude has both a sign and S"},
        {"39.1 -0.46W 0", 0, 0, 0, "the longitude has both a sign and W"},
        {"39.1W 0.46 0", 0, 0, 0, "does not begin with latitude, longitude and height"},
        {"39.1 0.46N 0", 0, 0, 0, "does not begin with latitude, longitude and height"},
        {"39.1,, 0.46 0", 0, 0, 0, "does not begin with latitude, longitude and height"},
        {"IM9xsc", 0, 0, 0, "locator IM9xsc: character 4 is 'x', not a digit"},
        {"IM99sc7 0.05", 0, 0, 0, "locator IM99sc7: 7 characters, not 4, 6, 8 or 10"},
        {"IM99sc 150", 0, 0, 0, "height 150 is not from -0.5 to 100 km"},
        {"95N 0 0", 0, 0, 0, "latitude 95 is not from -90 to 90 degrees"},
    };
    for (const auto &c : cases) {
        station("1 2 3");
        ASSERT_EQ(station_read(qth), nullptr);
        station(c.text);
        EXPECT_STREQ(station_read(qth), c.fault) << c.text;
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        if (c.fault)
            continue;
        EXPECT_NEAR(lat, c.lat, 5e-5) << c.text;
        EXPECT_NEAR(lon, c.lon, 5e-5) << c.text;
        EXPECT_NEAR(h, c.h, 1e-12) << c.text;
    }
}
