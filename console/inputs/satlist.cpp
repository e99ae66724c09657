#include "console/inputs/satlist.h"

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/inputs/report.h"

std::vector<bird_record> list_bird;
std::vector<double> list_freq;
std::vector<double> list_uplink;
int list_entries;
int list_given;
// The list's index by catalogue number: entries sorted by number, then by
// list position.
static std::vector<int32_t> by_number;
static std::vector<int32_t> listed_number;

constexpr int word_size = 64;   // longer words are cut; no field needs more

// A word read but not used as a field: the next entry's name.
static char held_word[word_size];

// The next word into `word`: the one held back, else the next word of the
// file, cut to size - 1 characters.  0 at the end of the list.
static int next_word(FILE *sat_id, char *word, int size)
{
    if (held_word[0]) {
        snprintf(word, size, "%s", held_word);
        held_word[0] = '\0';
        return 1;
    }
    int c, n = 0;
    while ((c = getc(sat_id)) != EOF && isspace(c))
        ;
    for (; c != EOF && !isspace(c); c = getc(sat_id))
        if (n < size - 1)
            word[n++] = (char)c;
    word[n] = '\0';
    return n > 0;
}

static void hold(const char *word)
{
    snprintf(held_word, sizeof held_word, "%s", word);
}

// A catalogue number is a whole word of decimal digits, with an optional
// sign; one too large for a long reads as the largest, which no set carries.
static int whole_integer(const char *word, long *number)
{
    char *end;
    *number = strtol(word, &end, 10);
    return end != word && *end == '\0';
}

constexpr double max_mhz = 1000000;   // a frequency is below this, MHz

enum word_kind { a_name, a_frequency, a_wrong_frequency };

// What the word after a catalogue number (or after a frequency) is.  A
// frequency is a plain decimal number of MHz: digits with at most one point.
// A number written another way (a sign, a comma, a second point, an
// exponent, a hexadecimal form, a unit after it) is a frequency written
// wrongly; a word with other letters ("3CAT-2", "INFO") is the next name.
static word_kind kind_of(const char *word, double *mhz)
{
    const char *c = word;
    int digits = 0, points = 0;
    for (; isdigit((unsigned char)*c) || *c == '.'; c++)
        *c == '.' ? points++ : digits++;
    if (*c == '\0' && digits > 0 && points <= 1) {
        *mhz = strtod(word, nullptr);
        return *mhz < max_mhz ? a_frequency : a_wrong_frequency;
    }
    c = word + (*word == '+' || *word == '-');
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
        for (c += 2; isxdigit((unsigned char)*c) || strchr(".pP+-", *c); c++)
            if (!*c)
                break;
        return *c == '\0' ? a_wrong_frequency : a_name;
    }
    digits = 0;
    for (; isdigit((unsigned char)*c) || *c == '.' || *c == ','; c++)
        digits += isdigit((unsigned char)*c) != 0;
    if (!digits)
        return a_name;
    if ((*c == 'e' || *c == 'E') && (isdigit((unsigned char)c[1]) || (strchr("+-", c[1]) && c[1] &&
                                                                      isdigit((unsigned char)c[2])))) {
        for (c += 2; isdigit((unsigned char)*c); c++)
            ;
    }
    static const char *const units[] = {"", "hz", "khz", "mhz", "ghz"};
    for (const char *u : units)
        if (strcasecmp(c, u) == 0)
            return a_wrong_frequency;
    return a_name;
}

// The name of entry b without the blanks that pad it.
static const char *bare_name(const bird_record *b, char *out)
{
    int n = name_length;
    while (n > 0 && b->name[n - 1] == ' ')
        n--;
    memcpy(out, b->name, n);
    out[n] = '\0';
    return out;
}

// Reads the next word as a frequency of entry `b` into *f: 1 when it was
// one (written rightly or not), 0 when it is the next name (held back) or
// the list ends.
static int read_frequency(FILE *sat_id, const bird_record *b, double *f)
{
    char word[word_size];
    *f = 0;
    if (!next_word(sat_id, word, sizeof word))
        return 0;
    switch (kind_of(word, f)) {
    case a_frequency:
        return 1;
    case a_wrong_frequency: {
        char name[name_length + 1];
        *f = 0;
        report_line("Frequency %s of %s in SAT-ID.DAT is not a number of MHz", word, bare_name(b, name));
        return 1;
    }
    case a_name:
        break;
    }
    *f = 0;
    hold(word);
    return 0;
}

// Reads one entry of the list into `b`, its downlink `f` and its uplink
// `up` (MHz, 0 for none).  Returns 0 at the end of the list, 1 for an
// entry, 2 for a name without a catalogue number.
static int read_entry(FILE *sat_id, bird_record *b, double *f, double *up)
{
    char word[word_size];
    long number;

    if (!next_word(sat_id, word, sizeof word))
        return 0;
    // Shown as the terminal shows it, a character of several bytes as one
    // '?', so that the name is cut and padded by characters, not bytes.
    char shown[word_size];
    snprintf(b->name, sizeof b->name, "%-*.*s", name_length, name_length, printable(word, shown, sizeof shown));

    if (!next_word(sat_id, word, sizeof word))
        return 0;   // a last name without a number is no entry
    if (!whole_integer(word, &number)) {
        hold(word);   // the next entry's name
        return 2;
    }
    b->id = number >= 1 && number <= max_number ? (int32_t)number : no_number;

    *up = 0;
    if (read_frequency(sat_id, b, f))
        read_frequency(sat_id, b, up);
    return 1;
}

void read_list(FILE *sat_id)
{
    bird_record b = {}, spare;
    double f = 0, up = 0, spare_freq, spare_up;
    int got, past = 0;

    list_bird.clear();
    list_freq.clear();
    list_uplink.clear();
    list_entries = 0;
    list_given = 0;
    held_word[0] = '\0';
    while (list_entries < max_birds && (got = read_entry(sat_id, &b, &f, &up)) != 0) {
        list_given++;
        if (got == 2) {
            report_line("No catalogue number for %s in SAT-ID.DAT", b.name);
            continue;
        }
        list_bird.push_back(b);
        list_freq.push_back(f);
        list_uplink.push_back(up);
        list_entries++;
    }
    // What lies past the last entry that fits is counted, not taken.
    if (list_entries == max_birds) {
        report_hush(1);
        while (read_entry(sat_id, &spare, &spare_freq, &spare_up) != 0)
            past++;
        report_hush(-1);
    }
    if (past > 0)
        report_line("%d %s of SAT-ID.DAT past the %dth not taken", past, past == 1 ? "entry" : "entries", max_birds);
    // The list stays for the whole run: no room kept past its entries.
    list_bird.shrink_to_fit();
    list_freq.shrink_to_fit();
    list_uplink.shrink_to_fit();
    // Stable, so list order is kept among entries of the same number.
    by_number.resize((size_t)list_entries);
    for (int k = 0; k < list_entries; k++)
        by_number[k] = k;
    std::stable_sort(by_number.begin(), by_number.end(),
                     [](int32_t one, int32_t other) { return list_bird[one].id < list_bird[other].id; });
    listed_number.resize((size_t)list_entries);
    for (int k = 0; k < list_entries; k++)
        listed_number[k] = list_bird[by_number[k]].id;
}

int list_entry_of(int32_t number)
{
    const int entries = (int)listed_number.size();
    int lo = 0, hi = entries;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (listed_number[mid] < number)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < entries && listed_number[lo] == number ? by_number[lo] : -1;
}

int listed_entries(void)
{
    return list_given;
}

void satlist_reset(void)
{
    list_bird = {};
    list_freq = {};
    list_uplink = {};
    by_number = {};
    listed_number = {};
    list_entries = 0;
    list_given = 0;
    memset(held_word, 0, sizeof held_word);
}
