/*
 * Builds fixtures for tests: in-memory streams, scratch folders, checksummed two-line element sets
 * and a loaded catalogue. The set builders stack up: set_over and geo_set turn a place on the
 * ground into orbital angles through sidereal_degrees, made_set prints the angles in fixed
 * columns, and with_checksum ends each line. The loaders pass such text through text_stream to
 * load_catalogue, so a test gets its satellites by way of the ordinary parser.
 */
#include "helpers.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "console/table/cycle.h"

#include <arpa/inet.h>
#include <ftw.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FILE *text_stream(const std::string &text)
{
    // fmemopen cannot take an empty buffer: read an empty file instead.
    if (text.empty())
        return fopen("/dev/null", "r");
    // A buffer of the stream's own, freed by fclose, the text copied into
    // it: the caller's text may be a temporary, gone before the stream is
    // read (a byte more, which the stream may keep for a terminating null).
    FILE *f = fmemopen(nullptr, text.size() + 1, "w+");
    // The seek back to the start lets the caller read what was just written, and flushes it, so a
    // failed write shows here and gives a null stream.
    if (f && (fwrite(text.data(), 1, text.size(), f) != text.size() || fseek(f, 0, SEEK_SET) != 0)) {
        fclose(f);
        f = nullptr;
    }
    return f;
}

temp_dir::temp_dir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/birdwatch-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    // FTW_DEPTH visits a folder's contents before the folder, which remove can only delete when
    // empty; FTW_PHYS removes a symbolic link itself, not what it points to.
    nftw(path.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); },
         8, FTW_DEPTH | FTW_PHYS);
}

void temp_dir::write(const std::string &name, const std::string &text) const
{
    std::ofstream(file(name), std::ios::binary) << text;
}

std::string read_file(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, with no error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string with_checksum(std::string line)
{
    int sum = 0;
    // A digit counts its value, a minus sign 1, anything else 0; a sum of 47 ends the line in 7.
    for (size_t c = 0; c < 68 && c < line.size(); c++)
        sum += isdigit((unsigned char)line[c]) ? line[c] - '0' : line[c] == '-';
    line.resize(68, ' ');
    return line + char('0' + sum % 10);
}

std::string iss_line1(const std::string &number, const std::string &epoch)
{
    return with_checksum("1 " + number + "U 98067A   " + epoch + "  .00004674  00000+0  90938-4 0  999");
}

std::string iss_line2(const std::string &number)
{
    return with_checksum("2 " + number + "  51.6312 209.2135 0007395  72.8625 287.3173 15.4963936859715");
}

std::string iss_set(const std::string &number, const std::string &epoch)
{
    return iss_line1(number, epoch) + "\n" + iss_line2(number) + "\n";
}

std::string made_set(int number, double epoch, double incl, double raan, double ecc, double argp,
                     double anomaly, double motion)
{
    time_t whole = (time_t)floor(epoch);
    struct tm t = {};
    gmtime_r(&whole, &t);
    // Day of the year counted from 1: noon on January 1 gives 1.5, printed as 001.50000000.
    double epoch_day = t.tm_yday + 1 + (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec + (epoch - whole)) / 86400;
    char line1[80], line2[80];
    snprintf(line1, sizeof line1, "1 %05dU 26001A   %02d%012.8f  .00000000  00000-0  00000-0 0  999", number,
             t.tm_year % 100, epoch_day);
    // The eccentricity is printed as seven digits without its decimal point: 0.0007395 becomes
    // 0007395. The double fmod brings an angle into 0 to 360, so -30 becomes 330.
    snprintf(line2, sizeof line2, "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f    1", number, incl,
             fmod(fmod(raan, 360) + 360, 360), (int)lround(ecc * 1e7), fmod(fmod(argp, 360) + 360, 360),
             fmod(fmod(anomaly, 360) + 360, 360), motion);
    return with_checksum(line1) + "\n" + with_checksum(line2) + "\n";
}

double sidereal_degrees(double unix_time)
{
    // 7306 days lead from 1950 Jan 0.0 to the start of 1970.
    double days = unix_time / 86400 + 7306;
    return fmod(1.72944494 + 6.3003880987 * days, 6.28318530717959) * 180 / M_PI;
}

std::string set_over(int number, double epoch, double lat, double lon, double incl, double motion)
{
    const double r = M_PI / 180;
    // asin stays within -90 to 90 degrees, the northbound half of the orbit. Latitude 30 at
    // inclination 45 gives u = 45 and along = 35.26.
    double u = asin(sin(lat * r) / sin(incl * r));               // argument of latitude
    double along = atan2(sin(u) * cos(incl * r), cos(u)) / r;    // right ascension past the node
    double raan = sidereal_degrees(epoch) + lon - along;
    return made_set(number, epoch, incl, raan, 0, 0, u / r, motion);
}

std::string geo_set(int number, double epoch, double lon)
{
    // With inclination, node and perigee all 0, the anomaly alone is the satellite's right
    // ascension.
    return made_set(number, epoch, 0, 0, 0, 0, sidereal_degrees(epoch) + lon, 1.00273791);
}

void load_texts(const std::string &list, const std::string &keps)
{
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    table_fit();   // the table's memory of each satellite, as tracking sizes it
    fclose(l);
    fclose(e);
}

void load_numbered(const std::string &sets, int n)
{
    std::string list;
    for (int k = 0; k < n; k++)
        list += "T" + std::to_string(k) + " " + std::to_string(90001 + k) + "\n";
    FILE *l = text_stream(list), *e = text_stream(sets), *quiet = fopen("/dev/null", "w");
    load_catalogue(l, e, quiet);
    fclose(l);
    fclose(e);
    report_stop();
    fclose(quiet);
}

int freed_port(void)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // Port 0 in the zeroed address makes the system choose one, which getsockname reads back.
    if (s < 0 || bind(s, (sockaddr *)&a, sizeof a) != 0 || getsockname(s, (sockaddr *)&a, &n) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    close(s);
    return ntohs(a.sin_port);
}
