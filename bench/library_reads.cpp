// The JSON and XML libraries' own reading of a whole catalogue: what the
// loads are measured against.
#include "bench/library_reads.h"

#include <cstdio>
#include <string>

#include <pugixml.hpp>
#include <simdjson.h>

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
long simdjson_read(const char *path)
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
long pugixml_read(const char *path)
{
    std::string text = whole(path);
    pugi::xml_document doc;
    return doc.load_buffer_inplace(&text[0], text.size(), pugi::parse_minimal) ? (long)text.size() : -1;
}

long file_read(const char *path)
{
    return (long)whole(path).size();
}
