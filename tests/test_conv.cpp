// Decoding of two-line element sets, field by field.
#include <gtest/gtest.h>

#include <string>

#include "helpers.h"
#include "model/constants.h"
#include "model/conv.h"

static void decode(const std::string &text)
{
    FILE *f = text_stream(text);
    convert(f);
    fclose(f);
}

// Replaces the characters of `line` from `offset` on with `with`.
static std::string put(std::string line, size_t offset, const std::string &with)
{
    return line.replace(offset, with.size(), with);
}

TEST(Convert, DecodesEveryFieldInTheFormatsUnits)
{
    decode(iss_set());
    EXPECT_EQ(kyear, 26);
    EXPECT_DOUBLE_EQ(kday, 332.04031741);
    EXPECT_DOUBLE_EQ(xndt2o, 0.00004674);
    EXPECT_DOUBLE_EQ(xndt6o, 0.0);
    EXPECT_DOUBLE_EQ(xincl, 51.6312);
    EXPECT_DOUBLE_EQ(xnodeo, 209.2135);
    EXPECT_DOUBLE_EQ(eo, 7395 * 1e-7);
    EXPECT_DOUBLE_EQ(omegao, 72.8625);
    EXPECT_DOUBLE_EQ(xmo, 287.3173);
    EXPECT_DOUBLE_EQ(xno, 15.49639368);
}

TEST(Convert, EccentricityHasAnAssumedLeadingPoint)
{
    const struct {
        const char *digits;
        double eo;
    } cases[] = {{"7000000", 0.7}, {"9999999", 9999999 * 1e-7}, {"0000000", 0.0}, {"0086731", 86731 * 1e-7}};
    for (const auto &c : cases) {
        decode(iss_line1() + "\n" + put(iss_line2(), 26, c.digits) + "\n");
        EXPECT_EQ(eo, c.eo) << c.digits;   // exactly the product with 1e-7
    }
    EXPECT_LT(9999999 * 1e-7, 1.0);
}

TEST(Convert, SecondDerivativeIsASignedFractionTimesAPowerOfTen)
{
    const struct {
        const char *field;   // offsets 44 to 51
        double xndt6o;
    } cases[] = {
        {" 00000-0", 0.0},       {" 12345-5", 0.12345e-5}, {"-12345-5", -0.12345e-5},
        {" 12345+0", 0.12345},   {" 12345-0", 0.12345},    {"        ", 0.0},
        {"+50000-1", 0.05},      {" 13844-3", 0.13844e-3},
    };
    for (const auto &c : cases) {
        decode(put(iss_line1(), 44, c.field) + "\n" + iss_line2() + "\n");
        EXPECT_DOUBLE_EQ(xndt6o, c.xndt6o) << '"' << c.field << '"';
    }
}

TEST(Convert, FirstDerivativeAndYearAsWritten)
{
    decode(put(put(iss_line1(), 33, "-.00000040"), 18, "05") + "\n" + iss_line2() + "\n");
    EXPECT_DOUBLE_EQ(xndt2o, -4.0e-7);
    EXPECT_EQ(kyear, 5);
    decode(put(iss_line1(), 18, "95") + "\n" + iss_line2() + "\n");
    EXPECT_EQ(kyear, 95);
}

TEST(Convert, IgnoredColumnsChangeNothing)
{
    decode(iss_set());
    const double before[] = {kday, xndt2o, xndt6o, xincl, xnodeo, eo, omegao, xmo, xno};
    // Catalogue numbers, class, designator, drag term, set number, checksums,
    // revolution number and anything past column 63 of line 2.
    std::string one = put(put(put(iss_line1(), 2, "99999X 00001ZZZ"), 53, "-99999-9 9 9999"), 68, "0");
    std::string two = put(put(iss_line2(), 2, "00001"), 63, "99999") + "0 trailing junk";
    decode(one + "\n" + two + "\n");
    const double after[] = {kday, xndt2o, xndt6o, xincl, xnodeo, eo, omegao, xmo, xno};
    for (size_t i = 0; i < sizeof before / sizeof before[0]; i++)
        EXPECT_EQ(before[i], after[i]) << "field " << i;
}

TEST(Convert, ShortAndMissingLinesGiveZeroFields)
{
    decode("1 25544U 98067A   26332.04\n2 25544  51.6312\n");
    EXPECT_DOUBLE_EQ(kday, 332.04);   // the field ends with the line
    EXPECT_DOUBLE_EQ(xndt2o, 0.0);
    EXPECT_DOUBLE_EQ(xincl, 51.6312);
    EXPECT_DOUBLE_EQ(xno, 0.0);
    decode(iss_line1());   // no second line at all
    EXPECT_DOUBLE_EQ(kday, 332.04031741);
    EXPECT_DOUBLE_EQ(xincl, 0.0);
    EXPECT_DOUBLE_EQ(xno, 0.0);
}

TEST(Convert, OverlongLineIsReadWhole)
{
    // What lies past the buffer is the rest of the same line, not the next.
    std::string first = iss_line1() + std::string(253 - 69, ' ');
    std::string rest = "        12.5000\n";
    decode(first + rest + iss_line2() + "\n");
    EXPECT_DOUBLE_EQ(kday, 332.04031741);
    EXPECT_DOUBLE_EQ(xincl, 51.6312);
}
