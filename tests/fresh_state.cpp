// Every test starts from the program's state as it is at start: before each
// test every module's reset puts its state back, the shared model state
// (the model chosen, the initialisation flag, the last computation's
// results), SGP's and SGP4's kept initialisations, the last good station,
// the table's and the pass search's events, the catalogue and its list, the
// element files, the station file (closed when open), the data folder, the
// options (--hours, --follow, --bell...), the followed satellite, the links
// to the daemons (closed) and the rotator's and the radio's state, row 3's
// messages and the start-up report, the console's screen and keys, what the
// table, the sky plot and the bell last drew, the clock the cycle reads, and
// the scripted terminal of the tests.  So a test passes in any order (as
// --gtest_shuffle runs them) whatever the tests before it left.  Only the
// scratch buffers that every call fills before it reads them are left as
// they are.
#include <gtest/gtest.h>

#include "console/inputs/catalogue.h"
#include "console/inputs/elements.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "console/options.h"
#include "console/inputs/satlist.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"
#include "console/inputs/mask.h"
#include "console/inputs/transponders.h"
#include "console/inputs/update.h"
#include "console/passlist/passlist.h"
#include "console/passlist/stations.h"
#include "console/table/announce.h"
#include "console/table/bell.h"
#include "console/table/cycle.h"
#include "console/table/events.h"
#include "console/table/follow.h"
#include "console/table/path.h"
#include "console/table/rows.h"
#include "console/table/screen.h"
#include "console/table/simulated.h"
#include "console/table/sky.h"
#include "console/table/map.h"
#include "console/terminal/conio.h"
#include "control/control.h"
#include "control/hooks.h"
#include "control/udp.h"
#include "control/link.h"
#include "control/offsets.h"
#include "control/steer.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/sgp4.h"
#include "model/step.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/look.h"
#include "observer/passes.h"
#include "term_script.h"

namespace {

constexpr int test_room = 250;   // satellites a test may put in the catalogue by hand

// Layer by layer, from the model up.
void (*const resets[])(void) = {
    constants_reset, sgp_reset, sgp4_reset, step_reset,
    clock_reset, earth_reset, horizon_reset, look_reset, passes_reset,
    link_reset, offsets_reset, rotator_reset, radio_reset, control_reset, hooks_reset, udp_reset,
    options_reset, folder_reset, satlist_reset, catalogue_reset, elements_reset, station_reset, mask_reset, report_reset, notice_reset,
    transponders_reset, update_reset,
    bell_reset, cycle_reset, events_reset, follow_reset, path_reset, rows_reset, screen_reset, sky_reset, map_reset,
    announce_reset, simulated_reset,
    passlist_reset, stations_reset,
    conio_reset,
    script_reset,
};

class fresh_state : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        for (auto reset : resets)
            reset();
        // Room for the satellites a test puts in the catalogue by hand, as
        // a load of a list of that many makes it (a load sizes it again).
        catalogue_fit(test_room);
        table_fit();
    }
};

// Registered before main: gtest_main's own initialisation keeps it.
const bool registered = (testing::UnitTest::GetInstance()->listeners().Append(new fresh_state), true);

}  // namespace
