// The SGP propagator against the report's published test case, and the
// identities it must keep.
#include <gtest/gtest.h>

#include <cmath>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/sgp.h"

// Loads one element set through the catalogue, as the program does, and puts
// it into the orbital state.
static void use_set(const std::string &line1, const std::string &line2)
{
    std::string names = "T " + line1.substr(2, 5);
    FILE *list = text_stream(names);
    std::string text = line1 + "\n" + line2 + "\n";
    FILE *keps = text_stream(text);
    FILE *quiet = fopen("/dev/null", "w");
    load_catalogue(list, keps, quiet);
    report_stop();
    fclose(quiet);
    fclose(keps);
    fclose(list);
    ASSERT_EQ(birds, 1);
    set_into_state(element_sets[0]);
    iflag = 1;
}

static const char report_line1[] = "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0     8";
static const char report_line2[] = "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518   105";

TEST(Sgp, ReproducesThePublishedTestCase)
{
    const struct {
        double tsince, x, y, z, xdot, ydot, zdot;
    } cases[] = {
        // Spacetrack Report No. 3, set 88888, as published.
        {0, 2328.96594238, -5995.21600342, 1719.97894287, 2.91110113, -0.98164053, -7.09049922},
        {360, 2456.00610352, -6071.94232177, 1222.95977784, 2.67852119, -0.44705850, -7.22800565},
        {720, 2567.39477539, -6112.49725342, 713.97710419, 2.43952477, 0.09884824, -7.31889641},
        {1080, 2663.03179932, -6115.37414551, 195.73919105, 2.19531813, 0.65333930, -7.36169147},
        {1440, 2742.85470581, -6079.13580322, -328.86091614, 1.94707947, 1.21346101, -7.35499924},
    };
    use_set(report_line1, report_line2);
    for (const auto &c : cases) {
        iflag = 1;
        sgp(c.tsince);
        // The report printed single precision: within 4 m and 5e-6 km/s.
        EXPECT_NEAR(x, c.x, 0.004) << c.tsince;   // km
        EXPECT_NEAR(y, c.y, 0.004) << c.tsince;
        EXPECT_NEAR(z, c.z, 0.004) << c.tsince;
        EXPECT_NEAR(xdot, c.xdot, 5e-6) << c.tsince;   // km/s
        EXPECT_NEAR(ydot, c.ydot, 5e-6) << c.tsince;
        EXPECT_NEAR(zdot, c.zdot, 5e-6) << c.tsince;
        EXPECT_EQ(q[0], x);
        EXPECT_EQ(q[1], y);
        EXPECT_EQ(q[2], z);
        EXPECT_EQ(iflag, 0);
    }
}

TEST(Sgp, InitialisesOnlyWhenArmed)
{
    use_set(report_line1, report_line2);
    sgp(100);
    const double perigee = qo, at100[] = {x, y, z};
    // Disarmed: another element set does not reach the initialisation.
    xno = xno * 1.01;
    eo = 0.2;
    sgp(100);
    EXPECT_EQ(qo, perigee);
    EXPECT_EQ(iflag, 0);
    EXPECT_NE(x, at100[0]);   // the per-call steps do read the new set
    use_set(report_line1, report_line2);
    sgp(100);
    EXPECT_EQ(x, at100[0]);
    EXPECT_EQ(y, at100[1]);
    EXPECT_EQ(z, at100[2]);
    iflag = 1;   // armed again, as the program leaves it for the next computation
}

TEST(Sgp, PositionAndVelocityAreConsistent)
{
    // The velocity is the derivative of the position, forwards and backwards
    // in time, but for the short-period terms it leaves out (some m/s); the
    // radius stays that of a low orbit.
    use_set(report_line1, report_line2);
    for (double t : {-2000.0, -10.0, 0.0, 10.0, 2000.0}) {
        const double h = 1.0 / 600;   // minutes
        sgp(t - h);
        const double before[] = {x, y, z};
        sgp(t + h);
        const double after[] = {x, y, z};
        sgp(t);
        const double v[] = {xdot, ydot, zdot};
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR((after[i] - before[i]) / (2 * h * 60), v[i], 0.02) << t << " " << i;
        double r = sqrt(x * x + y * y + z * z);
        EXPECT_GT(r, xkmper + 100);
        EXPECT_LT(r, xkmper + 1000);
    }
}

TEST(Sgp, CircularAndEquatorialOrbits)
{
    // A circular equatorial orbit without drag stays in the equator plane at
    // a fixed radius, and its perigee distance equals its semi-major axis.
    use_set("1 88888U          80275.98708465  .00000000  00000-0  00000-0 0     8",
            "2 88888   0.0000 115.9689 0000000  52.6988 110.5714 14.00000000   105");
    double radius = 0;
    for (double t : {0.0, 300.0, -700.0}) {
        sgp(t);
        EXPECT_EQ(z, 0.0) << t;
        double r = sqrt(x * x + y * y);
        if (radius == 0)
            radius = r;
        // Only the eccentricity floor of 1e-6 moves it: millimetres.
        EXPECT_NEAR(r, radius, 0.01) << t;
        EXPECT_NEAR((xdot * x + ydot * y) / r, 0.0, 1e-4) << t;   // radial km/s
    }
    // Semi-major axis of 14 rev/day by Kepler's third law: 7270 km.
    EXPECT_NEAR(qo * xkmper, 7270, 10);
}

TEST(Sgp, HighEccentricityConverges)
{
    // A Molniya orbit near perigee: the first Newton steps are over a radian.
    use_set("1 47719U 21016A   26331.97505154 -.00000209  00000+0  00000+0 0  9999",
            "2 47719  63.3071  33.4083 7342122 270.7159 359.9000  2.00626964 42077");
    sgp(0);
    double r = sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(r, qo * xkmper, 30);   // at perigee, J2 terms aside
    sgp(360);                          // half a revolution: apogee
    r = sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(r, qo * xkmper * (1 + 0.7342122) / (1 - 0.7342122), 100);
}

TEST(Sgp, NewtonStepsAreCappedAtOneRadian)
{
    // e = 0.99 just after perigee: the first Newton step of Kepler's equation
    // is over six radians, and uncapped the iteration wanders off instead of
    // converging in ten steps.  The radius must be the two-body one.
    const double e = 0.99, m = 0.2, a = 20;   // none, rad, earth radii
    use_set(report_line1, report_line2);
    xmo = m, omegao = 0, xnodeo = 0, eo = e, xincl = 63.4 * de2ra;
    xno = xke * pow(a, -1.5), xndt2o = 0, xndt6o = 0;
    iflag = 1;
    sgp(0);
    double lo = 0, hi = M_PI;   // eccentric anomaly by bisection
    for (int k = 0; k < 100; k++) {
        double mid = (lo + hi) / 2;
        (mid - e * sin(mid) < m ? lo : hi) = mid;
    }
    double r = sqrt(x * x + y * y + z * z) / xkmper;
    EXPECT_NEAR(r, a * (1 - e * cos(lo)), 0.02 * r);
}

TEST(Sgp, OutOfDomainSetsReturnAndLeaveLaterCallsAlone)
{
    const struct {
        double xno, eo, xincl;
    } cases[] = {{0.0, 0.001, 1.0}, {-0.05, 0.001, 1.0}, {0.06, 1.0, 1.0}, {0.06, 1.5, 1.0}, {0.06, 0.001, M_PI}};
    use_set(report_line1, report_line2);
    sgp(360);
    const double good = x;
    for (const auto &c : cases) {
        use_set(report_line1, report_line2);
        xno = c.xno;
        eo = c.eo;
        xincl = c.xincl;
        sgp(360);   // must return, whatever it leaves
        use_set(report_line1, report_line2);
        sgp(360);
        EXPECT_EQ(x, good);
    }
}
