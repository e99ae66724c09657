// Loading of the catalogue from a list and an element file in a folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/inputs/ages.h"
#include "console/inputs/catalogue.h"
#include "model/tle.h"
#include "console/inputs/report.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/thetag.h"

// Writes the two files into a fresh folder, loads them from there and
// returns what the loader reported.
static std::string load(const std::string &list, const std::string &keps)
{
    temp_dir dir;
    dir.write("sat-id.dat", list);
    dir.write("keps.dat", keps);
    FILE *sat_id = fopen(dir.file("sat-id.dat").c_str(), "r");
    FILE *keps_data = fopen(dir.file("keps.dat").c_str(), "r");
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    load_catalogue(sat_id, keps_data, report);
    report_stop();
    fclose(report);
    fclose(sat_id);
    fclose(keps_data);
    std::string out(text, size);
    free(text);
    return out;
}

static std::vector<std::string> names(void)
{
    std::vector<std::string> v;
    for (int k = 0; k < birds; k++)
        v.push_back(bird[k].name);
    return v;
}

static std::string loaded(const std::string &name)
{
    return " \r Loading data for satellite " + name + "        ";
}

static std::string missing(const std::string &name)
{
    return " \n No Keplerian Data for " + name + " found in KEPS.DAT";
}

// A set of the example ISS elements under another number and epoch day.
static std::string set(const std::string &number, const std::string &epoch_day = "332.04031741")
{
    return iss_set(number, "26" + epoch_day);
}

TEST(Catalogue, KeepsListedSatellitesWithSetsInListOrder)
{
    std::string report = load("ONE 11111\nTWO 22222\nTHREE 33333\n", set("33333") + set("11111"));
    EXPECT_EQ(birds, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"ONE        ", "THREE      "}));
    // Loading messages in file order, then the dropped ones in list order.
    EXPECT_EQ(report, loaded("THREE      ") + loaded("ONE        ") + missing("TWO        "));
    for (int k = 0; k < birds; k++)
        EXPECT_EQ(bird[k].id, 0);
}

TEST(Catalogue, ConvertsToModelUnitsOnce)
{
    load("ISS 25544", iss_set());
    ASSERT_EQ(birds, 1);
    const double temp = twopi / xmnpda / xmnpda;
    EXPECT_EQ(element_sets[0].xnodeo, de2ra * 209.2135);
    EXPECT_EQ(element_sets[0].omegao, de2ra * 72.8625);
    EXPECT_EQ(element_sets[0].xmo, de2ra * 287.3173);
    EXPECT_EQ(element_sets[0].xincl, de2ra * 51.6312);
    EXPECT_EQ(element_sets[0].xno, temp * xmnpda * 15.49639368);
    EXPECT_EQ(element_sets[0].xndt2o, temp * 0.00004674);
    EXPECT_EQ(element_sets[0].xndt6o, 0.0);
    EXPECT_EQ(element_sets[0].eo, 7395 * 1e-7);
    EXPECT_EQ(element_sets[0].kyear, 26);
    EXPECT_EQ(element_sets[0].kday, 332.04031741);
    // The orbital state is left holding the last set, converted.
    EXPECT_EQ(xno, element_sets[0].xno);
}

TEST(Catalogue, FrequencyIsOptional)
{
    load("A 1 145.8\nB 2\nC 3 10\n2D 4\n", set("00001") + set("00002") + set("00003") + set("00004"));
    ASSERT_EQ(birds, 4);
    EXPECT_EQ(names(), (std::vector<std::string>{"A          ", "B          ", "C          ", "2D         "}));
    const double want[] = {145.8, 0, 10, 0};
    for (int k = 0; k < 4; k++)
        EXPECT_DOUBLE_EQ(freq[k], want[k]) << k;
}

TEST(Catalogue, NamesAfterAnEntryWithoutFrequencyKeepEveryCharacter)
{
    // Words that begin like a number ("NAN", "INF", a sign) but are names.
    load("A 1\nNOAA-18 2\nINFO 3\n-X 4\nNAN-1 5\n+ 6 .5\n",
         set("00001") + set("00002") + set("00003") + set("00004") + set("00005") + set("00006"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A          ", "NOAA-18    ", "INFO       ", "-X         ",
                                                 "NAN-1      ", "+          "}));
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(freq[k], 0.0) << k;
    EXPECT_EQ(freq[5], 0.5);
}

TEST(Catalogue, NumbersAndFrequenciesAreWholeWords)
{
    // A name that begins with digits is a name, not the last entry's
    // frequency; a word that only begins like a number is no catalogue number.
    std::string report = load("ISS 25544 3CAT-2 41732\n1KUNS-PF 43466 437.3\nFUNCUBE-X 4x444\n",
                              set("25544") + set("41732") + set("43466") + set("00004"));
    EXPECT_EQ(names(), (std::vector<std::string>{"ISS        ", "3CAT-2     ", "1KUNS-PF   "}));
    EXPECT_EQ(freq[0], 0.0);
    EXPECT_EQ(freq[2], 437.3);
    EXPECT_EQ(report.find("No catalogue number for FUNCUBE-X   in SAT-ID.DAT"), 0u + 3) << report;
    // "4x444" was read as the next name, and the list ended after it.
    EXPECT_EQ(listed_entries(), 4);
}

TEST(Catalogue, NamesArePaddedOrCutToEleven)
{
    load("ABCDE 1\nABCDEFGHIJKLMNO 2 437.1\nLAST", set("00001") + set("00002"));
    ASSERT_EQ(birds, 2);
    EXPECT_STREQ(bird[0].name, "ABCDE      ");
    EXPECT_STREQ(bird[1].name, "ABCDEFGHIJK");   // the rest of the word is not a field
    EXPECT_DOUBLE_EQ(freq[1], 437.1);
}

TEST(Catalogue, NamesOfSeveralByteCharactersAreCutAndPaddedByCharacters)
{
    const struct {
        const char *word;
        const char *name;   // as the screen shows it
    } cases[] = {
        {"\xd0\xa1\xd0\x9f\xd0\xa3\xd0\xa2\xd0\x9d\xd0\x98\xd0\x9a-1", "???????" "-1  "},   // two bytes each
        {"\xd0\xa1\xd0\x9f\xd0\xa3\xd0\xa2\xd0\x9d\xd0\x98\xd0\x9a\xd0\x98\xd0\x9a\xd0\x98S", "??????????S"},
        {"\xe5\xa4\xa9\xe5\xae\xab-2", "??" "-2       "},                                       // three bytes each
        {"\xf0\x9f\x9b\xb0\xef\xb8\x8fSAT\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "??SAT??????"},
    };
    for (const auto &c : cases) {
        load(std::string(c.word) + " 1\n", set("00001"));
        ASSERT_EQ(birds, 1) << c.name;
        EXPECT_STREQ(bird[0].name, c.name);
    }
}

TEST(Catalogue, LastNameWithoutNumberIsNoEntry)
{
    std::string report = load("A 1\nLONELY\n", set("00001"));
    EXPECT_EQ(birds, 1);
    EXPECT_EQ(report, loaded("A          "));
}

TEST(Catalogue, WordThatIsNotANumberDropsTheEntry)
{
    std::string report = load("ISS CSS 48274\n", set("48274"));
    ASSERT_EQ(birds, 1);
    EXPECT_STREQ(bird[0].name, "CSS        ");
    // The loading line after it starts a line of its own, so the message
    // stays readable on the terminal.
    EXPECT_EQ(report, " \n No catalogue number for ISS         in SAT-ID.DAT\n" + loaded("CSS        "));
}

TEST(Catalogue, AtMostTheLimitsEntries)
{
    // Sets for the first entry and the last that fits (100000, "A0000" in
    // the Alpha-5 form); the others are counted as missing.
    static_assert(max_birds == 100000, "the last entry's set below");
    const std::string keps = set("00001") + set("A0000");
    const struct {
        int n;
        const char *past;   // the line that says so; empty for none
    } cases[] = {
        {max_birds, ""},
        {max_birds + 1, " \n 1 entry of SAT-ID.DAT past the 100000th not taken"},
        {max_birds + 3, " \n 3 entries of SAT-ID.DAT past the 100000th not taken"},
    };
    for (const auto &c : cases) {
        std::string list;
        for (int k = 1; k <= c.n; k++)
            list += "S" + std::to_string(k) + " " + std::to_string(k) + "\n";
        std::string report = load(list, keps);
        EXPECT_EQ(list_entries, max_birds) << c.n;
        ASSERT_EQ(birds, 2) << c.n;
        EXPECT_STREQ(bird[1].name, "S100000    ");
        EXPECT_EQ(report.find("S100001"), std::string::npos);
        EXPECT_EQ(report.find(c.past), 0u);   // before any loading line
        EXPECT_EQ(report.find("past the") == std::string::npos, *c.past == '\0');
    }
}

TEST(Catalogue, NumbersAreMatchedByTheirFiveCharacterForm)
{
    enum { found, other, unread };   // the set: the listed one's, another's, no set at all
    const struct {
        int32_t listed;
        const char *written;   // columns 3 to 7 of the set's first line
        int is;
    } cases[] = {
        {7530, "07530", found},    {7530, " 7530", unread},   {25544, "25544", found},
        {100001, "A0001", found},  {339999, "Z9999", found},  {188000, "J8000", found},
        {233000, "P3000", found},  {255440, "25544", other},  {255440, "R5440", found},
        {188000, "I8000", unread}, {233000, "O3000", unread}, {100001, "a0001", unread},
        {0, "00000", other},       {-5, "-0005", unread},     {400000, "00000", other},
    };
    for (const auto &c : cases) {
        std::string report = load("SAT " + std::to_string(c.listed) + "\n", set(c.written));
        EXPECT_EQ(birds, c.is == found ? 1 : 0) << c.listed << " in " << c.written;
        EXPECT_EQ(report, c.is == found    ? loaded("SAT        ")
                          : c.is == other ? missing("SAT        ")
                                          : " \n keps.dat holds no element sets" + missing("SAT        "));
    }
}

TEST(Catalogue, ZeroNumberedSetNeverOverwritesALoadedSatellite)
{
    load("ISS 25544\n", set("25544", "100.00000000") + set("00000", "200.00000000"));
    ASSERT_EQ(birds, 1);
    EXPECT_DOUBLE_EQ(element_sets[0].kday, 100.0);
}

TEST(Catalogue, TheNewestSetWinsAndEveryEntryOfANumberTakesIt)
{
    judge_epochs_at(1830297600);   // 2028 Jan 1: every epoch below is past
    // Epoch days of the sets of one satellite in file order, and the one kept:
    // the latest, wherever it stands; on a tie the first (checksums tell them
    // apart: only the first set's is right).
    const struct {
        std::vector<const char *> days;
        double kept;
    } cases[] = {
        {{"100.00000000", "200.00000000"}, 200},
        {{"200.00000000", "100.00000000"}, 200},
        {{"100.00000000", "300.50000000", "200.00000000"}, 300.5},
        {{"150.00000000"}, 150},
    };
    for (const auto &c : cases) {
        std::string keps;
        for (const char *d : c.days)
            keps += set("25544", d);
        load("ISS 25544\n", keps);
        ASSERT_EQ(birds, 1);
        EXPECT_EQ(element_sets[0].kday, c.kept) << keps;
    }
    // A year is older than a day of the next one.
    load("ISS 25544\n", iss_set("25544", "27001.00000000") + iss_set("25544", "26365.90000000"));
    EXPECT_EQ(element_sets[0].kyear, 27);

    std::string tie = iss_line1("25544", "26200.00000000") + "\n" + iss_line2() + "\n" +
                      iss_line1("25544", "26200.00000000").substr(0, 68) + "0\n" + iss_line2() + "\n";
    std::string report = load("ISS 25544\n", tie);
    EXPECT_EQ(report, loaded("ISS        "));   // the second, with its wrong checksum, was not taken

    // Every entry of a number listed more than once takes the newest set;
    // the repeat is noted once, at its second entry.
    report = load("A 25544\nX 1\nB 25544\nC 25544\n",
                  set("25544", "100.00000000") + set("25544", "200.00000000"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A          ", "B          ", "C          "}));
    for (int k = 0; k < birds; k++)
        EXPECT_EQ(element_sets[k].kday, 200.0) << k;
    EXPECT_EQ(report, loaded("A          ") + loaded("A          ") + missing("X          ") +
                          " \n Catalogue number 25544 is listed more than once in SAT-ID.DAT");
}

TEST(Catalogue, OtherLinesAndLineEndsDoNotMatter)
{
    load("ISS 25544", set("25544"));
    const double plain = element_sets[0].xno;
    const std::string variants[] = {
        "ISS (ZARYA)\n" + set("25544"),                                // name lines
        "heading\n\n" + iss_line1() + "\r\n" + iss_line2() + "\r\n",   // CR LF
        iss_line1() + "\n" + iss_line2(),                              // no final newline
        "ISS (ZARYA)\r" + iss_line1() + "\r" + iss_line2() + "\r",     // a lone CR
    };
    for (const auto &keps : variants) {
        load("ISS 25544", keps);
        ASSERT_EQ(birds, 1);
        EXPECT_EQ(element_sets[0].xno, plain);
        EXPECT_EQ(element_sets[0].eo, 7395 * 1e-7);
    }
}

TEST(Catalogue, EmptyFilesAndAFirstLineWithoutSecond)
{
    std::string report = load("A 25544\nB 20580\n", "");
    EXPECT_EQ(birds, 0);
    EXPECT_EQ(report, " \n keps.dat holds no element sets" + missing("A          ") + missing("B          "));

    report = load("A 25544\nB 20580\n", set("25544") + iss_line1("20580"));
    EXPECT_EQ(names(), std::vector<std::string>{"A          "});
    EXPECT_EQ(report, loaded("A          ") + missing("B          "));

    EXPECT_EQ(load("", set("25544")), "");
    EXPECT_EQ(birds, 0);
}

// A set dated more than a day ahead of the clock (a slip of its source)
// never outranks one that is not; among those ahead, or those not, the
// newest wins.  The report names the one passed over.
TEST(Catalogue, ASetFarAheadOfTheClockDoesNotOutrankOneOfNow)
{
    const time_t nov28 = 1795824000;     // 2026 Nov 28 0h UTC, day 332.0
    const time_t next_may = 1810512000;  // 2027 May 17 0h UTC
    const std::string passed = " \n Element set for ISS         skipped: 73 days in the future, older set used";
    const struct {
        time_t at;
        std::vector<std::string> epochs;   // in file order
        std::string kept;
        std::string says;                  // in the report
    } cases[] = {
        {nov28, {"26330.00000000", "27040.00000000"}, "26330.00000000", passed},
        {nov28, {"27040.00000000", "26330.00000000"}, "26330.00000000", passed},
        {nov28, {"26332.90000000", "26330.00000000"}, "26332.90000000", ""},   // less than a day ahead
        {nov28, {"27040.00000000", "27100.00000000"}, "27100.00000000", ""},   // both ahead: the newer
        {nov28, {"27040.00000000"}, "27040.00000000", ""},                     // the only one
        {nov28, {"56001.00000000", "26330.00000000"}, "26330.00000000",
         " \n Element set for ISS         skipped: 10626 days in the future, older set used"},
        // The pass list of days to come judges at its start.
        {next_may, {"26330.00000000", "27130.00000000"}, "27130.00000000", ""},
    };
    for (const auto &c : cases) {
        judge_epochs_at(c.at);
        std::string keps;
        for (const auto &e : c.epochs)
            keps += iss_set("25544", e);
        std::string report = load("ISS 25544\n", keps);
        ASSERT_EQ(birds, 1);
        const double kept_day = atof(c.kept.substr(2).c_str());
        EXPECT_EQ(element_sets[0].kday, kept_day) << keps;
        if (c.says.empty())
            EXPECT_EQ(report.find("skipped"), std::string::npos) << report;
        else
            EXPECT_NE(report.find(c.says), std::string::npos) << report;
    }
}

TEST(Catalogue, LinesOfAnyLengthAreReadWhole)
{
    const std::string padded = std::string(80 - 69, ' ');
    const std::string variants[] = {
        iss_line1() + padded + "\n" + iss_line2() + padded + "\n",                        // 80 columns
        iss_line1() + std::string(300, ' ') + "tail\n" + iss_line2() + "\n",              // very long
        "NAME " + std::string(200, 'x') + "\n" + iss_line1() + "\n" + iss_line2() + "\n",  // long name line
    };
    for (const auto &keps : variants) {
        load("ISS 25544", keps);
        ASSERT_EQ(birds, 1);
        EXPECT_EQ(element_sets[0].kday, 332.04031741);
        EXPECT_EQ(element_sets[0].xno, twopi / xmnpda / xmnpda * xmnpda * 15.49639368);
    }
    // The text of a set inside a longer line is not a set.
    load("ISS 25544", std::string(78, 'x') + iss_line1() + "\n" + iss_line2() + "\n");
    EXPECT_EQ(birds, 0);
}

TEST(Catalogue, TwoLinesAreASetOnlyWhenTheyPairUp)
{
    // A first line whose second line is missing, then a name line, then the
    // next satellite's set; and a first line followed by another first line.
    const std::string cases[] = {
        iss_line1("25544") + "\nCSS\n" + set("48274") + set("25544", "333.00000000"),
        iss_line1("25544") + "\n" + set("48274") + set("25544", "333.00000000"),
        iss_line1("25544") + "\n" + iss_line2("99999") + "\n" + set("48274") + set("25544", "333.00000000"),
    };
    for (const auto &keps : cases) {
        std::string report = load("ISS 25544\nCSS 48274\n", keps);
        ASSERT_EQ(birds, 2) << report;
        EXPECT_EQ(names(), (std::vector<std::string>{"ISS        ", "CSS        "}));
        EXPECT_EQ(element_sets[0].kday, 333.0);   // the later set that pairs up
        EXPECT_EQ(report, loaded("CSS        ") + loaded("ISS        "));
    }
}

TEST(Catalogue, ChecksumsAreReportedButTheSetLoads)
{
    std::string line1 = iss_line1(), line2 = iss_line2();
    const struct {
        std::string keps;
        const char *which;   // nullptr: no report
    } cases[] = {
        {line1 + "\n" + line2 + "\n", nullptr},
        {line1.substr(0, 68) + "0\n" + line2 + "\n", "line 1"},
        {line1 + "\n" + line2.substr(0, 68) + "0\n", "line 2"},
        {line1.substr(0, 68) + "0\n" + line2.substr(0, 68) + "0\n", "lines 1 and 2"},
        {line1.substr(0, 68) + " \n" + line2.substr(0, 68) + "\n", nullptr},   // no digit: not checked
    };
    for (const auto &c : cases) {
        std::string report = load("ISS 25544", c.keps);
        EXPECT_EQ(birds, 1);
        std::string want = loaded("ISS        ");
        if (c.which)
            want += std::string(" \n Element set for ISS         loaded; checksum wrong in ") + c.which;
        EXPECT_EQ(report, want);
    }
    // The digits count as themselves and a minus sign as one.
    EXPECT_FALSE(line_checksum_fails(with_checksum("1 -----").c_str()));
    EXPECT_EQ(with_checksum("1 -----").back(), '6');
}

TEST(Catalogue, SetsOutsideTheModelOrCutShortAreSkipped)
{
    const std::string line1 = iss_line1(), line2 = iss_line2();
    auto line2_with = [&](size_t offset, const std::string &text) {
        std::string l = line2;
        return with_checksum(l.replace(offset, text.size(), text));
    };
    // Columns 19 to 32: the epoch year and day.
    auto line1_with = [&](const std::string &epoch) { return iss_line1("25544", epoch); };
    const char day_outside[] = "its epoch day is outside 1 to 366.99999999";
    const struct {
        std::string first, second;
        const char *why;
    } cases[] = {
        {line1, line2_with(52, " 0.00000000"), "its mean motion is not above 0"},
        {line1, line2_with(52, "-15.4963936"), "its mean motion is not above 0"},
        {line1, line2_with(52, "        nan"), "a field is not a finite number"},
        {line1, line2_with(52, "      1e999"), "a field is not a finite number"},
        {line1, line2_with(8, "     inf"), "a field is not a finite number"},
        {line1, line2_with(26, "-000001"), "its eccentricity is below 0"},
        // Angles: the columns hold what no set has, as a record's text does.
        {line1, line2_with(8, "1e308   "), "its inclination is not 0 to 180 degrees"},
        {line1, line2_with(8, "-51.6312"), "its inclination is not 0 to 180 degrees"},
        {line1, line2_with(8, "500.0000"), "its inclination is not 0 to 180 degrees"},
        {line1, line2_with(17, "   1e308"), "an angle is outside -360 to 360 degrees"},
        {line1, line2_with(34, "360.0001"), "an angle is outside -360 to 360 degrees"},
        {line1, line2_with(43, "-999.999"), "an angle is outside -360 to 360 degrees"},
        {line1, line2_with(8, "180.0000"), nullptr},
        {line1, line2_with(8, "  0.0000"), nullptr},
        {line1, line2_with(43, "-360.000"), nullptr},
        {line1, line2_with(17, "360.0000"), nullptr},
        {line1, line2_with(26, "9999999"), nullptr},
        {line1_with("26999999999999"), line2, day_outside},   // day 1e12: SGP4's integrator for good
        {line1_with("2610000000.000"), line2, day_outside},   // day 1e7
        {line1_with("26367.00000000"), line2, day_outside},
        {line1_with("26000.99999999"), line2, day_outside},
        {line1_with("26000.00000000"), line2, day_outside},
        {line1_with("26-01.00000000"), line2, day_outside},
        {line1_with("26001.00000000"), line2, nullptr},   // the first and the last day are in
        {line1_with("24366.99999999"), line2, nullptr},
        // A download that stopped inside line 2: its mean motion (columns
        // 53 to 63) cut, or missing.
        {line1, line2.substr(0, 56), "line 2 cut short"},   // after "15.4"
        {line1, line2.substr(0, 62), "line 2 cut short"},
        {line1, line2.substr(0, 40), "line 2 cut short"},
    };
    for (const auto &c : cases) {
        // The set outside the model is skipped; a later good one is taken.
        std::string report = load("ISS 25544", c.first + "\n" + c.second + "\n" + set("25544", "333.00000000"));
        ASSERT_EQ(birds, 1) << c.first << "\n" << c.second;
        if (!c.why) {
            // Taken: alone in the file (with a later set, the newer one wins).
            report = load("ISS 25544", c.first + "\n" + c.second + "\n");
            EXPECT_EQ(element_sets[0].kday, atof(c.first.substr(20, 12).c_str())) << c.first;
            EXPECT_EQ(report, loaded("ISS        "));
            continue;
        }
        EXPECT_EQ(element_sets[0].kday, 333.0);
        EXPECT_EQ(report, " \n Element set for ISS         skipped: " + std::string(c.why) + "\n" +
                              loaded("ISS        "));
        report = load("ISS 25544", c.first + "\n" + c.second + "\n");
        EXPECT_EQ(birds, 0);
    }
}

TEST(Catalogue, ControlBytesInNamesAreShownAsQuestionMarks)
{
    std::string report = load("\033[31mRED 1\n\033]2;PWNED\007 25544\nZZ\033[5;1HXX 3\n", set("25544"));
    for (unsigned char c : report)
        EXPECT_TRUE(c == '\n' || c == '\r' || (c >= ' ' && c <= '~')) << (int)c;
    EXPECT_NE(report.find("Loading data for satellite ?]2;PWNED?"), std::string::npos) << report;
    EXPECT_NE(report.find("No Keplerian Data for ?[31mRED    found"), std::string::npos) << report;
    EXPECT_NE(report.find("No Keplerian Data for ZZ?[5;1HXX  found"), std::string::npos) << report;
}

TEST(Catalogue, OldAndFutureSetsAreReported)
{
    const double epoch = 28098.5;   // day count of the epoch 26 339.5, 2026 Dec 5 12h
    const std::string epoch_day = "339.50000000";
    auto report_at = [&](int n, double now) {
        std::string list, keps;
        char number[12];
        for (int k = 1; k <= n; k++) {
            snprintf(number, sizeof number, "%05d", k);
            list += "S" + std::to_string(k) + " " + std::to_string(k) + "\n";
            keps += set(number, k == 2 ? "329.50000000" : epoch_day);   // S2 ten days older
        }
        load(list, keps);
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        report_start(out);
        report_ages(now);
        report_stop();
        fclose(out);
        std::string r(text, size);
        free(text);
        return r;
    };
    ASSERT_EQ(epoch_days(26, 339.5), epoch);
    const struct {
        int sets;
        double now;
        std::string want;
    } cases[] = {
        {1, epoch + 14, ""},                                                       // 14 days: fresh
        {1, epoch - 1, ""},                                                        // a day ahead: fine
        {1, epoch + 60.9, " \n Element set for S1          is 60 days old"},       // cut, not rounded
        {1, epoch - 3.5, " \n Element set for S1          is 3 days in the future"},
        {3, epoch + 20, " \n Element set for S1          is 20 days old \n Element set for S2          is 30 days old"
                        " \n Element set for S3          is 20 days old"},
        {4, epoch + 20, " \n 4 element sets are older than 14 days; the oldest is S2          at 30 days"},
        {4, epoch + 20 - 10, ""},   // only S2 is old: 20 days
        // Day counts far past an integer's range: the whole days as they are.
        {1, 1e19, " \n Element set for S1          is 9999999999999971328 days old"},
        {1, -1e19, " \n Element set for S1          is 10000000000000028672 days in the future"},
    };
    for (const auto &c : cases) {
        std::string got = report_at(c.sets, c.now);
        if (c.sets == 4 && c.want.empty())
            EXPECT_EQ(got, " \n Element set for S2          is 20 days old");
        else
            EXPECT_EQ(got, c.want) << c.sets << " sets at " << c.now;
    }
}

TEST(Catalogue, TheReportNamesTheModelAndCountsDeepSpaceSets)
{
    const struct {
        int16_t model;
        std::string keps;
        const char *want;
    } cases[] = {
        {model_sgp, set("00001"), " \n Orbit model: SGP (Spacetrack Report No. 3)"},
        {model_sgp, set("00001") + geo_set(2, 1797939000, 0),
         " \n Orbit model: SGP (Spacetrack Report No. 3)"
         " \n 1 deep-space set (period 225 min or more): --model sgp4 tracks them better"},
        {model_sgp4, set("00001") + geo_set(2, 1797939000, 0), " \n Orbit model: SGP4 with its deep-space part"},
    };
    for (const auto &c : cases) {
        orbit_model = c.model;
        load("A 1\nB 2\n", c.keps);
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        report_start(out);
        report_model();
        report_stop();
        fclose(out);
        EXPECT_EQ(std::string(text, size), c.want);
        free(text);
    }
    orbit_model = model_sgp;
}

TEST(Catalogue, FrequenciesArePlainDecimalNumbersOfMHz)
{
    // The words after a catalogue number: a downlink, then an uplink; a
    // number written another way is a frequency written wrongly, a word with
    // other letters the next name.
    const struct {
        const char *words;
        double down, up;
        const char *wrong;   // the word reported, nullptr for none
        const char *next;    // the next entry's name, nullptr when the entry takes all the words
    } cases[] = {
        {"145.800", 145.8, 0, nullptr, nullptr},
        {"10489.675", 10489.675, 0, nullptr, nullptr},
        {"999999.9", 999999.9, 0, nullptr, nullptr},
        {".5", 0.5, 0, nullptr, nullptr},
        {"145.", 145, 0, nullptr, nullptr},
        {"0", 0, 0, nullptr, nullptr},
        {"145.800 435.250", 145.8, 435.25, nullptr, nullptr},
        {"0 435.250", 0, 435.25, nullptr, nullptr},
        {"-145.8", 0, 0, "-145.8", nullptr},
        {"145,800", 0, 0, "145,800", nullptr},
        {"1.2.3", 0, 0, "1.2.3", nullptr},
        {"1e-300", 0, 0, "1e-300", nullptr},
        {"0x1p3", 0, 0, "0x1p3", nullptr},
        {"145.8MHz", 0, 0, "145.8MHz", nullptr},
        {"+145.8", 0, 0, "+145.8", nullptr},
        {"1000000", 0, 0, "1000000", nullptr},
        {"145.8 435,25", 145.8, 0, "435,25", nullptr},
        {"3CAT-2", 0, 0, nullptr, "3CAT-2"},
        {"INFO", 0, 0, nullptr, "INFO"},
        {"1KUNS-PF", 0, 0, nullptr, "1KUNS-PF"},
        {"145.8 3CAT-2", 145.8, 0, nullptr, "3CAT-2"},
    };
    for (const auto &c : cases) {
        std::string list = std::string("ISS 1 ") + c.words + (c.next ? " 2\n" : "\nLAST 2\n");
        std::string report = load(list, set("00001") + set("00002"));
        ASSERT_EQ(birds, 2) << c.words;
        EXPECT_EQ(freq[0], c.down) << c.words;
        EXPECT_EQ(uplink[0], c.up) << c.words;
        const std::string next = c.next ? c.next : "LAST";
        std::string want = c.wrong ? " \n Frequency " + std::string(c.wrong) + " of ISS in SAT-ID.DAT is not a number of MHz\n" : "";
        EXPECT_EQ(report, want + loaded("ISS        ") + loaded(next + std::string(11 - next.size(), ' '))) << c.words;
    }
}
