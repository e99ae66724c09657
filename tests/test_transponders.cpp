// The transponder files: hand-made lines (bad ones named by number, the
// good ones kept) and SatNOGS's transmitter list (dead, inactive,
// duplicate, edge-less, inverting and bad records), the hand-made entries
// winning over a list's for the same satellite.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/inputs/report.h"
#include "console/inputs/transponders.h"
#include "helpers.h"

namespace {

// What reading `text` as the file NAME says in the report, and the entries kept.
std::string read_text(const std::string &text, int *kept, const char *name = "transponders.dat")
{
    char *said = nullptr;
    size_t size = 0;
    // The stream grows its own buffer, and said and size are only sure to be up to date after a
    // flush or a close. That is why the string is built after fclose(out).
    FILE *out = open_memstream(&said, &size);
    report_start(out);
    FILE *in = text_stream(text);
    *kept = read_transponders(in, name);
    fclose(in);
    // The report is stopped while its stream is still open, so it is not left holding a closed
    // one.
    report_stop();
    fclose(out);
    std::string r(said, size);
    // r has its own copy by now, and open_memstream leaves the buffer to its caller to free.
    free(said);
    return r;
}

// The nine words in order: satellite, label, downlink low and high edge, uplink low and high edge
// (all in MHz), inv or norm, mode, and tone in Hz, with "-" for no tone.
const char good[] = "RS-44 SSB 435.610 435.670 145.935 145.995 inv USB -";

}   // namespace

TEST(Transponders, EachBadLineIsNamedAndTheGoodOnesLoad)
{
    const struct {
        const char *line;
        const char *said;   // "" for a good line
    } cases[] = {
        {"", ""},
        {"   # a comment only", ""},
        {"SO-50 FM 436.795 436.795 145.850 145.850 norm FM 67.0  # with a comment", ""},
        {"27607 FM 436.795 436.795 0 0 norm - -", ""},
        {"RS-44 SSB 435.610 435.670 145.935 145.995 inv USB", "9 words are wanted"},
        {"RS-44 SSB 435.610 435.670 145.935 145.995 inv USB - extra", "9 words are wanted"},
        {"RS-44 SSB-TRANSPONDER-LONG 435.610 435.670 145.935 145.995 inv USB -", "the label is too long"},
        {"RS-44 S\xc3\x9f" "B 435.610 435.670 145.935 145.995 inv USB -", "the label is not plain ASCII"},
        {"RS-44 SSB 435,610 435.670 145.935 145.995 inv USB -", "a frequency is not a number of MHz"},
        {"RS-44 SSB 4.3561e2 435.670 145.935 145.995 inv USB -", "a frequency is not a number of MHz"},
        {"RS-44 SSB -435.610 435.670 145.935 145.995 inv USB -", "a frequency is not a number of MHz"},
        {"RS-44 SSB 435.670 435.610 145.935 145.995 inv USB -", "a high edge is below its low edge"},
        {"RS-44 SSB 435.610 435.670 0 145.995 inv USB -", "an edge is 0 and the other not"},
        {"RS-44 SSB 0 0 145.935 145.995 inv USB -", "there is no downlink"},
        {"RS-44 SSB 4356100 4356700 145.935 145.995 inv USB -", "a frequency is too high"},
        {"RS-44 SSB 435.610 435.670 145.935 145.995 inverted USB -", "inv or norm is wanted"},
        {"RS-44 SSB 435.610 435.670 145.935 145.995 inv BPSK -", "the mode is none that hamlib knows"},
        {"SO-50 FM 436.795 436.795 145.850 145.850 norm FM 67,0", "the tone is not one of Hz"},
        {"SO-50 FM 436.795 436.795 145.850 145.850 norm FM 0", "the tone is not one of Hz"},
        {"SO-50 FM 436.795 436.795 145.850 145.850 norm FM 400", "the tone is not one of Hz"},
    };
    for (const auto &c : cases) {
        // Entries outlive a call of read_transponders, so each case starts from none; otherwise
        // those of the case before could hide a line that failed to load.
        transponders_reset();
        int kept;
        // The line between two good ones: it is line 2, and both others load.
        std::string said = read_text(std::string(good) + "\n" + c.line + "\n" + good + "\n", &kept);
        // Only silence is checked for a good line. The number kept differs between them: a blank
        // line adds nothing to the one good entry, while the SO-50 line adds a satellite of its
        // own.
        if (!c.said[0]) {
            EXPECT_EQ(said, "") << c.line;
            continue;
        }
        // The whole report is compared, not just a part, so a second complaint about either good
        // neighbour would fail here too.
        EXPECT_EQ(said, std::string(" \n Line 2 of transponders.dat skipped: ") + c.said) << c.line;
        EXPECT_EQ(kept, 1) << c.line;   // the good line twice is one transponder
    }
    transponders_reset();
    int kept;
    // The first line is over 350 characters. Its tail must be swallowed with it: read as a line of
    // its own, it would bring a second message and push the good line to number 3.
    EXPECT_EQ(read_text(std::string(good) + " " + std::string(300, 'x') + "\n" + good + "\n", &kept),
              " \n Line 1 of transponders.dat skipped: it is too long");
    EXPECT_EQ(kept, 1);
}

TEST(Transponders, AHandMadeEntryAsTheRadioTakesIt)
{
    int kept;
    read_text(std::string(good) + "\nSO-50 FM 436.795 436.795 145.850 145.850 norm FM 67.0\n"
                                  "AO-7 A 29.400 29.500 145.850 145.950 norm CW -\n",
              &kept);
    ASSERT_EQ(kept, 3);
    transponder t[transponders_per_satellite];
    // The name is asked for padded with blanks to 11 characters, while the file has it bare, so
    // the match must not depend on the padding. The result is the number of entries written to t.
    ASSERT_EQ(transponders_of("RS-44      ", 44909, t, transponders_per_satellite), 1);
    EXPECT_STREQ(t[0].label, "SSB");
    // Edges are given in MHz and kept in Hz: 435.610 must come out as 435610000 exactly, with no
    // Hz lost in the conversion.
    EXPECT_EQ(t[0].down_low, 435610000);
    EXPECT_EQ(t[0].down_high, 435670000);
    EXPECT_EQ(t[0].up_low, 145935000);
    EXPECT_EQ(t[0].up_high, 145995000);
    EXPECT_TRUE(t[0].inverting);
    EXPECT_STREQ(t[0].down_mode, "USB");
    EXPECT_STREQ(t[0].up_mode, "LSB");   // an inverting transponder turns the sideband over
    // The "-" in the file becomes 0, which can stand for no tone because a written tone of 0 is
    // refused.
    EXPECT_EQ(t[0].tone, 0);
    // t is filled anew by each lookup. ASSERT ends the test on a wrong count, so the checks below
    // never read what an earlier satellite left there.
    ASSERT_EQ(transponders_of("SO-50      ", 27607, t, transponders_per_satellite), 1);
    EXPECT_STREQ(t[0].up_mode, "FM");
    EXPECT_EQ(t[0].tone, 67.0);
    ASSERT_EQ(transponders_of("AO-7       ", 7530, t, transponders_per_satellite), 1);
    EXPECT_FALSE(t[0].inverting);
    EXPECT_STREQ(t[0].up_mode, "CW");
    // A satellite without an entry gives 0, which is no error.
    EXPECT_EQ(transponders_of("FO-29      ", 24278, t, transponders_per_satellite), 0);
}

TEST(Transponders, SatnogsListAsPublished)
{
    // The path starts from the macro, a string literal joined to the rest, so the test does not
    // depend on the directory it is run from.
    FILE *f = fopen(BIRDWATCH_SOURCE "/tests/transponders/satnogs.json", "r");
    ASSERT_NE(f, nullptr);
    char *said = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&said, &size);
    report_start(out);
    int kept = read_transponders(f, "satnogs.json");
    report_stop();
    fclose(out);
    fclose(f);
    std::string r(said, size);
    free(said);
    // Records are counted from 1, and the skipped ones keep their numbers. The dead, inactive and
    // duplicate records are left out without a word; only malformed ones are reported.
    EXPECT_EQ(r, " \n Record 7 of satnogs.json skipped: no downlink"
                 " \n Record 8 of satnogs.json skipped: not an object"
                 " \n Record 9 of satnogs.json skipped: a high edge is below its low edge");
    EXPECT_EQ(kept, 4);   // the duplicate merged, the dead and the inactive left out

    transponder t[transponders_per_satellite];
    // The four kept are one for RS-44, two for SO-50 and one for FO-29, as the three lookups here
    // show.
    ASSERT_EQ(transponders_of("RS-44      ", 44909, t, transponders_per_satellite), 1);
    EXPECT_STREQ(t[0].label, "Mode-U/V-linear");
    EXPECT_TRUE(t[0].inverting);
    EXPECT_STREQ(t[0].down_mode, "USB");
    EXPECT_STREQ(t[0].up_mode, "LSB");   // no uplink_mode on an inverting transponder
    ASSERT_EQ(transponders_of("SO-50      ", 27607, t, transponders_per_satellite), 2);
    EXPECT_EQ(t[0].down_low, 436795000);   // no high edges: one frequency
    EXPECT_EQ(t[0].down_high, 436795000);
    EXPECT_EQ(t[0].up_high, 145850000);
    EXPECT_STREQ(t[0].down_mode, "FM");    // FMN as FM
    EXPECT_EQ(t[1].up_low, 0);             // no uplink
    EXPECT_STREQ(t[1].down_mode, "");      // BPSK: no mode hamlib knows
    ASSERT_EQ(transponders_of("FO-29      ", 24278, t, transponders_per_satellite), 1);
    EXPECT_STREQ(t[0].up_mode, "USB");     // uplink_mode given

    // A hand-made file for the same satellite wins over the list.
    int hand;
    // Read on top of the list with no reset between, so both sources hold FO-29 when it is looked
    // up.
    read_text("FO-29 SSB 435.800 435.900 145.900 146.000 inv USB -\n", &hand);
    // One entry and not two: the hand-made one replaces the list's for this satellite instead of
    // joining it. The uplink mode tells them apart, USB from the list and LSB turned over from the
    // hand-made USB.
    ASSERT_EQ(transponders_of("FO-29      ", 24278, t, transponders_per_satellite), 1);
    EXPECT_STREQ(t[0].label, "SSB");
    EXPECT_STREQ(t[0].up_mode, "LSB");
}

// Text that does not parse is refused as a whole with one message, while an array that parses is
// judged record by record. A record without alive is reported, not taken for a dead one.
TEST(Transponders, JsonThatIsNoListIsSaidSo)
{
    const struct {
        const char *text, *said;
    } cases[] = {
        {"[{\"alive\": true,", " \n satnogs.json is no JSON array: "},
        {"[1, {\"norad_cat_id\": 1}]", " \n Record 1 of satnogs.json skipped: not an object"
                                       " \n Record 2 of satnogs.json skipped: alive is not true or false"},
    };
    for (const auto &c : cases) {
        transponders_reset();
        int kept;
        std::string said = read_text(c.text, &kept, "satnogs.json");
        // Only the beginning is compared, since the first message goes on after its colon with
        // details that are not pinned down here.
        EXPECT_EQ(said.compare(0, strlen(c.said), c.said), 0) << said;
        // The count is 0 even when the text could not be parsed, so a caller gets no special value
        // for that failure.
        EXPECT_EQ(kept, 0);
    }
}
