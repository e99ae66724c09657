// Loading of the satellite catalogue from "sat-id.dat" and "keps.dat".
#include "catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../model/constants.h"
#include "../model/conv.h"
#include "../model/thetag.h"
#include "../observer/passes.h"
#include "report.h"

bird_record bird[max_birds];
double freq[max_birds];
int16_t kyears[max_birds];
double kdays[max_birds];
double xmos[max_birds];
double xnodeos[max_birds];
double omegaos[max_birds];
double eos[max_birds];
double xincls[max_birds];
double xnos[max_birds];
double xndt2os[max_birds];
double xndt6os[max_birds];
double bstars[max_birds];
int16_t birds;

constexpr int keps_line = 81;   // an element line's columns that matter, and more

// Index of the list by catalogue number, for the owner search: entries sorted
// by number and then by list position, with the number each was listed with
// (their id turns 0 once loaded).
static int16_t by_number[max_birds];
static int32_t listed_number[max_birds];
// The number each entry was listed with, in list order.
static int32_t number_of[max_birds];
static int16_t listed;   // entries the list gave, kept or not

constexpr int word_size = 64;   // longer words are cut; no field needs more

// A word read but not used as a field: the next entry's name.
static char held[word_size];

// The next word into `word`: the one held back, else the next word of the
// file, cut to size - 1 characters.  0 at the end of the list.
static int next_word(FILE *sat_id, char *word, int size)
{
    if (held[0]) {
        snprintf(word, size, "%s", held);
        held[0] = '\0';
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
    snprintf(held, sizeof held, "%s", word);
}

// A catalogue number is a whole word of decimal digits, with an optional
// sign; one too large for a long reads as the largest, which no set carries.
static int whole_integer(const char *word, long *number)
{
    char *end;
    *number = strtol(word, &end, 10);
    return end != word && *end == '\0';
}

// A frequency is a whole word that is a plain decimal number: a name such
// as "INFO", "NAN-1" or "3CAT-2" is not a frequency.
static int whole_decimal(const char *word, double *f)
{
    char *end;
    if (!strchr("0123456789+-.", word[0]))
        return 0;
    *f = strtod(word, &end);
    return end != word && *end == '\0' && std::isfinite(*f);
}

// Reads one entry of the list into `b` and `f`.  Returns 0 at the end of the
// list, 1 for an entry, 2 for a name without a catalogue number.
static int read_entry(FILE *sat_id, bird_record *b, double *f)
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

    *f = 0;
    if (next_word(sat_id, word, sizeof word) && !whole_decimal(word, f)) {
        *f = 0;
        hold(word);
    }
    return 1;
}

static void read_list(FILE *sat_id)
{
    bird_record spare;
    double spare_freq;
    int got, past = 0;

    birds = 0;
    listed = 0;
    held[0] = '\0';
    while (birds < max_birds && (got = read_entry(sat_id, &bird[birds], &freq[birds])) != 0) {
        listed++;
        if (got == 2) {
            report_line("No catalogue number for %s in SAT-ID.DAT", bird[birds].name);
            continue;
        }
        number_of[birds] = bird[birds].id;
        birds++;
    }
    // What lies past the last entry that fits is counted, not taken.
    if (birds == max_birds)
        while (read_entry(sat_id, &spare, &spare_freq) != 0)
            past++;
    if (past > 0)
        report_line("%d %s of SAT-ID.DAT past the %dth not taken", past, past == 1 ? "entry" : "entries",
                    max_birds);
}

static void index_list(void)
{
    // Insertion sort: at most 250 entries, and stable, so list order is kept
    // among entries of the same number.
    for (int k = 0; k < birds; k++) {
        int j = k;
        while (j > 0 && listed_number[j - 1] > bird[k].id) {
            by_number[j] = by_number[j - 1];
            listed_number[j] = listed_number[j - 1];
            j--;
        }
        by_number[j] = (int16_t)k;
        listed_number[j] = bird[k].id;
    }
}

// The first entry in list order still waiting for `number`, or -1.
static int owner(int32_t number)
{
    int lo = 0, hi = birds;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (listed_number[mid] < number)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (; lo < birds && listed_number[lo] == number; lo++)
        if (bird[by_number[lo]].id == number)
            return by_number[lo];
    return -1;
}

int32_t line_number(const char *line)
{
    // Values of the Alpha-5 letters; I and O are skipped as too like 1 and 0.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    int32_t number = 0;

    if (line[0] != '1' || line[1] != ' ' || line[2] == '\0')
        return -1;
    const char *first = strchr(letters, line[2]);
    if (first)
        number = (int32_t)(first - letters) + 10;
    else if (line[2] >= '0' && line[2] <= '9')
        number = line[2] - '0';
    else
        return -1;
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

// Reads the next line of the element file whole: what does not fit the
// buffer lies past every field and is skipped.  The line end is dropped.
static int read_line(char *line, int size, FILE *keps_data)
{
    if (!fgets(line, size, keps_data))
        return 0;
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] != '\n') {
        int c;
        while ((c = getc(keps_data)) != EOF && c != '\n')
            ;
    }
    line[strcspn(line, "\r\n")] = '\0';
    return 1;
}

constexpr double first_day = 1.0, end_day = 367.0;   // epoch days of a year: from, up to

// Why the decoded set in the orbital state lies outside the model's domain,
// or nullptr when it does not.
static const char *outside_model(void)
{
    const double fields[] = {kday, xndt2o, xndt6o, xincl, xnodeo, eo, omegao, xmo, xno};
    for (double f : fields)
        if (!std::isfinite(f))
            return "a field is not a finite number";
    if (!(xno > 0))
        return "its mean motion is not above 0";
    if (!(eo < 1))
        return "its eccentricity is not below 1";
    // A day of the year is 1.0 (January 1 0h) up to the end of day 366.
    if (!(kday >= first_day && kday < end_day))
        return "its epoch day is outside 1 to 366.99999999";
    return nullptr;
}

// Hands the two lines to the reader through a stream in memory, converts the
// set to model units and files it in entry m.  0 when the set is not usable.
static int load_set(int m, const char *first, const char *second)
{
    char both[2 * keps_line + 2];
    size_t n = (size_t)snprintf(both, sizeof both, "%s\n%s\n", first, second);

    FILE *keps_temp = fmemopen(both, n, "r");
    if (!keps_temp)
        return 0;   // out of memory: the satellite stays without a set
    convert(keps_temp);
    fclose(keps_temp);
    const char *why = outside_model();
    if (why) {
        report_line("Element set for %s skipped: %s", bird[m].name, why);
        return 0;
    }
    bird[m].id = 0;

    // SGP's stored short constants, or SGP4's full precision.
    const int full = orbit_model == model_sgp4;
    const double degree = full ? M_PI / 180 : de2ra;   // radians
    const double turn = full ? 2 * M_PI : twopi;
    xnodeo = degree * xnodeo;
    omegao = degree * omegao;
    xmo = degree * xmo;
    xincl = degree * xincl;
    double temp = turn / xmnpda / xmnpda;
    xno = temp * xmnpda * xno;          // rev/day to rad/min
    xndt2o = temp * xndt2o;             // rev/day^2 to rad/min^2
    xndt6o = temp / xmnpda * xndt6o;    // rev/day^3 to rad/min^3

    xmos[m] = xmo;
    xnodeos[m] = xnodeo;
    omegaos[m] = omegao;
    eos[m] = eo;
    xincls[m] = xincl;
    xnos[m] = xno;
    xndt2os[m] = xndt2o;
    xndt6os[m] = xndt6o;
    kdays[m] = kday;
    kyears[m] = kyear;
    bstars[m] = bstar;
    report_progress("Loading data for satellite %s        ", bird[m].name);

    static const char *const which[] = {nullptr, "line 1", "line 2", "lines 1 and 2"};
    int failed = line_checksum_fails(first) | line_checksum_fails(second) << 1;
    if (failed)
        report_line("Element set for %s loaded; checksum wrong in %s", bird[m].name, which[failed]);
    return 1;
}

static void scan_keps(FILE *keps_data)
{
    char first[keps_line], second[keps_line];

    index_list();
    int have = read_line(first, sizeof first, keps_data);
    while (have) {
        int32_t number = line_number(first);
        int m = number > 0 ? owner(number) : -1;
        if (m < 0) {
            have = read_line(first, sizeof first, keps_data);
            continue;
        }
        // A first line with nothing after it is not a set.
        if (!read_line(second, sizeof second, keps_data))
            break;
        if (!lines_pair(first, second)) {
            // Not a set: the line after it may begin one.
            memcpy(first, second, sizeof first);
            continue;
        }
        load_set(m, first, second);
        have = read_line(first, sizeof first, keps_data);
    }
}

// Marks, for every catalogue number listed more than once of which an entry
// is left without a set, the first such entry in list order.
static void mark_repeats(int8_t note[max_birds])
{
    for (int k = 0; k < birds; k++)
        note[k] = 0;
    for (int lo = 0; lo < birds;) {
        int hi = lo;
        while (hi < birds && listed_number[hi] == listed_number[lo])
            hi++;
        if (hi - lo > 1 && listed_number[lo] != no_number)
            for (int j = lo; j < hi; j++)
                if (bird[by_number[j]].id != 0) {
                    note[by_number[j]] = 1;
                    break;
                }
        lo = hi;
    }
}

static void compact(void)
{
    int8_t repeated[max_birds];
    int j = 0;

    mark_repeats(repeated);
    for (int k = 0; k < birds; k++) {
        if (bird[k].id != 0) {
            report_line("No Keplerian Data for %s found in KEPS.DAT", bird[k].name);
            if (repeated[k])
                report_line("Catalogue number %d is listed more than once in SAT-ID.DAT", (int)number_of[k]);
            continue;
        }
        xmos[j] = xmos[k];
        xnodeos[j] = xnodeos[k];
        omegaos[j] = omegaos[k];
        eos[j] = eos[k];
        xincls[j] = xincls[k];
        xnos[j] = xnos[k];
        xndt2os[j] = xndt2os[k];
        xndt6os[j] = xndt6os[k];
        kdays[j] = kdays[k];
        kyears[j] = kyears[k];
        bstars[j] = bstars[k];
        bird[j] = bird[k];
        freq[j] = freq[k];
        j++;
    }
    birds = (int16_t)j;
}

constexpr double stale_days = 14;   // older sets drift by minutes and degrees
constexpr double ahead_days = 1;    // a set dated further ahead is a slip
constexpr int old_listed = 3;       // more old sets than this get one line
constexpr int day_digits = 320;     // the whole days of any double, with sign

// The whole days of `days`, cut towards 0, as text: a double, so that no
// count of days overflows an integer.
static const char *whole_days(double days, char *text, int size)
{
    snprintf(text, size, "%.0f", std::trunc(days) + 0.0);   // + 0.0: never "-0"
    return text;
}

void report_ages(double now)
{
    char days[day_digits];
    int old = 0, oldest = -1;
    double oldest_age = 0;
    for (int k = 0; k < birds; k++) {
        double age = now - epoch_days(kyears[k], kdays[k]);   // days
        if (age > stale_days) {
            old++;
            if (age > oldest_age) {
                oldest_age = age;
                oldest = k;
            }
        }
        if (age < -ahead_days)
            report_line("Element set for %s is %s days in the future", bird[k].name,
                        whole_days(-age, days, sizeof days));
    }
    if (old > old_listed) {
        report_line("%d element sets are older than %g days; the oldest is %s at %s days", old, stale_days,
                    bird[oldest].name, whole_days(oldest_age, days, sizeof days));
        return;
    }
    for (int k = 0; k < birds; k++) {
        double age = now - epoch_days(kyears[k], kdays[k]);
        if (age > stale_days)
            report_line("Element set for %s is %s days old", bird[k].name, whole_days(age, days, sizeof days));
    }
}

constexpr double deep_period = 225;   // minutes: from here SGP4 takes its deep-space part

void report_model(void)
{
    if (orbit_model == model_sgp4) {
        report_line("Orbit model: SGP4 with its deep-space part");
        return;
    }
    report_line("Orbit model: SGP (Spacetrack Report No. 3)");
    int deep = 0;
    for (int k = 0; k < birds; k++)
        deep += twopi / xnos[k] >= deep_period;
    if (deep > 0)
        report_line("%d deep-space %s (period %g min or more): --model sgp4 tracks them better", deep,
                    deep == 1 ? "set" : "sets", deep_period);
}

void use_set(int i)
{
    xmo = xmos[i];
    xnodeo = xnodeos[i];
    omegao = omegaos[i];
    eo = eos[i];
    xincl = xincls[i];
    xno = xnos[i];
    xndt2o = xndt2os[i];
    xndt6o = xndt6os[i];
    kday = kdays[i];
    kyear = kyears[i];
    bstar = bstars[i];
}

int listed_entries(void)
{
    return listed;
}

void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report)
{
    report_start(report);
    read_list(sat_id);
    scan_keps(keps_data);
    compact();
    // The searches of rises and sets take their sets from here.
    event_source(use_set);
    fflush(report);
}
