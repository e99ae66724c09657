#include "helpers.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <ftw.h>
#include <unistd.h>

FILE *text_stream(const std::string &text)
{
    // fmemopen cannot take an empty buffer: read an empty file instead.
    if (text.empty())
        return fopen("/dev/null", "r");
    return fmemopen(const_cast<char *>(text.data()), text.size(), "r");
}

temp_dir::temp_dir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/birdwatch-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    nftw(path.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); },
         8, FTW_DEPTH | FTW_PHYS);
}

void temp_dir::write(const std::string &name, const std::string &text) const
{
    std::ofstream(file(name), std::ios::binary) << text;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string with_checksum(std::string line)
{
    int sum = 0;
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
