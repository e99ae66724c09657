// One load of an element file in a process of its own, so that its time and
// peak memory can be measured from outside (tools/bench-load.sh): the
// catalogue's load of FILE for the list LIST, or the file only read, or the
// JSON or XML library's own reading of it, as a reader that wants every
// record's thirteen columns would write it.
//   usage: load_once (load LIST | read | simdjson | pugixml) FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pugixml.hpp>
#include <simdjson.h>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "model/omm.h"

static std::string whole(const char *path)
{
    std::string text;
    FILE *f = fopen(path, "r");
    if (!f)
        return text;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

// simdjson's on-demand reading of every record's columns, by name.
static long simdjson_read(const char *path)
{
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path).get(text))
        return -1;
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    if (parser.iterate(text).get(doc))
        return -1;
    long seen = 0;
    for (auto object : doc.get_array()) {
        simdjson::ondemand::object o;
        if (object.get_object().get(o))
            return -1;
        for (const char *name : omm_column_name) {
            simdjson::ondemand::value v;
            if (o.find_field_unordered(name).get(v))
                continue;
            std::string_view s;
            double d;
            if (v.get_string().get(s) == simdjson::SUCCESS)
                seen += (long)s.size();
            else if (v.get_double().get(d) == simdjson::SUCCESS)
                seen++;
        }
    }
    return seen;
}

// pugixml's own parse with its minimal options, in place.
static long pugixml_read(const char *path)
{
    std::string text = whole(path);
    pugi::xml_document doc;
    return doc.load_buffer_inplace(&text[0], text.size(), pugi::parse_minimal) ? (long)text.size() : -1;
}

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "load") == 0) {
        FILE *list = fopen(argv[2], "r"), *keps = fopen(argv[3], "r");
        FILE *quiet = fopen("/dev/null", "w");
        if (!list || !keps || !quiet)
            return 1;
        const char *name = "keps";
        load_catalogue_files(list, 1, &keps, &name, quiet);
        report_stop();
        printf("%d\n", (int)birds);
        return 0;
    }
    if (argc != 3)
        return 2;
    long got = strcmp(argv[1], "read") == 0       ? (long)whole(argv[2]).size()
               : strcmp(argv[1], "simdjson") == 0 ? simdjson_read(argv[2])
               : strcmp(argv[1], "pugixml") == 0  ? pugixml_read(argv[2])
                                                  : -2;
    printf("%ld\n", got);
    return got < 0;
}
