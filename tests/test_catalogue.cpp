// Loading of the catalogue from a list and an element file in a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/catalogue.h"
#include "helpers.h"
#include "model/constants.h"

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
static std::string set(const std::string &number, const std::string &day = "332.04031741")
{
    return iss_set(number, "26" + day);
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
    EXPECT_EQ(xnodeos[0], de2ra * 209.2135);
    EXPECT_EQ(omegaos[0], de2ra * 72.8625);
    EXPECT_EQ(xmos[0], de2ra * 287.3173);
    EXPECT_EQ(xincls[0], de2ra * 51.6312);
    EXPECT_EQ(xnos[0], temp * xmnpda * 15.49639368);
    EXPECT_EQ(xndt2os[0], temp * 0.00004674);
    EXPECT_EQ(xndt6os[0], 0.0);
    EXPECT_EQ(eos[0], 7395 * 1e-7);
    EXPECT_EQ(kyears[0], 26);
    EXPECT_EQ(kdays[0], 332.04031741);
    // The orbital state is left holding the last set, converted.
    EXPECT_EQ(xno, xnos[0]);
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

TEST(Catalogue, NameStartingWithADigitAfterAnEntryWithoutFrequency)
{
    // "2B" reads as the frequency 2 of A; "B" is the next name.
    load("A 1 2B 3", set("00001") + set("00003"));
    ASSERT_EQ(birds, 2);
    EXPECT_DOUBLE_EQ(freq[0], 2.0);
    EXPECT_STREQ(bird[1].name, "B          ");
}

TEST(Catalogue, NamesArePaddedOrCutToEleven)
{
    load("ABCDE 1\nABCDEFGHIJKLMNO 2 437.1\nLAST", set("00001") + set("00002"));
    ASSERT_EQ(birds, 2);
    EXPECT_STREQ(bird[0].name, "ABCDE      ");
    EXPECT_STREQ(bird[1].name, "ABCDEFGHIJK");   // the rest of the word is not a field
    EXPECT_DOUBLE_EQ(freq[1], 437.1);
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
    EXPECT_EQ(report, " \n No catalogue number for ISS         in SAT-ID.DAT" + loaded("CSS        "));
}

TEST(Catalogue, AtMost250Entries)
{
    for (int n : {250, 251}) {
        std::string list, keps;
        char number[12];
        for (int k = 1; k <= n; k++) {
            snprintf(number, sizeof number, "%05d", k);
            list += "S" + std::to_string(k) + " " + std::to_string(k) + "\n";
            keps += set(number);
        }
        std::string report = load(list, keps);
        EXPECT_EQ(birds, 250) << n;
        EXPECT_STREQ(bird[249].name, "S250       ");
        EXPECT_EQ(report.find("S251"), std::string::npos);
    }
}

TEST(Catalogue, NumbersAreMatchedByTheirFiveCharacterForm)
{
    const struct {
        int32_t listed;
        const char *written;   // columns 3 to 7 of the set's first line
        bool found;
    } cases[] = {
        {7530, "07530", true},    {7530, " 7530", false},   {25544, "25544", true},
        {100001, "A0001", true},  {339999, "Z9999", true},  {188000, "J8000", true},
        {233000, "P3000", true},  {255440, "25544", false}, {255440, "R5440", true},
        {188000, "I8000", false}, {233000, "O3000", false}, {100001, "a0001", false},
        {0, "00000", false},      {-5, "-0005", false},     {400000, "00000", false},
    };
    for (const auto &c : cases) {
        std::string report = load("SAT " + std::to_string(c.listed) + "\n", set(c.written));
        EXPECT_EQ(birds, c.found ? 1 : 0) << c.listed << " in " << c.written;
        EXPECT_EQ(report, c.found ? loaded("SAT        ") : missing("SAT        "));
    }
}

TEST(Catalogue, ZeroNumberedSetNeverOverwritesALoadedSatellite)
{
    load("ISS 25544\n", set("25544", "100.00000000") + set("00000", "200.00000000"));
    ASSERT_EQ(birds, 1);
    EXPECT_DOUBLE_EQ(kdays[0], 100.0);
}

TEST(Catalogue, FirstSetOfANumberWinsAndDuplicatesShareInListOrder)
{
    load("ISS 25544\n", set("25544", "100.00000000") + set("25544", "200.00000000"));
    ASSERT_EQ(birds, 1);
    EXPECT_DOUBLE_EQ(kdays[0], 100.0);

    std::string report = load("A 25544\nB 25544\n", set("25544", "100.00000000"));
    EXPECT_EQ(names(), std::vector<std::string>{"A          "});
    EXPECT_EQ(report, loaded("A          ") + missing("B          "));

    load("A 25544\nX 1\nB 25544\n", set("25544", "100.00000000") + set("25544", "200.00000000"));
    ASSERT_EQ(birds, 2);
    EXPECT_DOUBLE_EQ(kdays[0], 100.0);
    EXPECT_DOUBLE_EQ(kdays[1], 200.0);
}

TEST(Catalogue, OtherLinesAndLineEndsDoNotMatter)
{
    load("ISS 25544", set("25544"));
    const double plain = xnos[0];
    const std::string variants[] = {
        "ISS (ZARYA)\n" + set("25544"),                                  // name lines
        "heading\n\n" + iss_line1() + "\r\n" + iss_line2() + "\r\n",     // CR LF
        iss_line1() + "\n" + iss_line2(),                                 // no final newline
    };
    for (const auto &keps : variants) {
        load("ISS 25544", keps);
        ASSERT_EQ(birds, 1);
        EXPECT_EQ(xnos[0], plain);
        EXPECT_EQ(eos[0], 7395 * 1e-7);
    }
}

TEST(Catalogue, EmptyFilesAndAFirstLineWithoutSecond)
{
    std::string report = load("A 25544\nB 20580\n", "");
    EXPECT_EQ(birds, 0);
    EXPECT_EQ(report, missing("A          ") + missing("B          "));

    report = load("A 25544\nB 20580\n", set("25544") + iss_line1("20580"));
    EXPECT_EQ(names(), std::vector<std::string>{"A          "});
    EXPECT_EQ(report, loaded("A          ") + missing("B          "));

    EXPECT_EQ(load("", set("25544")), "");
    EXPECT_EQ(birds, 0);
}

TEST(Catalogue, LongLinesAreReadInPieces)
{
    // A 78-character piece ends the first line; the next piece starts with
    // "1 25544" and counts as a first line of its own.
    std::string keps = std::string(78, 'x') + iss_line1() + "\n" + iss_line2() + "\n";
    load("ISS 25544", keps);
    ASSERT_EQ(birds, 1);
    EXPECT_EQ(kyears[0], 26);
}
