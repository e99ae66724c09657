// Loading of the satellite catalogue from "sat-id.dat" and "keps.dat".
#include "catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../model/constants.h"
#include "../model/conv.h"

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
int16_t birds;

constexpr int keps_line = 80;        // line buffers of the element file
constexpr int keps_read = 79;        // fgets size: 78 characters a piece

// Index of the list by catalogue number, for the owner search: entries sorted
// by number and then by list position, with the number each was listed with
// (their id turns 0 once loaded).
static int16_t by_number[max_birds];
static int32_t listed_number[max_birds];

constexpr int word_size = 64;   // longer words are cut; no field needs more

// The list is read a word at a time.  A word of which only the front reads
// as a number leaves its rest here, to be read as the next word, as the
// standard "%d %lf" conversions would leave it.
static char rest[word_size];

// The next word into `word`: the rest left over, else the next word of the
// file, cut to size - 1 characters.  0 at the end of the list.
static int next_word(FILE *sat_id, char *word, int size)
{
    if (rest[0]) {
        snprintf(word, size, "%s", rest);
        rest[0] = '\0';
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

// Puts back what follows the number at `end` of `word` (all of it when no
// number was read); returns whether a number was read.
static int keep_rest(const char *word, const char *end)
{
    snprintf(rest, sizeof rest, "%s", end);
    return end != word;
}

// Reads one entry of the list into entry `birds`.  Returns 0 at the end of
// the list, 1 when an entry was read (kept or not).
static int read_entry(FILE *sat_id, FILE *report)
{
    bird_record *b = &bird[birds];
    char word[word_size];
    char *end;

    if (!next_word(sat_id, word, sizeof word))
        return 0;
    snprintf(b->name, sizeof b->name, "%-*.*s", name_length, name_length, word);

    if (!next_word(sat_id, word, sizeof word))
        return 0;   // a last name without a number is no entry
    long number = strtol(word, &end, 10);
    if (!keep_rest(word, end)) {
        // The word is the next entry's name.
        fprintf(report, " \n No catalogue number for %s in SAT-ID.DAT", b->name);
        return 1;
    }
    b->id = number >= 1 && number <= max_number ? (int32_t)number : no_number;

    // The frequency is a plain decimal number: a name such as "INFO" or
    // "NAN-1" is not read as infinity or not-a-number.
    freq[birds] = 0;
    if (next_word(sat_id, word, sizeof word)) {
        bool decimal = strchr("0123456789+-.", word[0]) != nullptr;
        double f = decimal ? strtod(word, &end) : 0;
        if (!decimal || !std::isfinite(f))
            end = word;
        if (keep_rest(word, end))
            freq[birds] = f;
    }
    birds++;
    return 1;
}

static void read_list(FILE *sat_id, FILE *report)
{
    birds = 0;
    rest[0] = '\0';
    while (birds < max_birds && read_entry(sat_id, report))
        ;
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

// Hands the two lines to the reader through a stream in memory, converts the
// set to model units and files it in entry m.
static void load_set(int m, const char *first, const char *second, FILE *report)
{
    char both[2 * keps_line];
    size_t n = (size_t)snprintf(both, sizeof both, "%s%s", first, second);

    FILE *keps_temp = fmemopen(both, n, "r");
    if (!keps_temp)
        return;   // out of memory: the satellite stays without a set
    convert(keps_temp);
    fclose(keps_temp);
    bird[m].id = 0;

    xnodeo = de2ra * xnodeo;
    omegao = de2ra * omegao;
    xmo = de2ra * xmo;
    xincl = de2ra * xincl;
    double temp = twopi / xmnpda / xmnpda;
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
    fprintf(report, " \r Loading data for satellite %s        ", bird[m].name);
}

static void scan_keps(FILE *keps_data, FILE *report)
{
    char dummy[2][keps_line];

    index_list();
    while (fgets(dummy[0], keps_read, keps_data)) {
        int32_t number = line_number(dummy[0]);
        int m = number > 0 ? owner(number) : -1;
        if (m < 0)
            continue;
        // A first line with nothing after it is not a set.
        if (!fgets(dummy[1], keps_read, keps_data))
            break;
        load_set(m, dummy[0], dummy[1], report);
    }
}

static void compact(FILE *report)
{
    int j = 0;
    for (int k = 0; k < birds; k++) {
        if (bird[k].id != 0) {
            fprintf(report, " \n No Keplerian Data for %s found in KEPS.DAT", bird[k].name);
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
        bird[j] = bird[k];
        freq[j] = freq[k];
        j++;
    }
    birds = (int16_t)j;
}

void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report)
{
    read_list(sat_id, report);
    scan_keps(keps_data, report);
    compact(report);
}
