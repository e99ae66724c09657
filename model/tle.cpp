/*
 * Picks element lines apart by fixed character position and keeps nothing between calls.
 */
#include "model/tle.h"

#include <cctype>
#include <cstring>

int32_t line_number(const char *line)
{
    // Values of the Alpha-5 letters; I and O are skipped as too like 1 and 0.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    int32_t number = 0;

    // An empty column 3 must be refused here: strchr also finds the terminating NUL, which would
    // then count as a letter worth 34.
    if (line[0] != '1' || line[1] != ' ' || line[2] == '\0')
        return -1;
    const char *first = strchr(letters, line[2]);
    if (first)
        number = (int32_t)(first - letters) + 10;
    else if (line[2] >= '0' && line[2] <= '9')
        number = line[2] - '0';
    else
        return -1;
    // A1234 goes from 10 through 101 to 101234; a line cut short fails at its NUL.
    for (int c = 3; c < 7; c++) {
        if (line[c] < '0' || line[c] > '9')
            return -1;
        number = number * 10 + (line[c] - '0');
    }
    return number;
}

int line_checksum_fails(const char *line)
{
    constexpr int check_column = 68;   // column 69, from 0
    // Without a digit in that column there is nothing to compare, so the line passes.
    if (strlen(line) <= (size_t)check_column || !isdigit((unsigned char)line[check_column]))
        return 0;
    int sum = 0;
    for (int c = 0; c < check_column; c++)
        sum += isdigit((unsigned char)line[c]) ? line[c] - '0' : line[c] == '-';
    return sum % 10 != line[check_column] - '0';
}

int lines_pair(const char *first, const char *second)
{
    return second[0] == '2' && second[1] == ' ' && strlen(second) >= 7 && strncmp(first + 2, second + 2, 5) == 0;
}
