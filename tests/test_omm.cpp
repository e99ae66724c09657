// Element files as OMM records in CSV, JSON and XML, and several element
// files at once: the same catalogue as from two-line sets, faults named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/omm.h"
#include "model/sgp4.h"
#include "model/thetag.h"

using files = std::vector<std::pair<std::string, std::string>>;   // name, text

// Writes the list and the element files into a fresh folder, loads them in
// that order and returns what the loader reported.
static std::string load(const std::string &list, const files &elements)
{
    // Declared before the vectors, so it is destroyed after them, when the streams opened on its
    // files have long been closed.
    temp_dir dir;
    dir.write("sat-id.dat", list);
    std::vector<FILE *> streams;
    std::vector<const char *> names;
    for (const auto &f : elements) {
        dir.write(f.first, f.second);
        streams.push_back(fopen(dir.file(f.first).c_str(), "r"));
        // The pointer is into the caller's own string, since f is a reference into elements, and
        // so stays good for the whole call. With a copy in the loop it would dangle before
        // load_catalogue_files() reads it. Streams and names grow together: index k is the same
        // file in both.
        names.push_back(f.first.c_str());
    }
    FILE *sat_id = fopen(dir.file("sat-id.dat").c_str(), "r");
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    // The files go in as the caller ordered them. That order matters where two sets have the same
    // epoch, as the set from the earlier file is expected to win.
    load_catalogue_files(sat_id, (int)streams.size(), streams.data(), names.data(), report);
    report_stop();
    // A memory stream promises its text and size only after a flush or a close, so the report is
    // closed before the string is made from them. The buffer is the caller's to free, and the
    // string is a copy.
    fclose(report);
    fclose(sat_id);
    for (FILE *f : streams)
        fclose(f);
    std::string out(text, size);
    free(text);
    return out;
}

// The progress text of one satellite. It starts with a carriage return and not a newline, which is
// how said() tells it from a line that stays. The caller gives the name padded with blanks to 11
// characters, as in "ISS        "; a bare "ISS" would not match.
static std::string loaded(const std::string &name)
{
    return " \r Loading data for satellite " + name + "        ";
}

// A report line that stays on the screen. Its newline stands between two blanks, the mark that
// said() searches for and whose absence shows a load without faults.
static std::string line(const std::string &text)
{
    return " \n " + text;
}

// CelesTrak's header, and a record of the example's ISS set in it, with
// the catalogue number, the epoch and the ephemeris type replaced when asked.
static const char header[] =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,"
    "MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,"
    "MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n";
// The values stand in the order of header's 17 columns, and the row brings its own newline, so
// header + iss_csv() + iss_csv() is a complete file of two records. Arguments go in unquoted: a
// comma inside one would make an 18th field.
static std::string iss_csv(const std::string &number = "25544", const std::string &epoch = "2026-11-28T00:58:03.424224",
                           const std::string &type = "0", const std::string &name = "ISS (ZARYA)")
{
    return name + ",1998-067A," + epoch + ",15.49639368,.0007395,51.6312,209.2135,72.8625,287.3173," + type +
           ",U," + number + ",999,59715,9.0938E-5,4.674E-5,0\n";
}

// The example's 21 sets as OMM CSV, as CelesTrak writes them (tests/omm/keps.csv).
static std::string example_csv(void)
{
    return read_file(std::string(BIRDWATCH_SOURCE) + "/tests/omm/keps.csv");
}

// Empty parts in the middle are kept, but nothing is returned after a final separator: "a,,b"
// gives three parts and "a,b," gives two. So a text ending in a newline has no empty last row, and
// a record whose last column is empty comes out one value short of its header.
static std::vector<std::string> split(const std::string &s, char by)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, by))
        out.push_back(part);
    return out;
}

// The records of a CSV file without quoted fields, as JSON: an array of
// objects, numbers as JSON numbers in every other record and as strings in
// the rest (both occur in published files).
// With `turn`, record r gives its keys turned round by r times `turn`
// places, and every third one the epoch's key with an escape in it: each
// key then stands where another stood in the record before (with CelesTrak's
// 17 columns and a turn of 12, MEAN_MOTION_DOT where MEAN_MOTION did).
static std::string json_from(const std::string &csv, size_t turn = 0)
{
    std::vector<std::string> rows = split(csv, '\n');
    std::vector<std::string> keys = split(rows[0], ',');
    std::string out = "[\n";
    // Row 0 holds the keys, so records count from 1. Odd records have all their values quoted,
    // which the tests of faults rely on.
    for (size_t r = 1; r < rows.size(); r++) {
        std::vector<std::string> values = split(rows[r], ',');
        out += r > 1 ? ",{" : "{";
        for (size_t place = 0; place < keys.size(); place++) {
            // Counts round the columns from a start that moves with the record. With 17 keys and a
            // turn of 12, record 1 starts at key 12 and record 2 at 24 % 17 = 7; with a turn of 0
            // the keys keep the order of the header.
            const size_t k = (place + r * turn) % keys.size();
            const std::string &v = values[k];
            char *end;
            double d = strtod(v.c_str(), &end);
            std::string written = "\"" + v + "\"";
            // A value becomes a bare number only when strtod() used the whole text. An empty text
            // also leaves end at the terminator, hence the check for it. Printing the double again
            // is needed because CSV forms such as .0007395 or +2.5 are not valid JSON numbers.
            if (r % 2 == 0 && *end == '\0' && !v.empty() && keys[k] != "EPOCH") {
                char number[40];
                snprintf(number, sizeof number, "%.17g", d);   // the same double, as JSON writes numbers
                written = number;
            }
            const std::string key = turn && r % 3 == 0 && keys[k] == "EPOCH" ? "\\u0045POCH" : keys[k];
            out += (place ? ",\"" : "\"") + key + "\":" + written;
        }
        out += "}\n";
    }
    return out + "]\n";
}

// The same records as CelesTrak's XML.
static std::string xml_from(const std::string &csv)
{
    std::vector<std::string> rows = split(csv, '\n');
    std::vector<std::string> keys = split(rows[0], ',');
    // Looks a value up by its column name, so the elements can be written in the order of the XML
    // whatever the order of the CSV columns. A key without a column gives no element at all, not
    // an empty one.
    auto element = [&](const std::vector<std::string> &values, const std::string &key) {
        for (size_t k = 0; k < keys.size(); k++)
            if (keys[k] == key) {
                std::string v = values[k];
                // The search goes on one character past the ampersand just written. Starting again
                // at the same place would find the & of "&amp;" and never end. No other character
                // is escaped, so a value with a < in it would break the XML.
                for (size_t at = v.find('&'); at != std::string::npos; at = v.find('&', at + 1))
                    v.replace(at, 1, "&amp;");
                return "<" + key + ">" + v + "</" + key + ">";
            }
        return std::string();
    };
    // The message keeps its fields in three places, and each list serves one of them: 2 in the
    // metadata, 7 in the mean elements and 8 in the TLE parameters, together the 17 columns of
    // header.
    const char *metadata[] = {"OBJECT_NAME", "OBJECT_ID"};
    const char *mean[] = {"EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
                          "ARG_OF_PERICENTER", "MEAN_ANOMALY"};
    const char *tle[] = {"EPHEMERIS_TYPE", "CLASSIFICATION_TYPE", "NORAD_CAT_ID", "ELEMENT_SET_NO",
                         "REV_AT_EPOCH", "BSTAR", "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm xmlns:xsi=\"http://www.w3.org/2001/"
                      "XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"https://sanaregistry.org/r/ndmxml_unqualified/"
                      "ndmxml-2.0.0-master-2.0.xsd\">\n";
    for (size_t r = 1; r < rows.size(); r++) {
        std::vector<std::string> v = split(rows[r], ',');
        out += "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n<header><CREATION_DATE/><ORIGINATOR/></header>\n"
               "<body><segment><metadata>";
        for (const char *k : metadata)
            out += element(v, k);
        out += "<CENTER_NAME>EARTH</CENTER_NAME><REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM>"
               "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata>\n<data><meanElements>";
        for (const char *k : mean)
            out += element(v, k);
        out += "</meanElements>\n<tleParameters>";
        for (const char *k : tle)
            out += element(v, k);
        out += "</tleParameters></data></segment></body></omm>\n";
    }
    return out + "</ndm>\n";
}

// Positions (km) of every satellite of the catalogue every 5 minutes
// through the day of the example's newest epochs, 2026 Nov 28.
static std::vector<double> positions(void)
{
    std::vector<double> out;
    // Day 332 of 2026 is November 28, counting January 1 as day 1. All satellites are stepped from
    // this midnight and not from their own epochs, so the same index means the same moment in two
    // runs.
    const double day0 = epoch_days(26, 332.0);
    for (int i = 0; i < birds; i++) {
        use_set(i);
        // Set again for each satellite, and once more after the loop, so that neither the next
        // satellite nor a later caller finds the flag as the last propagation left it.
        iflag = 1;
        const double epoch = epoch_days(kyear, kday);
        for (int minute = 0; minute < 24 * 60; minute += 5) {
            // The model wants minutes since the satellite's epoch. For an epoch of day
            // 332.04031741 the first step is -0.04031741 days, about -58.06 minutes: it runs
            // backwards to midnight.
            propagate((day0 - epoch) * xmnpda + minute);
            // Each step adds three values even when the model fails, with NAN in the place of x.
            // Leaving the step out would shift what follows and compare different satellites. One
            // satellite gives 288 steps and 864 values, and 21 of them give 18144.
            out.push_back(orbit_error ? NAN : x);
            out.push_back(y);
            out.push_back(z);
        }
    }
    iflag = 1;
    return out;
}

// The two-line example is the reference, loaded and propagated afresh under each model. The same
// sets then go through the CSV, JSON and XML readers, and the epochs, which have to match exactly,
// are checked apart from the positions, which have a tolerance.
TEST(Omm, TheExampleSetsGiveTheSamePositionsInEveryFormat)
{
    const std::string csv = example_csv();
    ASSERT_FALSE(csv.empty()) << "tests/omm/keps.csv is missing or empty";
    const std::string list = read_file(std::string(BIRDWATCH_SOURCE) + "/example/sat-id.dat");
    const std::string keps = read_file(std::string(BIRDWATCH_SOURCE) + "/example/keps.dat");
    const files formats[] = {{{"keps.csv", csv}},
                             {{"keps.json", json_from(csv)}},
                             {{"turned.json", json_from(csv, 12)}},
                             {{"keps.xml", xml_from(csv)}}};
    for (int16_t model : {model_sgp, model_sgp4}) {
        orbit_model = model;
        load(list, {{"keps.dat", keps}});
        ASSERT_EQ(birds, 21);
        const std::vector<double> want = positions();
        // Copied out because the next load() replaces the catalogue, and element_sets then holds
        // the sets of the other format.
        std::vector<double> days;
        for (int i = 0; i < birds; i++)
            days.push_back(element_sets[i].kday);
        for (const auto &f : formats) {
            std::string report = load(list, f);
            ASSERT_EQ(birds, 21) << f[0].first << report;
            // The progress texts hold no newline, so finding none here means that no fault and no
            // missing satellite was reported.
            EXPECT_EQ(report.find(" \n"), std::string::npos) << f[0].first << ": " << report;
            // The epoch: the very day count of the two-line epoch.
            for (int i = 0; i < birds; i++)
                EXPECT_EQ(element_sets[i].kday, days[i]) << bird[i].name << " in " << f[0].first;
            const std::vector<double> got = positions();
            ASSERT_EQ(got.size(), want.size());
            double worst = 0;
            for (size_t k = 0; k < got.size(); k++)
                if (!std::isnan(want[k]))
                    worst = std::max(worst, std::fabs(got[k] - want[k]));
            // A millionth of a kilometre is one millimetre. Exact equality is too much to ask:
            // .0007395 read as a decimal and 7395 scaled by 1e-7 can differ in the last bit, and
            // that grows a little on the way to a position.
            EXPECT_LT(worst, 1e-6) << f[0].first << " under model " << model;
        }
    }
    // The model is a global and would otherwise stay at model_sgp4 for the tests run after this
    // one in the same process.
    orbit_model = model_sgp;
}

// Columns must be found by their names. Four of header's columns are absent here (OBJECT_ID,
// CLASSIFICATION_TYPE, ELEMENT_SET_NO and REV_AT_EPOCH) and an unknown one is added, yet both
// records load without a word in the report.
TEST(Omm, CsvAsPublished)
{
    // The example ISS record and, after it, a satellite with a name holding
    // a comma and quotes, in a file of another column order, CR LF line ends
    // and numbers written every way the files write them.
    const std::string reordered =
        "NORAD_CAT_ID,MEAN_MOTION_DDOT,MEAN_MOTION_DOT,BSTAR,EPHEMERIS_TYPE,MEAN_ANOMALY,ARG_OF_PERICENTER,"
        "RA_OF_ASC_NODE,INCLINATION,ECCENTRICITY,MEAN_MOTION,EPOCH,OBJECT_NAME,EXTRA\r\n"
        "25544,0,4.674E-5,9.0938E-5,0,287.3173,72.8625,209.2135,51.6312,.0007395,15.49639368,"
        "2026-11-28T00:58:03.424224Z,\"ISS (ZARYA), \"\"THE STATION\"\"\",x\r\n"
        "\"100123\",-.22483E-4,-.0000001,0,\"0\",10,20,30,40.5,0.1,+2.5,2026-01-01T00:00:00,\"A,B\"\"C\",\r\n";
    std::string report = load("ISS 25544\nNEW 100123\n", {{"keps.csv", reordered}});
    ASSERT_EQ(birds, 2) << report;
    EXPECT_EQ(report, loaded("ISS        ") + loaded("NEW        "));
    load("ISS 25544\n", {{"keps.dat", iss_set()}});
    // Kept in locals, since loading the CSV next overwrites element_sets[0]. The two-line set of
    // the same satellite supplies the values to compare with.
    const double motion = element_sets[0].xno, ecc = element_sets[0].eo, epoch_day = element_sets[0].kday;
    load("ISS 25544\nNEW 100123\n", {{"keps.csv", reordered}});
    EXPECT_EQ(element_sets[0].xno, motion);
    EXPECT_DOUBLE_EQ(element_sets[0].eo, ecc);   // 7395e-7 against .0007395: the last bit may differ
    EXPECT_EQ(element_sets[0].kday, epoch_day);
    EXPECT_EQ(element_sets[1].kyear, 26);
    EXPECT_EQ(element_sets[1].kday, 1.0);
    EXPECT_EQ(element_sets[1].eo, 0.1);
    // Turns revolutions per day squared into radians per minute squared; the second derivative
    // needs one more division by xmnpda. For -.0000001 the result is about -3.03e-13. The
    // comparisons are exact, so the order of the divisions matters: regrouped, they may round to
    // another last bit.
    const double temp = twopi / xmnpda / xmnpda;
    EXPECT_EQ(element_sets[1].xndt6o, temp / xmnpda * -.22483E-4);   // as it stands, rescaled by nothing
    EXPECT_EQ(element_sets[1].xndt2o, temp * -.0000001);
    EXPECT_EQ(element_sets[1].xincl, de2ra * 40.5);
}

TEST(Omm, CatalogueNumbersOfSixAndNineDigits)
{
    // The limit is on the value and not on the digits written: nine digits are taken, 1000000000
    // and 0 are not, and 18 characters with leading zeros are fine when they come to 999999999.
    // The pair 339999 and 340000 straddles the end of what the five-character Alpha-5 form of
    // two-line sets can express.
    const struct {
        const char *number;   // in the file
        // Set where the file's spelling differs from the list's, so that 0000025544 has to match
        // 25544 by value. For the number made of zeros the list has 1, a number that is valid in
        // itself.
        const char *listed;   // in the list: the same when nullptr
        bool taken;
    } cases[] = {{"100001", nullptr, true},    {"339999", nullptr, true},     {"340000", nullptr, true},
                 {"123456789", nullptr, true}, {"999999999", nullptr, true},  {"1000000000", nullptr, false},
                 {"0", nullptr, false},        {"0000025544", "25544", true}, {"000000000999999999", "999999999", true},
                 {"0000000000", "1", false}};
    for (const auto &c : cases) {
        std::string list = std::string("SAT ") + (c.listed ? c.listed : c.number) + "\n";
        std::string report = load(list, {{"keps.csv", header + iss_csv(c.number)}});
        EXPECT_EQ(birds, c.taken ? 1 : 0) << c.number << report;
        // JSON writes no number with leading zeros: those as a string.
        const std::string json_number = c.number[0] == '0' ? '"' + std::string(c.number) + '"' : c.number;
        // The record is spelled out because json_from() puts the values of a first record in
        // quotes, and here the catalogue number has to stand as a bare JSON number wherever it
        // can. The eccentricity is a string among numbers, so both kinds meet in one record.
        report = load(list, {{"keps.json", "[{\"NORAD_CAT_ID\":" + json_number +
                                               ",\"OBJECT_NAME\":\"X\",\"EPOCH\":\"2026-11-28T00:58:03.424224\","
                                               "\"MEAN_MOTION\":15.49639368,\"ECCENTRICITY\":\"0.0007395\","
                                               "\"INCLINATION\":51.6312,\"RA_OF_ASC_NODE\":209.2135,"
                                               "\"ARG_OF_PERICENTER\":72.8625,\"MEAN_ANOMALY\":287.3173,"
                                               "\"BSTAR\":9.0938E-5,\"MEAN_MOTION_DOT\":4.674E-5,"
                                               "\"MEAN_MOTION_DDOT\":0,\"EPHEMERIS_TYPE\":0}]"}});
        EXPECT_EQ(birds, c.taken ? 1 : 0) << c.number << report;
    }
}

TEST(Omm, FaultsOfRecordsOfListedSatellitesAreNamed)
{
    // Replaces the first place where the text occurs in the ISS record. The text must be there:
    // otherwise find() returns npos and replace() throws. A new case that changes iss_csv()'s
    // numbers has to change these texts too.
    auto with = [&](const std::string &from, const std::string &to) {
        std::string r = iss_csv();
        size_t at = r.find(from);
        return r.replace(at, from.size(), to);
    };
    const std::string epoch = "2026-11-28T00:58:03.424224";
    // Neighbouring cases differ in which check stops them. "nan" and "0x1p3" are refused as
    // numbers although strtod() would take them; 1e999 is a number in form but overflows, so it is
    // not finite; 1e308 is finite and falls to the range of the angle. A second of 60 is judged in
    // UTC: 23:59:60+01:00 is 22:59:60 there, and so refused.
    const struct {
        std::string record;
        const char *why;
    } cases[] = {
        {iss_csv("25544", epoch, "4"), "ephemeris type 4 (SGP4-XP) is not SGP4"},
        {iss_csv("25544", epoch, "2"), "ephemeris type 2 is not SGP4"},
        {iss_csv("25544", epoch, "1.5"), "EPHEMERIS_TYPE is not a number"},
        {with("15.49639368", "fast"), "MEAN_MOTION is not a number"},
        {with("15.49639368", ""), "MEAN_MOTION is not a number"},
        {with("15.49639368", "0x1p3"), "MEAN_MOTION is not a number"},
        {with("15.49639368", "nan"), "MEAN_MOTION is not a number"},
        {with(".0007395", "1.2.3"), "ECCENTRICITY is not a number"},
        {with("9.0938E-5", "9.0938E"), "BSTAR is not a number"},
        {with("15.49639368", "-15.4"), "its mean motion is not above 0"},
        {with("15.49639368", "1e999"), "a field is not a finite number"},
        {with("9.0938E-5", "1e999"), "a field is not a finite number"},
        // Angles: the inclination 0 to 180 degrees, the others within a
        // turn either way.
        {with("51.6312", "1e308"), "its inclination is not 0 to 180 degrees"},
        {with("51.6312", "500"), "its inclination is not 0 to 180 degrees"},
        {with("51.6312", "-51.6"), "its inclination is not 0 to 180 degrees"},
        {with("209.2135", "1e308"), "an angle is outside -360 to 360 degrees"},
        {with("72.8625", "1e308"), "an angle is outside -360 to 360 degrees"},
        {with("287.3173", "1e308"), "an angle is outside -360 to 360 degrees"},
        {with("287.3173", "-360.5"), "an angle is outside -360 to 360 degrees"},
        // Epochs: what is wrong with each said.
        {iss_csv("25544", "2026-11-28 00:58:03"), "EPOCH is not written YYYY-MM-DDTHH:MM:SS"},
        {iss_csv("25544", "2026-11-28T00:58:03."), "EPOCH is not written YYYY-MM-DDTHH:MM:SS"},
        {iss_csv("25544", "2026-02-29T00:00:00"), "EPOCH is not a date of 1957 to 2056"},
        {iss_csv("25544", "2026-11-28T24:00:00"), "EPOCH is not a date of 1957 to 2056"},
        {iss_csv("25544", "2057-01-01T00:00:00"), "EPOCH is not a date of 1957 to 2056"},
        {iss_csv("25544", "2056-12-31T23:30:00-01:00"), "EPOCH is not a date of 1957 to 2056"},   // 2057 in UTC
        {iss_csv("25544", "2026-11-28T00:58:03.4242241"), "EPOCH has over six decimals of the second"},
        {iss_csv("25544", "2026-11-28T00:58:03 UTC"), "EPOCH has a zone other than Z or +/-HH:MM"},
        {iss_csv("25544", "2026-11-28T00:58:03+0100"), "EPOCH has a zone other than Z or +/-HH:MM"},
        {iss_csv("25544", "2026-11-28T00:58:03+24:00"), "EPOCH has a zone other than Z or +/-HH:MM"},
        {iss_csv("25544", "2026-11-28T00:58:03ZZ"), "EPOCH has a zone other than Z or +/-HH:MM"},
        {iss_csv("25544", "2016-12-31T12:59:60"), "EPOCH has second 60 outside 23:59 UTC"},
        {iss_csv("25544", "2016-12-31T23:59:60+01:00"), "EPOCH has second 60 outside 23:59 UTC"},
        {iss_csv("25544", "2016-12-31T23:59:61"), "EPOCH is not a date of 1957 to 2056"},
    };
    for (const auto &c : cases) {
        // The faulty record is skipped; a good one after it is taken; by
        // every reader.
        const std::string csv = header + c.record + iss_csv();
        // The faulty record comes first, so json_from() quotes its values and texts like "nan" or
        // "1e999" reach the JSON reader unchanged. The good record is second and has its numbers
        // bare.
        for (const auto &f :
             files{{"amateur.csv", csv}, {"amateur.json", json_from(csv)}, {"amateur.xml", xml_from(csv)}}) {
            std::string report = load("ISS 25544\n", {f});
            EXPECT_EQ(report,
                      line(std::string("Element set for ISS         skipped: ") + c.why) + "\n" + loaded("ISS        "))
                << f.first << ": " << c.record;
            EXPECT_EQ(birds, 1);
        }
    }
    // A key missing from a JSON record.
    std::string report = load("ISS 25544\n", {{"a.json", "[{\"NORAD_CAT_ID\":\"25544\",\"OBJECT_NAME\":\"ISS\"}]"}});
    // Only one fault is named although nearly every key is missing. With no good record after it
    // the satellite is left without a set, so the second line follows, which the cases above do
    // not have.
    EXPECT_EQ(report, line("Element set for ISS         skipped: EPOCH is missing") +
                          line("No Keplerian Data for ISS         found in a.json"));
}

TEST(Omm, AnXmlValueCutByACommentOrATagIsNoValue)
{
    const std::string xml = xml_from(header + iss_csv() + iss_csv());
    // The parts on either side of a cut often make a valid number by themselves: a reader taking
    // the first piece of 15.4<!-- x -->9639368 would load 15.4 with no sign of trouble. So a value
    // has to be one unbroken text, and the fault names its element.
    const struct {
        const char *from, *to;   // in the first record
        const char *why;         // nullptr: read as it is
    } cases[] = {
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION>15.4<!-- x -->9639368<",
         "MEAN_MOTION is cut by a comment or a tag"},
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION>15.4<b/>9639368<", "MEAN_MOTION is cut by a comment or a tag"},
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION><b>15.49639368</b><", "MEAN_MOTION is cut by a comment or a tag"},
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION>15.4<?x y?>9639368<", "MEAN_MOTION is cut by a comment or a tag"},
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION>15.4<![CDATA[96]]>39368<",
         "MEAN_MOTION is cut by a comment or a tag"},
        {"<BSTAR>9.0938E-5<", "<BSTAR>9.0938E<!---->-5<", "BSTAR is cut by a comment or a tag"},
        {"<OBJECT_NAME>ISS (ZARYA)<", "<OBJECT_NAME>ISS <!-- x -->(ZARYA)<",
         "OBJECT_NAME is cut by a comment or a tag"},
        // A comment beside the one text, not in it.
        {"<MEAN_MOTION>15.49639368<", "<MEAN_MOTION><!-- rev/day --> 15.49639368 <", nullptr},
    };
    for (const auto &c : cases) {
        std::string text = xml;
        // Only the first of the two identical records is changed. The second stays good, so a set
        // is loaded in each case, and what tells the cases apart is the report.
        text.replace(text.find(c.from), strlen(c.from), c.to);
        std::string report = load("ISS 25544\n", {{"keps.xml", text}});
        std::string want = loaded("ISS        ");
        if (c.why)
            want = line(std::string("Element set for ISS         skipped: ") + c.why) + "\n" + want;
        EXPECT_EQ(report, want) << c.to;
        ASSERT_EQ(birds, 1);
        // Dividing by xmnpda twice and multiplying once looks roundabout, but the comparison is
        // exact, and the shorter twopi / xmnpda may round differently.
        EXPECT_EQ(element_sets[0].xno, twopi / xmnpda / xmnpda * xmnpda * 15.49639368) << c.to;
    }
}

TEST(Omm, EpochsInUtcOrWithAnOffsetAndLeapSeconds)
{
    // The expected days are built from whole microseconds and divided once at the end. Sums such
    // as 366 days in microseconds, about 3.2e13, are exact in a double, so the quotient is rounded
    // just once and can be compared with EXPECT_EQ.
    constexpr double us_per_day = 86400000000.0;
    const struct {
        const char *epoch;
        int16_t year;   // two digits
        // Day of the year in UTC with its fraction, January 1 at 0h being 1.0. An offset can move
        // the year: 2027-01-01T00:30+01:00 is 23:30 on December 31, so day 365 plus 23.5 hours of
        // year 26. In a leap second :60 and :60.5 give the same day, both held at 23:59:59.999999.
        double day;
    } cases[] = {
        {"2026-11-28T00:58:03.424224", 26, 332.04031741},
        {"2026-11-28T00:58:03.424224Z", 26, 332.04031741},
        {"2026-11-28T00:58:03.424224+00:00", 26, 332.04031741},
        {"2026-11-28T00:58:03.424224-00:00", 26, 332.04031741},
        {"2026-11-28T02:28:03.424224+01:30", 26, 332.04031741},
        {"2026-11-27T19:58:03.424224-05:00", 26, 332.04031741},
        {"2027-01-01T00:30:00+01:00", 26, (365 * us_per_day + 23.5 * 3600e6) / us_per_day},
        {"2025-12-31T23:30:00-01:00", 26, (us_per_day + 1800e6) / us_per_day},
        // A leap second: the last microsecond of its minute.
        {"2016-12-31T23:59:60.5", 16, (366 * us_per_day + 86399999999.0) / us_per_day},
        {"2016-12-31T23:59:60Z", 16, (366 * us_per_day + 86399999999.0) / us_per_day},
        {"2017-01-01T00:59:60.25+01:00", 16, (366 * us_per_day + 86399999999.0) / us_per_day},
        {"2015-06-30T23:59:60", 15, (181 * us_per_day + 86399999999.0) / us_per_day},
    };
    for (const auto &c : cases) {
        std::string report = load("ISS 25544\n", {{"keps.csv", header + iss_csv("25544", c.epoch)}});
        ASSERT_EQ(birds, 1) << c.epoch << report;
        EXPECT_EQ(element_sets[0].kyear, c.year) << c.epoch;
        EXPECT_EQ(element_sets[0].kday, c.day) << c.epoch;
    }
}

// The lines of a report that stay, but for those of satellites left out.
static std::vector<std::string> said(const std::string &report)
{
    std::vector<std::string> out;
    for (size_t at = report.find(" \n "); at != std::string::npos; at = report.find(" \n ", at + 1)) {
        // A line runs up to the next mark of either kind. When one is not found its npos is the
        // largest value there is, so min() picks the other; with neither, the line goes to the end
        // of the report.
        size_t end = std::min(report.find(" \n ", at + 1), report.find(" \r ", at + 1));
        std::string l = report.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
        // Tests for a prefix: rfind() from position 0 can match only at the start. These lines
        // would otherwise turn up in each case, as the list also names satellite 33333, which none
        // of the files holds.
        if (l.rfind("No Keplerian Data", 0) != 0)
            out.push_back(l);
    }
    return out;
}

// The example ISS record with one text replaced.
static std::string iss_csv_with(const std::string &number, const std::string &from, const std::string &to)
{
    // The text to replace must occur in the record, as replace() throws on npos. The search starts
    // at the name, so the first occurrence is the one changed.
    std::string r = iss_csv(number);
    return r.replace(r.find(from), from.size(), to);
}

// The text with each line end a lone CR.
static std::string cr_only(std::string text)
{
    for (char &c : text)
        if (c == '\n')
            c = '\r';
    return text;
}

// A CSV text with `n` columns of no use before the others.
static std::string wide(const std::string &csv, int n)
{
    // The header row gets n named columns and each later row n commas, that is n empty fields, so
    // the counts still agree. With n = 300 BSTAR becomes column 315; with 5000 the added names
    // alone make a header of 53890 characters.
    std::string out, extra, blank(n, ',');
    for (int k = 0; k < n; k++)
        extra += "EXTRA_" + std::to_string(k) + ",";
    for (const std::string &row : split(csv, '\n'))
        out += (out.empty() ? extra : blank) + row + "\n";
    return out;
}

// The first <omm> of an XML text, alone.
static std::string alone(const std::string &xml)
{
    // The 6 is the length of the closing tag, which is kept. Searching for "<omm" cannot hit
    // "</omm>", as the slash stands in between.
    size_t from = xml.find("<omm"), to = xml.find("</omm>") + 6;
    return "<?xml version=\"1.0\"?>\n" + xml.substr(from, to - from) + "\n";
}

TEST(Omm, FaultsOfTheFileAndOfSatellitesNotListed)
{
    const std::string good = header + iss_csv();
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> lines;   // reported, in order
        // A broken CSV row costs only that row, so the ISS before it still counts. JSON or XML
        // that does not parse loses the whole file, the good records ahead of the fault included,
        // and leaves 0.
        int birds;
    } cases[] = {
        {"amateur.csv", good + "\"A" + iss_csv("11111") + iss_csv("22222"),
         {"amateur.csv: line 3: a quote is not closed"}, 1},
        {"amateur.csv", good + iss_csv("11111").replace(iss_csv("11111").size() - 1, 1, ",extra\n") + "\"X\"Y,1\n",
         {"amateur.csv: line 3: 18 fields where the header has 17", "amateur.csv: line 4: text after a closing quote"},
         1},
        {"amateur.csv",
         good + std::string(5, '\n') + iss_csv("1").replace(0, 0, ",") + iss_csv("2").replace(0, 0, ",") +
             iss_csv("3").replace(0, 0, ",") + iss_csv("4").replace(0, 0, ","),
         {"amateur.csv: line 8: 18 fields where the header has 17",
          "amateur.csv: line 9: 18 fields where the header has 17",
          "amateur.csv: line 10: 18 fields where the header has 17", "1 more faults in amateur.csv"},
         1},
        {"amateur.csv",
         good + iss_csv_with("11111", "15.49639368", "x") + iss_csv_with("22222", ".0007395", "-") +
             iss_csv("x") + iss_csv("") + iss_csv("44444", "2026-11-28T00:58:03.424224", "4"),
         {"2 records of amateur.csv without a catalogue number"}, 1},
        {"amateur.csv", std::string(header).replace(std::string(header).find("BSTAR"), 5, "B_STAR") + iss_csv(),
         {"amateur.csv: the header has no column BSTAR"}, 0},
        {"keps.dat", "", {"keps.dat holds no element sets"}, 0},
        {"keps.dat", "some text\nand more\n", {"keps.dat holds no element sets"}, 0},
        {"empty.csv", header, {"empty.csv holds no element sets"}, 0},
        {"empty.json", "[]", {"empty.json holds no element sets"}, 0},
        {"a.json", "[{\"NORAD_CAT_ID\": 25544,}]",
         {"a.json: parse error at line 1, column 25: syntax error while parsing object key - unexpected '}'; "
          "expected string literal"},
         0},
        {"a.json", "[{\"NORAD_CAT_ID\": 1e999}]", {"a.json: number overflow parsing '1e999'"}, 0},
        // A fault after a good record, in a key no column uses: nothing is taken.
        {"a.json", json_from(good).replace(json_from(good).rfind(']'), 1, ",{\"COMMENT\": \"\\x\"}]"),
         {"a.json: parse error at line 3, column 16: syntax error while parsing value - invalid string: "
          "forbidden character after backslash; last read: '\"\\x'"},
         0},
        {"a.xml", "<ndm>\n<omm>\n</ndm>\n", {"a.xml: line 3: Start-end tags mismatch"}, 0},
        // Lines ending in a lone CR, as old Macs wrote them.
        {"mac.csv", cr_only(good), {}, 1},
        {"mac.json", cr_only(json_from(good)), {}, 1},
        {"mac.xml", cr_only(xml_from(good)), {}, 1},
        // A column used after the 256th, and the header and a record
        // longer than the buffers of a line.
        {"wide.csv", wide(good, 300), {}, 1},
        {"wide.csv", wide(good, 5000), {}, 1},
        // One message alone, without the <ndm> around it.
        {"one.xml", alone(xml_from(good)), {}, 1},
        // A message that does not parse after good ones: the file's line, nothing taken.
        {"a.xml", xml_from(good).replace(xml_from(good).rfind("</ndm>"), 6, "<omm><body></omm>\n</ndm>\n"),
         {"a.xml: line 8: Start-end tags mismatch"}, 0},
        // A bare ampersand in a name, which a strict parser refuses.
        {"amp.xml", xml_from(good).replace(xml_from(good).find("ISS (ZARYA)"), 3, "AT&T"), {}, 1},
        // Two-line sets under a first line that starts like another format.
        {"keps.dat", "[ISS]\n" + iss_set(), {}, 1},
        {"keps.dat", "<ISS>\n" + iss_set(), {}, 1},
        {"keps.dat", "# keps, EPOCH of this week\n" + iss_set(), {}, 1},
        {"keps.dat", "{ISS}\r\n" + iss_set(), {}, 1},
        // Nor those: both readings named.
        {"keps.dat", "[ISS]\nnothing\n",
         {"keps.dat holds no two-line sets, nor JSON (no array of objects at its start)"}, 0},
        {"keps.dat", "<ISS>\n", {"keps.dat holds no two-line sets, nor XML (no root element ndm or omm)"}, 0},
        {"keps.dat", "# keps, EPOCH of this week\n",
         {"keps.dat holds no two-line sets, nor CSV (no header line naming OMM columns)"}, 0},
    };
    // The list is the same for each case, so a satellite is loaded only if its file yields 25544.
    for (const auto &c : cases) {
        std::string report = load("ISS 25544\nMISSING 33333\n", {{c.name, c.text}});
        std::vector<std::string> want;
        for (const auto &l : c.lines)
            want.push_back(l.substr(0, report_width - 1));   // the report cuts a line to fit
        EXPECT_EQ(said(report), want) << c.name << ": " << c.text;
        EXPECT_EQ(birds, c.birds) << c.name;
    }
}

TEST(Omm, XmlAsPublished)
{
    // Blanks around the values, an element of another part in between, the
    // order of the elements not that of the standard: found by name.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<ndm><omm><body><segment><metadata>\n"
        "  <OBJECT_NAME>ISS (ZARYA)</OBJECT_NAME>\n  <OBJECT_ID>1998-067A</OBJECT_ID>\n</metadata>\n<data>\n"
        "<tleParameters><NORAD_CAT_ID> 25544 </NORAD_CAT_ID><EPHEMERIS_TYPE>0</EPHEMERIS_TYPE>"
        "<BSTAR>9.0938E-5</BSTAR><MEAN_MOTION_DOT>4.674E-5</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>"
        "</tleParameters>\n<meanElements>\n  <EPOCH>2026-11-28T00:58:03.424224</EPOCH>\n"
        "  <MEAN_MOTION>15.49639368</MEAN_MOTION><ECCENTRICITY>.0007395</ECCENTRICITY>"
        "<INCLINATION>51.6312</INCLINATION><RA_OF_ASC_NODE>209.2135</RA_OF_ASC_NODE>"
        "<ARG_OF_PERICENTER>72.8625</ARG_OF_PERICENTER><MEAN_ANOMALY>287.3173</MEAN_ANOMALY>\n"
        "</meanElements></data></segment></body></omm>\n"
        "<omm><body><segment><metadata><OBJECT_NAME>X</OBJECT_NAME></metadata><data><meanElements>"
        "<EPOCH>2026-11-28T00:58:03</EPOCH></meanElements><tleParameters><NORAD_CAT_ID>11111</NORAD_CAT_ID>"
        "</tleParameters></data></segment></body></omm></ndm>\n";
    std::string report = load("ISS 25544\nX 11111\n", {{"keps.xml", xml}});
    // The record of X has an epoch but no mean motion, so it is refused and then reported as
    // having no data. The ISS record beside it is not affected.
    EXPECT_EQ(report, loaded("ISS        ") + line("Element set for X           skipped: MEAN_MOTION is missing") +
                          line("No Keplerian Data for X           found in keps.xml"));
    ASSERT_EQ(birds, 1);
    EXPECT_EQ(element_sets[0].kday, 332.04031741);
}

TEST(Omm, SeveralFilesTheNewestSetOfAllWins)
{
    const std::string older = header + iss_csv("25544", "2026-11-20T00:00:00");
    const std::string newer = iss_set("25544", "26330.50000000");   // 2026 Nov 26 12h
    std::string slow = iss_csv("25544", "2026-11-26T12:00:00");
    slow.replace(slow.find("15.49639368"), 11, "15.00000000");
    // The case of equal epochs has to stay last, because the check of the mean motion after the
    // loop reads what the last load left in element_sets[0].
    const struct {
        files elements;
        double day;
    } cases[] = {
        {{{"old.csv", older}, {"new.tle", newer}}, 330.5},
        {{{"new.tle", newer}, {"old.csv", older}}, 330.5},
        // On equal epochs the first file wins: here the CSV record, of
        // another mean motion.
        {{{"same.csv", header + slow},
          {"new.tle", newer}},
         330.5},
    };
    for (const auto &c : cases) {
        std::string report = load("ISS 25544\nCSS 48274\n", c.elements);
        ASSERT_EQ(birds, 1) << report;
        EXPECT_EQ(element_sets[0].kday, c.day);
        // CSS is in none of the files, which brings out the line for a missing satellite. With
        // several files it speaks of "the element files", where a single one is given by name.
        EXPECT_NE(report.find("found in the element files"), std::string::npos) << report;
    }
    // 15.0 is the mean motion of the CSV record; the two-line set of the same epoch has another,
    // so this tells which of the two was taken.
    EXPECT_EQ(element_sets[0].xno, twopi / xmnpda / xmnpda * xmnpda * 15.0);
}

TEST(Omm, TheFormatIsToldByTheContent)
{
    // When the text is near no other format, omm_format() gives format_two_line for near, so the
    // table uses this name for that value.
    const element_format none = format_two_line;
    // A CSV header needs both a comma and a known column name: "EPOCH" alone is no CSV,
    // "name,with,commas" only comes near, and "X,Y,MEAN_MOTION" is enough. Likewise a bracket or a
    // tag at the start has to be followed by what JSON or an ndm or omm root would have. Near is
    // set only beside a two-line answer, for naming both readings when no sets are found.
    const struct {
        const char *text;
        element_format is, near;
    } cases[] = {
        {"", format_two_line, none},
        {"ISS (ZARYA)\n1 25544U", format_two_line, none},
        {"EPOCH\n1 25544U", format_two_line, none},
        {"name,with,commas\n1 25544U", format_two_line, format_csv},
        {"# keps, EPOCH of this week\n1 25544U", format_two_line, format_csv},
        {"OBJECT_NAME,OBJECT_ID\n", format_csv, none},
        {"\xEF\xBB\xBF" "EPOCH,NORAD_CAT_ID\r\n", format_csv, none},
        {"\"OBJECT_NAME\",\"EPOCH\"\r", format_csv, none},
        {"X,Y,MEAN_MOTION", format_csv, none},
        {"  \n[{}]", format_json, none},
        {"[ \r\n {\"EPOCH\":1}]", format_json, none},
        {"[]", format_json, none},
        {"{\"a\":1}", format_json, none},
        {"[ISS]\n1 25544U", format_two_line, format_json},
        {"[\n1 25544U", format_two_line, format_json},
        {"{ISS}\n1 25544U", format_two_line, format_json},
        {"<?xml version=\"1.0\"?><ndm/>", format_xml, none},
        {"<omm id=\"CCSDS_OMM_VERS\">", format_xml, none},
        {"<?xml version=\"1.0\"?>\n<!-- <ISS> -->\n<!DOCTYPE ndm [ <!ENTITY a \"b\"> ]>\n<?x y?>\n<ndm\n>", format_xml,
         none},
        {"<ISS>\n1 25544U", format_two_line, format_xml},
        {"<ndmx>", format_two_line, format_xml},
        {"<?xml version=\"1.0\"?>", format_two_line, format_xml},
        {"<!-- <ndm>", format_two_line, format_xml},
    };
    for (const auto &c : cases) {
        // Starts at a value other than none, so the cases that expect none fail if omm_format()
        // leaves near unwritten.
        element_format near = format_csv;
        EXPECT_EQ(omm_format(c.text, strlen(c.text), &near), c.is) << c.text;
        EXPECT_EQ(near, c.near) << c.text;
    }
}
