// SGP4 against the revised report's own verification: its 33 element sets
// with their time spans, and the positions and velocities its code gives,
// as Debian's python3-sgp4 ships them (SGP4-VER.TLE and tcppver.out).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/inputs/catalogue.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/sgp4.h"

#ifndef SGP4_VERIFICATION
// A string literal, not a variable: it is joined to the file names and to the failure message at
// compile time. A build may define another directory.
#define SGP4_VERIFICATION "/usr/lib/python3/dist-packages/sgp4"
#endif

// One element set with its time span in minutes from the epoch, and the reference rows in the
// order in which moments() yields their times.
struct Case {
    std::string line1, line2;
    double start, stop, step;
    std::vector<std::vector<double>> expected;   // tsince, x, y, z, xdot, ydot, zdot
};

// Pairs the two files by position alone: the k-th header in tcppver.out belongs to the k-th
// element set. A file that cannot be opened adds nothing, so without the element sets the result
// is empty and the caller's count check fails.
static std::vector<Case> read_cases(void)
{
    std::vector<Case> cases;
    std::ifstream tle(SGP4_VERIFICATION "/SGP4-VER.TLE");
    std::string line, first;
    while (std::getline(tle, line)) {
        if (line.rfind("1 ", 0) == 0)
            first = line;
        else if (line.rfind("2 ", 0) == 0 && !first.empty()) {
            Case c;
            c.line1 = first;
            // The element line proper is 69 characters; start, stop and step follow it on the same
            // line. A shorter line would make substr throw.
            c.line2 = line.substr(0, 69);
            std::istringstream span(line.substr(69));
            span >> c.start >> c.stop >> c.step;
            cases.push_back(c);
            first.clear();
        }
    }
    std::ifstream out(SGP4_VERIFICATION "/tcppver.out");
    // The first header raises this to 0; number rows before any header are dropped.
    int k = -1;
    while (std::getline(out, line)) {
        if (line.find("xx") != std::string::npos) {
            k++;
            continue;
        }
        std::istringstream numbers(line);
        std::vector<double> v(7);
        for (auto &n : v)
            numbers >> n;
        // The stream has failed if the row held fewer than seven numbers; further columns are
        // ignored.
        if (numbers && k >= 0 && k < (int)cases.size())
            cases[k].expected.push_back(v);
    }
    return cases;
}

// The moments at which the report's driver propagates: the epoch, then from
// the start to the stop of the span in its steps, the stop included.
static std::vector<double> moments(const Case &c)
{
    std::vector<double> t = {0.0};
    double tsince = c.start;
    // One step back, because the loop adds a step before it stores. Start 100, stop 130, step 20
    // gives 0, 100, 120, 130. A start of zero is not moved, so the epoch is not listed twice.
    if (fabs(tsince) > 1.0e-8)
        tsince = tsince - c.step;
    while (tsince < c.stop) {
        tsince = tsince + c.step;
        // The last step is shortened to land on the stop, which also ends the loop.
        if (tsince > c.stop)
            tsince = c.stop;
        t.push_back(tsince);
    }
    return t;
}

TEST(Sgp4, RevisedReportVerification)
{
    std::vector<Case> cases = read_cases();
    ASSERT_EQ(cases.size(), 33u) << "no verification cases under " SGP4_VERIFICATION;
    orbit_model = model_sgp4;
    std::vector<int> errors;
    double worst_r = 0, worst_v = 0;
    std::string worst_r_case, worst_v_case;
    for (const auto &c : cases) {
        const std::string number = c.line1.substr(2, 5);
        const std::string list = "CASE " + number + "\n", keps = c.line1 + "\n" + c.line2 + "\n";
        FILE *l = text_stream(list), *e = text_stream(keps);
        load_catalogue(l, e, nullptr);
        fclose(l);
        fclose(e);
        ASSERT_EQ(birds, 1) << number;
        set_into_state(element_sets[0]);
        // Armed once for each set, before its first moment, so that nothing initialised for the
        // previous set is used.
        iflag = 1;
        size_t k = 0;
        for (double t : moments(c)) {
            sgp4(t);
            if (orbit_error) {
                errors.push_back(orbit_error);
                // Where the report's output stops; 33334 fails at its epoch,
                // and the report printed the last case's line for it.
                EXPECT_TRUE(k == c.expected.size() || (number == "33334" && t == 0.0)) << number << " at " << t;
                break;
            }
            // Must come before the row is taken: a propagation that outlasts the reference rows
            // would index past their end.
            ASSERT_LT(k, c.expected.size()) << number << " at " << t;
            const auto &want = c.expected[k++];
            ASSERT_NEAR(want[0], t, 1e-6) << number;
            double dr = std::hypot(x - want[1], y - want[2], z - want[3]);
            double dv = std::hypot(xdot - want[4], ydot - want[5], zdot - want[6]);
            EXPECT_LT(dr, 1e-5) << number << " at " << t;   // 1 cm
            EXPECT_LT(dv, 1e-6) << number << " at " << t;
            if (dr > worst_r)
                worst_r = dr, worst_r_case = number + " at " + std::to_string(t);
            if (dv > worst_v)
                worst_v = dv, worst_v_case = number + " at " + std::to_string(t);
        }
    }
    // The model is a global that other tests share, so it is put back.
    orbit_model = model_sgp;
    // The codes in the order of the sets: seven sets end in an error, and a changed order fails as
    // well.
    EXPECT_EQ(errors, (std::vector<int>{1, 1, 6, 6, 4, 3, 6}));
    // Positions are in km, so 1e6 turns them into mm.
    printf("largest differences: %.3g mm (%s), %.3g km/s (%s)\n", worst_r * 1e6, worst_r_case.c_str(), worst_v,
           worst_v_case.c_str());
}

TEST(Sgp4, AKeptInitialisationGivesWhatAFreshOneGives)
{
    // Near earth, and a 12-hour resonant orbit whose integrator goes on
    // from where it stopped.
    const char *const sets[] = {
        "1 25544U 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9999\n"
        "2 25544  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597158\n",
        "1 47719U 21016A   26331.62291707  .00000110  00000+0  00000+0 0  9993\n"
        "2 47719  63.1885 184.9361 7152658 268.8458  17.6113  2.00617329 42707\n",
    };
    orbit_model = model_sgp4;
    const std::string list = "ISS 25544\nARKTIKA 47719\n", keps = std::string(sets[0]) + sets[1];
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    fclose(l);
    fclose(e);
    ASSERT_EQ(birds, 2);
    auto use = [](int i) {
        set_into_state(element_sets[i]);
    };
    sgp4_state kept[2];
    for (int i = 0; i < 2; i++) {
        use(i);
        iflag = 1;
        // Far from the epoch, so that the state kept is one whose integrator has already moved.
        sgp4(10000);
        sgp4_keep(&kept[i]);
    }
    // Just past the kept moment, further on, back towards the epoch and then before it: the
    // integrator has to go both ways.
    for (double t : {10000.5, 20000.0, 5000.0, -3000.0}) {
        for (int i = 0; i < 2; i++) {
            use(i);
            iflag = 1;
            sgp4(t);
            const double fresh[] = {x, y, z, xdot, ydot, zdot};
            // Overwrites the shared state, so that the resumed run cannot pass on what the fresh
            // one left behind.
            use(1 - i);   // another set in between
            iflag = 1;
            sgp4(t + 1);
            // The set must be in the state before the resume, which refuses a state kept for a
            // different one.
            use(i);
            ASSERT_EQ(sgp4_resume(&kept[i]), 1);
            // Still armed, the next call would initialise again and the test would compare two
            // fresh runs.
            EXPECT_EQ(iflag, 0);
            sgp4(t);
            // Kept again, so that the next moment goes on from this one and not from 10000.
            sgp4_keep(&kept[i]);
            // Compared for exact equality, not within a tolerance: resuming may not change a
            // single bit.
            const double resumed[] = {x, y, z, xdot, ydot, zdot};
            for (int k = 0; k < 6; k++)
                EXPECT_EQ(resumed[k], fresh[k]) << i << " at " << t;
        }
    }
    // Not taken up for another set.
    use(0);
    EXPECT_EQ(sgp4_resume(&kept[1]), 0);
    orbit_model = model_sgp;
}
