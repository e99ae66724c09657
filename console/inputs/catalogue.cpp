// The satellite catalogue: the element files scanned for the listed
// satellites' sets, the newest of each kept, the table built in list order.
#include "console/inputs/catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <vector>

#include "model/constants.h"
#include "model/conv.h"
#include "model/keps.h"
#include "model/omm.h"
#include "model/thetag.h"
#include "model/tle.h"
#include "observer/clock.h"
#include "observer/passes.h"
#include "console/inputs/notice.h"
#include "console/inputs/satlist.h"
#include "console/inputs/report.h"

std::vector<bird_record> bird;
std::vector<double> freq;
std::vector<double> uplink;
std::vector<ElementSet> element_sets;
int birds;

constexpr int keps_line = 81;   // an element line's columns that matter, and more
constexpr int faults_named = 3;   // faults of a file's own named; later ones are counted
constexpr int name_size = 96;     // an element file's name as the messages show it
constexpr int line2_used = 63;    // line 2's columns up to the mean motion's end; a shorter one was cut

// For each entry, the first entry in list order with the same number: the
// one that holds the set they all use.
static std::vector<int32_t> first_of;

// The newest set found so far of each number, held by its first entry, in
// model units, with its epoch's day count and the file it came from.
struct held_set {
    ElementSet set;
    double epoch;
    int file;
};
static std::vector<held_set> held;
static std::vector<int8_t> has_set;
// The sets held before a reading again, to count what it changed.
static std::vector<held_set> old_held;
static std::vector<int8_t> old_has;
// What one reading of the files (at start, or again while tracking) goes
// by: the file being read; whether it found a set of the held epoch for an
// entry already (the first of equal epochs stays); the day count past which
// a set is dated too far ahead of the clock; the first set it skipped, for
// row 3, and how many.
static int reading_file;
static std::vector<int8_t> found_now;
static double ahead_of_clock;
static time_t judged_at;   // the moment the epochs are judged at; 0: the clock at each reading
static char first_skipped[notice_size];   // "set for NAME skipped: WHY"
static int skipped_sets;
// The entry of each row of the table.
static std::vector<int32_t> entry_of;

// Where the messages say the sets were looked for: "KEPS.DAT", a file's
// name, or "the element files".
static char looked_in[name_size];

void catalogue_fit(int room)
{
    const size_t n = (size_t)room;
    bird.assign(n, {});
    freq.assign(n, 0);
    uplink.assign(n, 0);
    element_sets.assign(n, {});
    first_of.assign(n, 0);
    held.assign(n, {});
    has_set.assign(n, 0);
    old_held.assign(n, {});
    old_has.assign(n, 0);
    found_now.assign(n, 0);
    entry_of.assign(n, 0);
}

static void index_list(void)
{
    catalogue_fit(list_entries);
    for (int k = 0; k < list_entries; k++)
        first_of[k] = list_entry_of(list_bird[k].id);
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

// A set of entry m not used, and why: in the report, and the first of a
// reading kept for row 3.
static void skip_set(int m, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void skip_set(int m, const char *format, ...)
{
    char why[notice_size / 2];   // row 3 shows less
    va_list args;
    va_start(args, format);
    vsnprintf(why, sizeof why, format, args);
    va_end(args);
    report_line("Element set for %s skipped: %s", list_bird[m].name, why);
    if (skipped_sets++ == 0)
        snprintf(first_skipped, sizeof first_skipped, "set for %s skipped: %s", list_bird[m].name, why);
}

static void skip_ahead(int m, double epoch)
{
    skip_set(m, "%.0f days in the future, older set used", std::trunc(epoch - (ahead_of_clock - ahead_days)));
}

// Whether a set of `epoch` read now outranks the one entry m holds: one
// dated more than a day ahead of the clock (a slip of its source) never
// outranks one that is not, else the newer wins; on equal epochs the first
// found stays, except that the first found in a new reading of the file the
// held set came from, with other fields (a set that was cut, written whole
// now), replaces it.
static int outranks(int m, const ElementSet &set, double epoch)
{
    const int ahead = epoch > ahead_of_clock, held_ahead = held[m].epoch > ahead_of_clock;
    if (ahead != held_ahead) {
        skip_ahead(m, ahead ? epoch : held[m].epoch);
        return held_ahead;
    }
    if (epoch != held[m].epoch)
        return epoch > held[m].epoch;
    if (found_now[m] || held[m].file != reading_file)
        return 0;
    found_now[m] = 1;
    return !same_set(set, held[m].set);
}

// The one path of every set into the catalogue, whatever its format: the
// element set decoded into the orbital state in the units of the two-line
// format is checked, converted to model units and, when it outranks the set
// entry m holds, kept for m.  1 when it was kept.
static int take_set(int m)
{
    const ElementSet read = set_in_state();
    const char *why = set_outside_model(read);
    if (why) {
        skip_set(m, "%s", why);
        return 0;
    }
    // Converted in place: the orbital state is left holding it in model units.
    const ElementSet set = set_in_model_units(read);
    set_into_state(set);
    double epoch = set_epoch(set);
    if (has_set[m] && !outranks(m, set, epoch))
        return 0;
    held[m] = {set, epoch, reading_file};
    has_set[m] = 1;
    found_now[m] = 1;
    report_progress("Loading data for satellite %s        ", list_bird[m].name);
    return 1;
}

// Hands the two lines to the reader through a stream in memory and files
// the set for entry m.
static void load_set(int m, const char *first, const char *second)
{
    // A download that stalled or died inside line 2 leaves a set whose
    // mean motion is cut: not a set.
    if (strlen(second) < (size_t)line2_used) {
        skip_set(m, "line 2 cut short");
        return;
    }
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
        report_line("Element set for %s loaded; checksum wrong in %s", list_bird[m].name, which[failed]);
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
        int m = number > 0 ? list_entry_of(number) : -1;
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
// and the records without a catalogue number.
static const char *reading;
static int file_faults, unread_records;
static char first_fault[notice_size];

static void omm_file_fault(const char *what)
{
    if (file_faults == 0)
        snprintf(first_fault, sizeof first_fault, "%s: %s", reading, what);
    if (++file_faults <= faults_named)
        report_line("%s: %s", reading, what);
}

// Records are looked at past their catalogue number only when it is listed;
// those without one that reads are counted (they may be a listed one's).
static int listed(int32_t number)
{
    return number <= 0 || list_entry_of(number) >= 0;
}

static void omm_take(const omm_record *r)
{
    int32_t number = omm_catalogue_number(r);
    int m = number > 0 ? list_entry_of(number) : -1;
    if (number <= 0)
        unread_records++;
    if (m < 0)
        return;
    const char *how;
    int bad = omm_fault(r, &how);
    if (bad >= 0) {
        report_line("Element set for %s skipped: %s %s", list_bird[m].name, omm_column_name[bad], how);
        return;
    }
    int type = omm_theory(r);
    if (type != 0) {
        // 4 is SGP4-XP, a theory of its own whose sets SGP4 misreads.
        report_line("Element set for %s skipped: ephemeris type %d%s is not SGP4", list_bird[m].name, type,
             type == 4 ? " (SGP4-XP)" : "");
        return;
    }
    omm_convert(r);
    take_set(m);
}

static const omm_handler omm_to_catalogue = {omm_take, omm_file_fault, listed};

char *element_text(FILE *f, size_t *size)
{
    // A regular file says its size: read in one go, not grown by copies.
    constexpr size_t after = 1 + omm_padding;
    struct stat st;
    size_t have = 0, room = 1 << 16;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        room = (size_t)st.st_size + 1 + after;
    char *data = static_cast<char *>(malloc(room));
    while (data) {
        have += fread(data + have, 1, room - after - have, f);
        if (ferror(f)) {
            free(data);
            return nullptr;
        }
        if (have < room - after)
            break;
        room *= 2;
        char *more = static_cast<char *>(realloc(data, room));
        if (!more)
            free(data);
        data = more;
    }
    if (data) {
        memset(data + have, 0, after);
        *size = have;
    }
    return data;
}

// Reads one element file's text (nullptr: it cannot be read, for the
// reason `unread` gives, if any), whatever its format, into the sets held.
// Returns the number of sets or records it holds, of any satellite; -1 when
// it cannot be read.  The first fault of the file itself, if any, is left
// in first_fault.
static int scan_text(char *data, size_t size, const char *name, const char *unread)
{
    first_fault[0] = '\0';
    if (!data) {
        if (unread)
            snprintf(first_fault, sizeof first_fault, "%s cannot be read (%s)", name, unread);
        else
            snprintf(first_fault, sizeof first_fault, "%s cannot be read", name);
        report_line("%s", first_fault);
        return -1;
    }
    reading = name;
    file_faults = 0;
    unread_records = 0;
    int sets = 0;
    element_line_ends(data, size);
    element_format near;
    switch (omm_format(data, size, &near)) {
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
    if (file_faults > faults_named)
        report_line("%d more faults in %s", file_faults - faults_named, name);
    if (unread_records > 0)
        report_line("%d %s of %s without a catalogue number", unread_records,
                    unread_records == 1 ? "record" : "records", name);
    if (sets == 0 && file_faults == 0) {
        // A start like that of another format, but not one: both readings named.
        static_assert(format_two_line == 0 && format_csv == 1 && format_json == 2 && format_xml == 3,
                      "the texts' order");
        static const char *const none[] = {
            "element sets",
            "two-line sets, nor CSV (no header line naming OMM columns)",
            "two-line sets, nor JSON (no array of objects at its start)",
            "two-line sets, nor XML (no root element ndm or omm)",
        };
        snprintf(first_fault, sizeof first_fault, "%s holds no %s", name, none[near]);
        report_line("%s", first_fault);
    }
    return sets;
}

// A census of a text's element sets, of every satellite, for a download
// checked before it replaces a file: the sets the catalogue would take
// (inside the model's domain, SGP4's theory), the others, the newest epoch.
static element_census *counted;

static void count_state_set(void)
{
    const ElementSet read = set_in_state();
    if (set_outside_model(read)) {
        counted->bad++;
        return;
    }
    const double epoch = set_epoch(set_in_model_units(read));
    if (counted->good++ == 0 || epoch > counted->newest)
        counted->newest = epoch;
}

static void count_record(const omm_record *r)
{
    const char *how;
    if (omm_fault(r, &how) >= 0 || omm_theory(r) != 0) {
        counted->bad++;
        return;
    }
    omm_convert(r);
    count_state_set();
}

static void count_fault(const char *)
{
    counted->bad++;
}

static const omm_handler omm_to_census = {count_record, count_fault, nullptr};   // every record counted

static void count_two_line(const char *data, size_t size)
{
    char first[keps_line], second[keps_line], both[2 * keps_line + 2];
    const char *p = data, *end = data + size;
    int have = read_line(first, sizeof first, &p, end);
    while (have && read_line(second, sizeof second, &p, end)) {
        if (!lines_pair(first, second)) {
            memcpy(first, second, sizeof first);
            continue;
        }
        size_t n = (size_t)snprintf(both, sizeof both, "%s\n%s\n", first, second);
        FILE *lines = strlen(second) < (size_t)line2_used ? nullptr : fmemopen(both, n, "r");
        if (lines) {
            convert(lines);
            fclose(lines);
            count_state_set();
        } else {
            counted->bad++;
        }
        have = read_line(first, sizeof first, &p, end);
    }
}

element_census count_element_sets(char *data, size_t size)
{
    element_census c = {};
    counted = &c;
    element_line_ends(data, size);
    element_format near;
    switch (omm_format(data, size, &near)) {
    case format_two_line:
        count_two_line(data, size);
        break;
    case format_csv:
        omm_read_csv(data, size, &omm_to_census);
        break;
    case format_json:
        omm_read_json(data, size, &omm_to_census);
        break;
    case format_xml:
        omm_read_xml(data, size, &omm_to_census);
        break;
    }
    counted = nullptr;
    return c;
}

// Builds the table from the list: every entry whose number has a set, in
// list order, with that set.  At start, says which entries have none.
static void compact(int at_start)
{
    int j = 0;
    // At start, of each first entry whether its number came again yet.
    std::vector<signed char> again(at_start ? (size_t)list_entries : 0);
    for (int k = 0; k < list_entries; k++) {
        int f = first_of[k];
        int32_t number = list_bird[k].id;
        if (has_set[f] && number != no_number) {
            element_sets[j] = held[f].set;
            bird[j] = list_bird[k];
            bird[j].id = 0;
            freq[j] = list_freq[k];
            uplink[j] = list_uplink[k];
            entry_of[j] = k;
            j++;
        } else if (at_start) {
            report_line("No Keplerian Data for %s found in %s", list_bird[k].name, looked_in);
        }
        // A number listed again: a note at its second entry.
        if (at_start && number != no_number && f != k && !again[f]) {
            again[f] = 1;
            report_line("Catalogue number %d is listed more than once in SAT-ID.DAT", (int)number);
        }
    }
    birds = j;
}

// A new reading of the files: no set found yet, the clock looked at.
static void start_reading(void)
{
    std::fill(found_now.begin(), found_now.end(), 0);
    ahead_of_clock = days_of(judged_at ? judged_at : wall_seconds()) + ahead_days;
    first_skipped[0] = '\0';
    skipped_sets = 0;
}

void judge_epochs_at(time_t t)
{
    judged_at = t;
}

void use_set(int i)
{
    set_into_state(element_sets[i]);
}

void load_catalogue_texts(FILE *sat_id, int files, char *const *text, const size_t *size, const char *const *name,
                          FILE *report, const char *const *unread)
{
    report_start(report);
    read_list(sat_id);
    index_list();
    if (files == 1 && strcmp(name[0], "keps.dat") == 0)
        snprintf(looked_in, sizeof looked_in, "KEPS.DAT");
    else
        snprintf(looked_in, sizeof looked_in, "%s", files == 1 ? name[0] : "the element files");
    start_reading();
    for (int k = 0; k < files; k++) {
        reading_file = k;
        scan_text(text[k], size[k], name[k], unread ? unread[k] : nullptr);
    }
    compact(1);
    // The searches of rises and sets take their sets from here.
    event_source(element_sets.data());
    if (report)
        fflush(report);
}

// The texts of the streams (nullptr for one that is nullptr or cannot be
// read), and their release.
static void read_texts(int files, FILE *const *file, char **text, size_t *size)
{
    for (int k = 0; k < files; k++) {
        size[k] = 0;
        text[k] = file[k] ? element_text(file[k], &size[k]) : nullptr;
    }
}

static void free_texts(int files, char **text)
{
    for (int k = 0; k < files; k++)
        free(text[k]);
}

void load_catalogue_files(FILE *sat_id, int files, FILE *const *file, const char *const *name, FILE *report,
                          const char *const *unread)
{
    std::vector<char *> text((size_t)files);
    std::vector<size_t> size((size_t)files);
    read_texts(files, file, text.data(), size.data());
    load_catalogue_texts(sat_id, files, text.data(), size.data(), name, report, unread);
    free_texts(files, text.data());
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


// The table built again from the sets held: the number of its satellites
// whose set is not the one held before.
static int compact_again(void)
{
    compact(0);
    int updated = 0;
    for (int i = 0; i < birds; i++) {
        int f = first_of[entry_of[i]];
        updated += !old_has[f] || !same_set(old_held[f].set, held[f].set);
    }
    return updated;
}

int reload_catalogue_texts(int files, char *const *text, const size_t *size, const char *const *name, char *why,
                           int why_size, int *bad_file, const char *const *unread, const int *file_id)
{
    old_held = held;   // the same size: no allocation
    old_has = has_set;
    start_reading();
    report_hush(1);   // reading the files again while tracking says nothing
    int bad = -1;
    for (int k = 0; k < files && bad < 0; k++) {
        reading_file = file_id ? file_id[k] : k;
        if (scan_text(text[k], size[k], name[k], unread ? unread[k] : nullptr) <= 0)
            bad = k;
    }
    report_hush(-1);
    if (bad >= 0) {
        held = old_held;
        has_set = old_has;
        snprintf(why, why_size, "%s", first_fault);
        *bad_file = bad;
        return -1;
    }
    return compact_again();
}

int reload_catalogue(int files, FILE *const *file, const char *const *name, char *why, int why_size, int *bad_file,
                     const char *const *unread, const int *file_id)
{
    std::vector<char *> text((size_t)files);
    std::vector<size_t> size((size_t)files);
    read_texts(files, file, text.data(), size.data());
    const int updated =
        reload_catalogue_texts(files, text.data(), size.data(), name, why, why_size, bad_file, unread, file_id);
    free_texts(files, text.data());
    return updated;
}

const char *reload_remark(char *out, int size)
{
    if (skipped_sets > 1)
        snprintf(out, size, "%s, and %d more", first_skipped, skipped_sets - 1);
    else
        snprintf(out, size, "%s", first_skipped);
    return out;
}

size_t held_sets_size(void)
{
    return held.size() * sizeof(held_set) + has_set.size();
}

void held_sets_copy(unsigned char *to)
{
    memcpy(to, held.data(), held.size() * sizeof(held_set));
    memcpy(to + held.size() * sizeof(held_set), has_set.data(), has_set.size());
}

int held_sets_take(const unsigned char *from)
{
    old_held = held;
    old_has = has_set;
    memcpy(held.data(), from, held.size() * sizeof(held_set));
    memcpy(has_set.data(), from + held.size() * sizeof(held_set), has_set.size());
    return compact_again();
}

int catalogue_room(void)
{
    return (int)bird.size();
}

void catalogue_reset(void)
{
    bird = {};
    freq = {};
    uplink = {};
    element_sets = {};
    birds = 0;
    first_of = {};
    held = {};
    has_set = {};
    old_held = {};
    old_has = {};
    reading_file = 0;
    std::fill(found_now.begin(), found_now.end(), 0);
    ahead_of_clock = 0;
    judged_at = 0;
    first_skipped[0] = '\0';
    skipped_sets = 0;
    entry_of = {};
    memset(looked_in, 0, sizeof looked_in);
    reading = nullptr;
    file_faults = unread_records = 0;
    memset(first_fault, 0, sizeof first_fault);
    counted = nullptr;
}
