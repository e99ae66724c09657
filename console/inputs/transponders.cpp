// Parsed by hand for the hand-made form, by nlohmann-json for SatNOGS's.
#include "console/inputs/transponders.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <nlohmann/json.hpp>

#include "console/inputs/catalogue.h"
#include "console/inputs/folder.h"
#include "console/inputs/report.h"
#include "console/inputs/satlist.h"
#include "console/inputs/sources.h"

using json = nlohmann::json;

constexpr int satellite_size = 32;
constexpr int line_size = 256;       // longer lines are bad lines
constexpr double mhz = 1e6;          // Hz
constexpr double highest_mhz = 1e6;  // a frequency is below this, as in sat-id.dat
constexpr double highest_tone = 300; // Hz: CTCSS tones end at 254.1

struct entry {
    char satellite[satellite_size];   // a name, or "" when given by number
    long number;                      // 0 when given by name
    int hand_made;
    transponder t;
};

static char files[most_transponder_files][path_size];
static int file_count;
static entry table[most_transponders];
static int entries;

int take_transponders(const char *value)
{
    if (!value[0] || file_count == most_transponder_files || strlen(value) >= sizeof files[0])
        return 0;
    snprintf(files[file_count++], sizeof files[0], "%s", value);
    return 1;
}

// Hamlib's mode names; a SatNOGS mode of another name leaves it unset.
static const struct {
    const char *word, *mode;
} modes[] = {
    {"USB", "USB"}, {"LSB", "LSB"}, {"CW", "CW"}, {"CWR", "CWR"}, {"AM", "AM"}, {"FM", "FM"},
    {"FMN", "FM"}, {"WFM", "WFM"}, {"RTTY", "RTTY"}, {"RTTYR", "RTTYR"}, {"PKTUSB", "PKTUSB"},
    {"PKTLSB", "PKTLSB"}, {"PKTFM", "PKTFM"},
};

const char *hamlib_mode(const char *word)
{
    for (const auto &m : modes)
        if (strcasecmp(word, m.word) == 0)
            return m.mode;
    return "";
}

// The sideband an inverting transponder turns `mode` into.
static const char *other_sideband(const char *mode)
{
    static const char *const pairs[][2] = {{"USB", "LSB"}, {"LSB", "USB"}, {"PKTUSB", "PKTLSB"},
                                           {"PKTLSB", "PKTUSB"}, {"CW", "CWR"}, {"CWR", "CW"}};
    for (const auto &p : pairs)
        if (strcmp(mode, p[0]) == 0)
            return p[1];
    return mode;
}

static int same_transponder(const entry &a, const entry &b)
{
    return a.number == b.number && strcmp(a.satellite, b.satellite) == 0 && a.t.down_low == b.t.down_low &&
           a.t.down_high == b.t.down_high && a.t.up_low == b.t.up_low && a.t.up_high == b.t.up_high &&
           a.t.inverting == b.t.inverting && strcmp(a.t.down_mode, b.t.down_mode) == 0;
}

// Whether e is of no satellite of the list (once the list is read): a
// whole catalogue's list, as SatNOGS publishes it, holds many times more
// transmitters than the table keeps, and those of the listed satellites
// must not be crowded out.
static int unlisted(const entry &e)
{
    if (e.number == 0 || list_given == 0)
        return 0;
    return list_entry_of(e.number) < 0;
}

// Keeps `e` unless it repeats one kept (a list that gives a transponder
// twice) or is of a satellite nobody listed; 1 when it was new.
static int keep(const entry &e)
{
    if (unlisted(e))
        return 0;
    for (int k = 0; k < entries; k++)
        if (same_transponder(table[k], e))
            return 0;
    if (entries == most_transponders)
        return 0;
    table[entries++] = e;
    return 1;
}

// A satellite word: a catalogue number when it is all digits, else a name.
static void name_satellite(entry *e, const char *word)
{
    const char *c = word;
    while (isdigit((unsigned char)*c))
        c++;
    if (*c == '\0' && c - word <= 9) {
        e->number = atol(word);
        e->satellite[0] = '\0';
    } else {
        e->number = 0;
        snprintf(e->satellite, sizeof e->satellite, "%s", word);
    }
}

// A plain decimal number (digits with at most one point), as sat-id.dat's
// frequencies are written: 1 and its value.
static int plain_number(const char *word, double *value)
{
    int digits = 0, points = 0;
    for (const char *c = word; *c; c++) {
        if (*c == '.')
            points++;
        else if (isdigit((unsigned char)*c))
            digits++;
        else
            return 0;
    }
    if (digits == 0 || points > 1)
        return 0;
    *value = strtod(word, nullptr);
    return 1;
}

// Both edges of a passband in MHz, into Hz: "" when they are sound, else
// what is wrong.
static const char *edges(const char *low_word, const char *high_word, double *low, double *high)
{
    double l, h;
    if (!plain_number(low_word, &l) || !plain_number(high_word, &h))
        return "a frequency is not a number of MHz";
    if (l >= highest_mhz || h >= highest_mhz)
        return "a frequency is too high";
    if (h < l)
        return "a high edge is below its low edge";
    if ((l == 0) != (h == 0))
        return "an edge is 0 and the other not";
    *low = l * mhz;
    *high = h * mhz;
    return "";
}

// One line of a hand-made file: "" when it is an entry (in *e) or blank,
// else what is wrong.  *blank says which.
static const char *read_line(char *line, entry *e, int *blank)
{
    if (char *hash = strchr(line, '#'))
        *hash = '\0';
    constexpr int fields = 9;
    const char *word[fields + 1];
    int n = 0;
    for (char *w = strtok(line, " \t\r\n"); w; w = strtok(nullptr, " \t\r\n"))
        if (n <= fields)
            word[n++] = w;
    *blank = n == 0;
    if (n == 0)
        return "";
    if (n != fields)
        return "9 words are wanted";
    *e = {};
    name_satellite(e, word[0]);
    e->hand_made = 1;
    transponder &t = e->t;
    if (strlen(word[1]) >= sizeof t.label)
        return "the label is too long";
    for (const char *c = word[1]; *c; c++)   // row 17 shows it as it is
        if ((unsigned char)*c <= ' ' || (unsigned char)*c >= 127)
            return "the label is not plain ASCII";
    snprintf(t.label, sizeof t.label, "%s", word[1]);
    const char *wrong = edges(word[2], word[3], &t.down_low, &t.down_high);
    if (!wrong[0])
        wrong = edges(word[4], word[5], &t.up_low, &t.up_high);
    if (wrong[0])
        return wrong;
    if (t.down_low == 0)
        return "there is no downlink";
    if (strcmp(word[6], "inv") != 0 && strcmp(word[6], "norm") != 0)
        return "inv or norm is wanted";
    t.inverting = word[6][0] == 'i';
    if (strcmp(word[7], "-") != 0) {
        const char *mode = hamlib_mode(word[7]);
        if (!mode[0])
            return "the mode is none that hamlib knows";
        snprintf(t.down_mode, sizeof t.down_mode, "%s", mode);
        snprintf(t.up_mode, sizeof t.up_mode, "%s", t.inverting ? other_sideband(mode) : mode);
    }
    if (strcmp(word[8], "-") != 0) {
        double tone;
        if (!plain_number(word[8], &tone) || tone <= 0 || tone > highest_tone)
            return "the tone is not one of Hz";
        t.tone = tone;
    }
    return "";
}

static int read_hand_made(FILE *f, const char *name)
{
    char line[line_size];
    int number = 0, kept = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        size_t length = strlen(line);
        int whole = length > 0 && line[length - 1] == '\n';
        if (!whole && !feof(f)) {   // a line too long: skipped to its end
            int c;
            while ((c = getc(f)) != EOF && c != '\n')
                ;
            report_line("Line %d of %s skipped: it is too long", number, name);
            continue;
        }
        entry e;
        int blank;
        const char *wrong = read_line(line, &e, &blank);
        if (wrong[0])
            report_line("Line %d of %s skipped: %s", number, name, wrong);
        else if (!blank)
            kept += keep(e);
    }
    return kept;
}

// A number of Hz from a SatNOGS field: 1 and its value; 0 when it is null
// or absent (*absent then 1) or not a sound frequency.
static int hertz(const json &record, const char *key, double *value, int *absent)
{
    *absent = 0;
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
        *absent = 1;
        return 0;
    }
    if (!it->is_number())
        return 0;
    double v = it->get<double>();
    if (!std::isfinite(v) || v <= 0 || v >= highest_mhz * mhz)
        return 0;
    *value = v;
    return 1;
}

static std::string text_of(const json &record, const char *key)
{
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One SatNOGS record: "" when it is taken (in *e) or left out as dead or
// inactive (*live 0), else what is wrong.
static const char *read_record(const json &record, entry *e, int *live)
{
    *live = 0;
    if (!record.is_object())
        return "not an object";
    auto number = record.find("norad_cat_id");
    if (number == record.end() || !number->is_number_integer() || number->get<long long>() < 1 ||
        number->get<long long>() > 999999999)
        return "no catalogue number";
    auto alive = record.find("alive");
    if (alive == record.end() || !alive->is_boolean())
        return "alive is not true or false";
    if (!alive->get<bool>() || text_of(record, "status") != "active")
        return "";
    *live = 1;
    *e = {};
    e->number = (long)number->get<long long>();
    transponder &t = e->t;
    int absent;
    if (!hertz(record, "downlink_low", &t.down_low, &absent))
        return "no downlink";
    if (!hertz(record, "downlink_high", &t.down_high, &absent)) {
        if (!absent)
            return "downlink_high is not a frequency";
        t.down_high = t.down_low;   // one frequency
    }
    if (hertz(record, "uplink_low", &t.up_low, &absent)) {
        if (!hertz(record, "uplink_high", &t.up_high, &absent)) {
            if (!absent)
                return "uplink_high is not a frequency";
            t.up_high = t.up_low;
        }
    } else if (!absent) {
        return "uplink_low is not a frequency";
    }
    if (t.down_high < t.down_low || t.up_high < t.up_low)
        return "a high edge is below its low edge";
    auto invert = record.find("invert");
    t.inverting = invert != record.end() && invert->is_boolean() && invert->get<bool>();
    // The label: the description's words joined by '-', cut to fit.
    std::string label = text_of(record, "description");
    size_t n = 0;
    for (size_t k = 0; k < label.size() && n + 1 < sizeof t.label; k++) {
        unsigned char c = (unsigned char)label[k];
        if (c > ' ' && c < 127)
            t.label[n++] = (char)c;
        else if (n > 0 && t.label[n - 1] != '-')
            t.label[n++] = '-';
    }
    while (n > 0 && t.label[n - 1] == '-')
        n--;
    t.label[n] = '\0';
    if (n == 0)
        snprintf(t.label, sizeof t.label, "%s", text_of(record, "type").empty() ? "-" : "transmitter");
    snprintf(t.down_mode, sizeof t.down_mode, "%s", hamlib_mode(text_of(record, "mode").c_str()));
    std::string up_mode = text_of(record, "uplink_mode");
    if (!up_mode.empty())
        snprintf(t.up_mode, sizeof t.up_mode, "%s", hamlib_mode(up_mode.c_str()));
    else
        snprintf(t.up_mode, sizeof t.up_mode, "%s", t.inverting ? other_sideband(t.down_mode) : t.down_mode);
    return "";
}

static int read_satnogs(const std::string &data, const char *name)
{
    json doc;
    try {
        doc = json::parse(data);
    } catch (const json::exception &e) {
        report_line("%s is no JSON array: %.48s", name, e.what());
        return 0;
    }
    if (!doc.is_array()) {
        report_line("%s is no JSON array of transmitters", name);
        return 0;
    }
    int kept = 0, position = 0;
    for (const json &record : doc) {
        position++;
        entry e;
        int live;
        const char *wrong = read_record(record, &e, &live);
        if (wrong[0])
            report_line("Record %d of %s skipped: %s", position, name, wrong);
        else if (live)
            kept += keep(e);
    }
    return kept;
}

int read_transponders(FILE *f, const char *name)
{
    int c;
    while ((c = getc(f)) != EOF && isspace(c))
        ;
    if (c == EOF)
        return 0;
    ungetc(c, f);
    if (c != '[')
        return read_hand_made(f, name);
    std::string data;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;)
        data.append(chunk, n);
    return read_satnogs(data, name);
}

int count_transponders(const char *data, size_t size)
{
    FILE *f = size ? fmemopen(const_cast<char *>(data), size, "r") : nullptr;
    if (!f)
        return 0;
    // Read as the tracker reads them, then let go: the entries past those
    // kept before are free again.
    const int before = entries;
    report_hush(1);
    read_transponders(f, "");
    report_hush(-1);
    fclose(f);
    const int kept = entries - before;
    entries = before;
    return kept;
}

void load_transponders(void)
{
    char path[path_size];
    if (file_count == 0) {
        // transponders.dat, then the lists of sources.dat that are there
        // (--update fetches them): a satellite the hand-made file gives
        // any transponders has only those.
        if (data_file("transponders.dat", path, sizeof path))
            if (FILE *f = fopen(path, "r")) {
                read_transponders(f, "transponders.dat");
                fclose(f);
            }
        source fetched[most_sources];
        const int n = present_sources(source_transponders, fetched, most_sources);
        for (int k = 0; k < n; k++)
            if (data_file(fetched[k].file, path, sizeof path))
                if (FILE *f = fopen(path, "r")) {
                    read_transponders(f, fetched[k].file);
                    fclose(f);
                }
        return;
    }
    for (int k = 0; k < file_count; k++) {
        const char *found = find_file(files[k], path, sizeof path);
        FILE *f = found ? fopen(found, "r") : nullptr;
        if (!f) {
            report_line("Cannot read %s: %s", files[k], found ? strerror(errno) : "its path is too long");
            continue;
        }
        read_transponders(f, files[k]);
        fclose(f);
    }
}

// Whether entry e is of the satellite `padded` (its name as the catalogue
// pads and cuts it) and `number`.
static int of_satellite(const entry &e, const char *padded, long number)
{
    if (e.number != 0)
        return e.number == number;
    char cut[name_length + 1];
    snprintf(cut, sizeof cut, "%-*.*s", name_length, name_length, e.satellite);
    return strcmp(cut, padded) == 0;
}

int transponders_of(const char *padded, long number, transponder *out, int room)
{
    auto of_it = [&](const entry &e) { return of_satellite(e, padded, number); };
    int hand_made = 0;
    for (int k = 0; k < entries; k++)
        if (of_it(table[k]) && table[k].hand_made)
            hand_made = 1;
    int n = 0;
    for (int k = 0; k < entries && n < room; k++)
        if (of_it(table[k]) && table[k].hand_made == hand_made)
            out[n++] = table[k].t;
    return n;
}

int transponders_kept(void)
{
    return entries;
}

const transponder &transponder_kept(int k)
{
    return table[k].t;
}

void transponders_reset(void)
{
    memset(files, 0, sizeof files);
    file_count = 0;
    memset(table, 0, sizeof table);
    entries = 0;
}
