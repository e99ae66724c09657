// Loading of the satellite catalogue from "sat-id.dat" and "keps.dat".
#include "console/inputs/catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "model/constants.h"
#include "model/conv.h"
#include "model/omm.h"
#include "model/thetag.h"
#include "observer/passes.h"
#include "console/inputs/notice.h"
#include "console/inputs/report.h"

bird_record bird[max_birds];
double freq[max_birds];
double uplink[max_birds];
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
constexpr int faults_named = 3;   // faults of a file's own named; later ones are counted
constexpr int name_size = 96;     // an element file's name as the messages show it

// The list as read, kept for the whole run, so that a satellite whose set
// comes later can join the table: each entry's name and number as listed
// (no_number when the list gives none that a set can carry), frequencies.
static bird_record entry[max_birds];
static double entry_freq[max_birds];
static double entry_uplink[max_birds];
static int16_t entries;   // entries with a catalogue number
static int16_t listed;    // entries the list gave, kept or not

// Index of the list by catalogue number, for the owner search: entries
// sorted by number and then by list position.
static int16_t by_number[max_birds];
static int32_t listed_number[max_birds];
// For each entry, the first entry in list order with the same number: the
// one that holds the set they all use.
static int16_t first_of[max_birds];

// The newest set found so far of each number, held by its first entry, in
// model units, with its epoch's day count.
struct held_set {
    double xmo, xnodeo, omegao, eo, xincl, xno, xndt2o, xndt6o, kday, bstar, epoch;
    int16_t kyear;
};
static held_set held[max_birds];
static int8_t has_set[max_birds];
// The entry of each row of the table.
static int16_t entry_of[max_birds];

// Reading the files again while tracking says nothing in the start-up report.
static int quiet;
// Where the messages say the sets were looked for: "KEPS.DAT", a file's
// name, or "the element files".
static char looked_in[name_size];

__attribute__((format(printf, 1, 2))) static void tell(const char *format, ...)
{
    if (quiet)
        return;
    char text[2 * report_width];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report_line("%s", text);
}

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
        tell("Frequency %s of %s in SAT-ID.DAT is not a number of MHz", word, bare_name(b, name));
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

static void read_list(FILE *sat_id)
{
    bird_record spare;
    double spare_freq, spare_up;
    int got, past = 0;

    entries = 0;
    listed = 0;
    held_word[0] = '\0';
    while (entries < max_birds &&
           (got = read_entry(sat_id, &entry[entries], &entry_freq[entries], &entry_uplink[entries])) != 0) {
        listed++;
        if (got == 2) {
            tell("No catalogue number for %s in SAT-ID.DAT", entry[entries].name);
            continue;
        }
        entries++;
    }
    // What lies past the last entry that fits is counted, not taken.
    if (entries == max_birds) {
        quiet++;
        while (read_entry(sat_id, &spare, &spare_freq, &spare_up) != 0)
            past++;
        quiet--;
    }
    if (past > 0)
        tell("%d %s of SAT-ID.DAT past the %dth not taken", past, past == 1 ? "entry" : "entries", max_birds);
}

static void index_list(void)
{
    // Insertion sort: at most 250 entries, and stable, so list order is kept
    // among entries of the same number.
    for (int k = 0; k < entries; k++) {
        int j = k;
        while (j > 0 && listed_number[j - 1] > entry[k].id) {
            by_number[j] = by_number[j - 1];
            listed_number[j] = listed_number[j - 1];
            j--;
        }
        by_number[j] = (int16_t)k;
        listed_number[j] = entry[k].id;
    }
    for (int lo = 0; lo < entries;) {
        int hi = lo;
        while (hi < entries && listed_number[hi] == listed_number[lo])
            first_of[by_number[hi++]] = by_number[lo];
        lo = hi;
    }
    for (int k = 0; k < entries; k++)
        has_set[k] = 0;
}

// The first entry in list order listing `number`, or -1.
static int owner(int32_t number)
{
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

// Takes the next line of the element file's text whole: what does not fit
// the buffer lies past every field and is skipped.  The line end is dropped.
static int read_line(char *line, int size, const char **p, const char *end)
{
    if (*p >= end)
        return 0;
    const char *eol = static_cast<const char *>(memchr(*p, '\n', (size_t)(end - *p)));
    size_t n = (size_t)((eol ? eol : end) - *p);
    size_t kept = n < (size_t)size - 1 ? n : (size_t)size - 1;
    memcpy(line, *p, kept);
    line[kept] = '\0';
    line[strcspn(line, "\r")] = '\0';
    *p = eol ? eol + 1 : end;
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
    if (eo < 0)
        return "its eccentricity is below 0";   // "-000001" in its seven columns
    // A day of the year is 1.0 (January 1 0h) up to the end of day 366.
    if (!(kday >= first_day && kday < end_day))
        return "its epoch day is outside 1 to 366.99999999";
    return nullptr;
}

// The one path of every set into the catalogue, whatever its format: the
// element set decoded into the orbital state in the units of the two-line
// format is checked, converted to model units and, when it is newer than
// the set entry m holds (on equal epochs the first found stays), kept for
// m.  1 when it was kept.
static int take_set(int m)
{
    const char *why = outside_model();
    if (why) {
        tell("Element set for %s skipped: %s", entry[m].name, why);
        return 0;
    }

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

    double epoch = epoch_days(kyear, kday);
    if (has_set[m] && !(epoch > held[m].epoch))
        return 0;
    held[m] = {xmo, xnodeo, omegao, eo, xincl, xno, xndt2o, xndt6o, kday, bstar, epoch, kyear};
    has_set[m] = 1;
    if (!quiet)
        report_progress("Loading data for satellite %s        ", entry[m].name);
    return 1;
}

// Hands the two lines to the reader through a stream in memory and files
// the set for entry m.
static void load_set(int m, const char *first, const char *second)
{
    char both[2 * keps_line + 2];
    size_t n = (size_t)snprintf(both, sizeof both, "%s\n%s\n", first, second);

    FILE *keps_temp = fmemopen(both, n, "r");
    if (!keps_temp)
        return;   // out of memory: the satellite stays without this set
    convert(keps_temp);
    fclose(keps_temp);
    if (!take_set(m))
        return;
    static const char *const which[] = {nullptr, "line 1", "line 2", "lines 1 and 2"};
    int failed = line_checksum_fails(first) | line_checksum_fails(second) << 1;
    if (failed)
        tell("Element set for %s loaded; checksum wrong in %s", entry[m].name, which[failed]);
}

// Two-line and three-line sets: returns the number of sets in the file, of
// any satellite (those of unlisted ones are counted only up to the first).
static int scan_two_line(const char *data, size_t size)
{
    char first[keps_line], second[keps_line];
    int sets = 0;
    const char *p = data, *end = data + size;

    int have = read_line(first, sizeof first, &p, end);
    while (have) {
        int32_t number = line_number(first);
        int m = number > 0 ? owner(number) : -1;
        if (m < 0 && (number < 0 || sets > 0)) {
            have = read_line(first, sizeof first, &p, end);
            continue;
        }
        // A first line with nothing after it is not a set.
        if (!read_line(second, sizeof second, &p, end))
            break;
        if (!lines_pair(first, second)) {
            // Not a set: the line after it may begin one.
            memcpy(first, second, sizeof first);
            continue;
        }
        sets++;
        if (m >= 0)
            load_set(m, first, second);
        have = read_line(first, sizeof first, &p, end);
    }
    return sets;
}

// What the OMM readers' handlers report to: the file being read, its faults
// and the records of satellites not listed that could not be read.
static const char *reading;
static int file_faults, unread_records;
static char first_fault[notice_size];

static void omm_file_fault(const char *what)
{
    if (file_faults == 0)
        snprintf(first_fault, sizeof first_fault, "%s: %s", reading, what);
    if (++file_faults <= faults_named)
        tell("%s: %s", reading, what);
}

static void omm_take(const omm_record *r)
{
    int32_t number = omm_catalogue_number(r);
    int m = number > 0 ? owner(number) : -1;
    int bad = omm_fault(r);
    if (m < 0) {
        unread_records += bad >= 0;
        return;
    }
    if (bad >= 0) {
        const char *how = r->value[bad].kind == omm_absent ? "is missing"
                          : bad == omm_epoch               ? "is not a date of 1957 to 2056"
                                                           : "is not a number";
        tell("Element set for %s skipped: %s %s", entry[m].name, omm_column_name[bad], how);
        return;
    }
    int type = omm_theory(r);
    if (type != 0) {
        // 4 is SGP4-XP, a theory of its own whose sets SGP4 misreads.
        tell("Element set for %s skipped: ephemeris type %d%s is not SGP4", entry[m].name, type,
             type == 4 ? " (SGP4-XP)" : "");
        return;
    }
    omm_convert(r);
    take_set(m);
}

static const omm_handler omm_to_catalogue = {omm_take, omm_file_fault};

// The whole of a stream in memory (with a NUL after it); nullptr when it
// cannot be read.  The caller frees it.
static char *read_all(FILE *f, size_t *size)
{
    // A regular file says its size: read in one go, not grown by copies.
    struct stat st;
    size_t have = 0, room = 1 << 16;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        room = (size_t)st.st_size + 2;
    char *data = static_cast<char *>(malloc(room));
    while (data) {
        have += fread(data + have, 1, room - 1 - have, f);
        if (ferror(f)) {
            free(data);
            return nullptr;
        }
        if (have < room - 1)
            break;
        room *= 2;
        char *more = static_cast<char *>(realloc(data, room));
        if (!more)
            free(data);
        data = more;
    }
    if (data) {
        data[have] = '\0';
        *size = have;
    }
    return data;
}

// Reads one element file, whatever its format, into the sets held.  Returns
// the number of sets or records it holds, of any satellite; -1 when it
// cannot be read.  The first fault of the file itself, if any, is left in
// first_fault.
static int scan_file(FILE *file, const char *name, const char *unread)
{
    size_t size = 0;
    first_fault[0] = '\0';
    char *data = file ? read_all(file, &size) : nullptr;
    if (!data) {
        if (unread)
            snprintf(first_fault, sizeof first_fault, "%s cannot be read (%s)", name, unread);
        else
            snprintf(first_fault, sizeof first_fault, "%s cannot be read", name);
        tell("%s", first_fault);
        return -1;
    }
    reading = name;
    file_faults = 0;
    unread_records = 0;
    int sets = 0;
    switch (omm_format(data, size)) {
    case format_two_line:
        sets = scan_two_line(data, size);
        break;
    case format_csv:
        sets = omm_read_csv(data, size, &omm_to_catalogue);
        break;
    case format_json:
        sets = omm_read_json(data, size, &omm_to_catalogue);
        break;
    case format_xml:
        sets = omm_read_xml(data, size, &omm_to_catalogue);
        break;
    }
    free(data);
    if (file_faults > faults_named)
        tell("%d more faults in %s", file_faults - faults_named, name);
    if (unread_records > 0)
        tell("%d %s of %s could not be read", unread_records, unread_records == 1 ? "record" : "records", name);
    if (sets == 0 && file_faults == 0) {
        snprintf(first_fault, sizeof first_fault, "%s holds no element sets", name);
        tell("%s", first_fault);
    }
    return sets;
}

// Builds the table from the list: every entry whose number has a set, in
// list order, with that set.  At start, says which entries have none.
static void compact(int at_start)
{
    int j = 0;
    for (int k = 0; k < entries; k++) {
        int f = first_of[k];
        int32_t number = entry[k].id;
        if (has_set[f] && number != no_number) {
            const held_set &h = held[f];
            xmos[j] = h.xmo;
            xnodeos[j] = h.xnodeo;
            omegaos[j] = h.omegao;
            eos[j] = h.eo;
            xincls[j] = h.xincl;
            xnos[j] = h.xno;
            xndt2os[j] = h.xndt2o;
            xndt6os[j] = h.xndt6o;
            kdays[j] = h.kday;
            kyears[j] = h.kyear;
            bstars[j] = h.bstar;
            bird[j] = entry[k];
            bird[j].id = 0;
            freq[j] = entry_freq[k];
            uplink[j] = entry_uplink[k];
            entry_of[j] = (int16_t)k;
            j++;
        } else if (at_start) {
            tell("No Keplerian Data for %s found in %s", entry[k].name, looked_in);
        }
        // A number listed again: a note at its second entry.
        if (at_start && number != no_number && f != k) {
            int n = 0;
            for (int e = f; e <= k; e++)
                n += first_of[e] == f;
            if (n == 2)
                tell("Catalogue number %d is listed more than once in SAT-ID.DAT", (int)number);
        }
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

static double age_of(int k, double now)   // days
{
    return now - epoch_days(kyears[k], kdays[k]);
}

// The sets older than stale_days at `now`: how many, with the oldest in
// `oldest` and its age in days in `oldest_age` (-1 and 0 when there is none).
static int old_sets(double now, int *oldest, double *oldest_age)
{
    int old = 0;
    *oldest = -1;
    *oldest_age = 0;
    for (int k = 0; k < birds; k++) {
        double age = age_of(k, now);
        if (age > stale_days) {
            old++;
            if (age > *oldest_age) {
                *oldest_age = age;
                *oldest = k;
            }
        }
    }
    return old;
}

void report_ages(double now)
{
    char days[day_digits];
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) < -ahead_days)
            report_line("Element set for %s is %s days in the future", bird[k].name,
                        whole_days(-age_of(k, now), days, sizeof days));
    int oldest;
    double oldest_age;
    int old = old_sets(now, &oldest, &oldest_age);
    if (old > old_listed) {
        report_line("%d element sets are older than %g days; the oldest is %s at %s days", old, stale_days,
                    bird[oldest].name, whole_days(oldest_age, days, sizeof days));
        return;
    }
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) > stale_days)
            report_line("Element set for %s is %s days old", bird[k].name,
                        whole_days(age_of(k, now), days, sizeof days));
}

int age_notice(double now, char *out, int size)
{
    char days[day_digits];
    int oldest, ahead = -1;
    double oldest_age, ahead_age = 0;
    int old = old_sets(now, &oldest, &oldest_age);
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) < -ahead_days && -age_of(k, now) > ahead_age) {
            ahead_age = -age_of(k, now);
            ahead = k;
        }
    if (old > 1)
        snprintf(out, size, " %d element sets are older than %g days; the oldest is %s at %s days", old, stale_days,
                 bird[oldest].name, whole_days(oldest_age, days, sizeof days));
    else if (old == 1)
        snprintf(out, size, " Element set for %s is %s days old", bird[oldest].name,
                 whole_days(oldest_age, days, sizeof days));
    else if (ahead >= 0)
        snprintf(out, size, " Element set for %s is %s days in the future", bird[ahead].name,
                 whole_days(ahead_age, days, sizeof days));
    return old > 0 || ahead >= 0;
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

void load_catalogue_files(FILE *sat_id, int files, FILE *const *file, const char *const *name, FILE *report,
                          const char *const *unread)
{
    report_start(report);
    quiet = 0;
    read_list(sat_id);
    index_list();
    if (files == 1 && strcmp(name[0], "keps.dat") == 0)
        snprintf(looked_in, sizeof looked_in, "KEPS.DAT");
    else
        snprintf(looked_in, sizeof looked_in, "%s", files == 1 ? name[0] : "the element files");
    for (int k = 0; k < files; k++)
        scan_file(file[k], name[k], unread ? unread[k] : nullptr);
    compact(1);
    // The searches of rises and sets take their sets from here.
    event_source(use_set);
    if (report)
        fflush(report);
}

void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report)
{
    const char *name = "keps.dat";
    load_catalogue_files(sat_id, 1, &keps_data, &name, report);
}

int catalogue_entry(int i)
{
    return entry_of[i];
}

int catalogue_row(int e)
{
    for (int i = 0; i < birds; i++)
        if (entry_of[i] == e)
            return i;
    return -1;
}

int reload_catalogue(int files, FILE *const *file, const char *const *name, char *why, int why_size, int *bad_file,
                     const char *const *unread)
{
    static held_set old_held[max_birds];
    static int8_t old_has[max_birds];
    memcpy(old_held, held, sizeof held);
    memcpy(old_has, has_set, sizeof has_set);
    quiet++;
    int bad = -1;
    for (int k = 0; k < files && bad < 0; k++)
        if (scan_file(file[k], name[k], unread ? unread[k] : nullptr) <= 0)
            bad = k;
    quiet--;
    if (bad >= 0) {
        memcpy(held, old_held, sizeof held);
        memcpy(has_set, old_has, sizeof has_set);
        snprintf(why, why_size, "%s", first_fault);
        *bad_file = bad;
        return -1;
    }
    compact(0);
    int updated = 0;
    for (int i = 0; i < birds; i++) {
        int f = first_of[entry_of[i]];
        updated += !old_has[f] || old_held[f].epoch != held[f].epoch;
    }
    return updated;
}

void catalogue_reset(void)
{
    memset(bird, 0, sizeof bird);
    memset(freq, 0, sizeof freq);
    memset(uplink, 0, sizeof uplink);
    memset(kyears, 0, sizeof kyears);
    memset(kdays, 0, sizeof kdays);
    memset(xmos, 0, sizeof xmos);
    memset(xnodeos, 0, sizeof xnodeos);
    memset(omegaos, 0, sizeof omegaos);
    memset(eos, 0, sizeof eos);
    memset(xincls, 0, sizeof xincls);
    memset(xnos, 0, sizeof xnos);
    memset(xndt2os, 0, sizeof xndt2os);
    memset(xndt6os, 0, sizeof xndt6os);
    memset(bstars, 0, sizeof bstars);
    birds = 0;
    memset(entry, 0, sizeof entry);
    memset(entry_freq, 0, sizeof entry_freq);
    memset(entry_uplink, 0, sizeof entry_uplink);
    entries = 0;
    listed = 0;
    memset(by_number, 0, sizeof by_number);
    memset(listed_number, 0, sizeof listed_number);
    memset(first_of, 0, sizeof first_of);
    memset(held, 0, sizeof held);
    memset(has_set, 0, sizeof has_set);
    memset(entry_of, 0, sizeof entry_of);
    quiet = 0;
    memset(looked_in, 0, sizeof looked_in);
    memset(held_word, 0, sizeof held_word);
    reading = nullptr;
    file_faults = unread_records = 0;
    memset(first_fault, 0, sizeof first_fault);
}
