// Every test starts from the program's state as it is at start: the shared
// model state (the model chosen, the initialisation flag, the last
// computation's results), the catalogue, the station, the options and row
// 3's messages are put back before each test, so that a test passes in any
// order (as --gtest_shuffle runs them) whatever the tests before it left.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/table/bell.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "console/inputs/options.h"
#include "console/passlist/passlist.h"
#include "console/inputs/station.h"
#include "control/steer.h"
#include "model/constants.h"

namespace {

// The shared state: where each piece is and its size, bytes.
struct piece {
    void *at;
    size_t size;
};
const piece shared[] = {
    // The model and its last computation.
    {&qo, sizeof qo}, {&iflag, sizeof iflag}, {&xmo, sizeof xmo}, {&xnodeo, sizeof xnodeo},
    {&omegao, sizeof omegao}, {&eo, sizeof eo}, {&xincl, sizeof xincl}, {&xno, sizeof xno},
    {&xndt2o, sizeof xndt2o}, {&xndt6o, sizeof xndt6o}, {&kyear, sizeof kyear}, {&kday, sizeof kday},
    {&bstar, sizeof bstar}, {&orbit_model, sizeof orbit_model}, {&orbit_error, sizeof orbit_error},
    {&ds50, sizeof ds50}, {&day, sizeof day}, {&year, sizeof year}, {date, sizeof date},
    {&x, sizeof x}, {&y, sizeof y}, {&z, sizeof z}, {&xdot, sizeof xdot}, {&ydot, sizeof ydot},
    {&zdot, sizeof zdot}, {q, sizeof q}, {obs, sizeof obs}, {&range, sizeof range},
    {&rrate, sizeof rrate}, {&el, sizeof el}, {&az, sizeof az}, {&satlat, sizeof satlat},
    {&satlon, sizeof satlon},
    // The catalogue.
    {bird, sizeof bird}, {freq, sizeof freq}, {uplink, sizeof uplink}, {element_sets, sizeof element_sets}, {&birds, sizeof birds},
    // The station, the folder and the options.
    {station, sizeof station}, {&qth, sizeof qth}, {data_folder, sizeof data_folder},
    {&station_arg, sizeof station_arg}, {&list_passes, sizeof list_passes}, {&bell_on, sizeof bell_on},
    // Station control.
    {&followed, sizeof followed}, {&rotator_step, sizeof rotator_step}, {&radio_step, sizeof radio_step},
};

class fresh_state : public testing::EmptyTestEventListener {
    std::vector<unsigned char> start;   // the state before the first test
    void OnTestStart(const testing::TestInfo &) override
    {
        if (start.empty()) {
            for (const piece &p : shared)
                start.insert(start.end(), (unsigned char *)p.at, (unsigned char *)p.at + p.size);
            return;
        }
        size_t at = 0;
        for (const piece &p : shared) {
            memcpy(p.at, start.data() + at, p.size);
            at += p.size;
        }
        // Row 3 says nothing at start.
        for (int slot = 0; slot < notice_slots; slot++)
            notice_set(slot, "");
    }
};

// Registered before main: gtest_main's own initialisation keeps it.
const bool registered = (testing::UnitTest::GetInstance()->listeners().Append(new fresh_state), true);

}  // namespace
