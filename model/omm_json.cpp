// OMM in JSON as CelesTrak and Space-Track serve it: an array of objects
// keyed by the column names, values as numbers or as strings (both occur).
// Parsed by nlohmann-json; only this file knows it.
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "model/omm.h"

using json = nlohmann::json;

constexpr int fault_size = 160;

// The value of one key into a column of the record.
static void take(const json &value, omm_value *v)
{
    v->kind = omm_absent;
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        v->text = s.data();
        v->length = (int)s.size();
        v->kind = omm_text;
    } else if (value.is_number()) {
        v->number = value.get<double>();
        v->kind = omm_number;
    } else if (!value.is_null()) {
        v->text = "";   // an array, an object or a truth value: no number
        v->length = 0;
        v->kind = omm_text;
    }
}

int omm_read_json(const char *data, size_t size, const omm_handler *to)
{
    json doc;
    try {
        doc = json::parse(data, data + size);
    } catch (const json::exception &e) {
        // The library's text, less its own prefix: "parse error at line 3,
        // column 5: syntax error while parsing ...", or "number overflow
        // parsing '1e999'".
        const char *what = e.what();
        const char *at = strchr(what, ']');
        at = at ? at + 1 + (at[1] == ' ') : what;
        char text[fault_size];
        snprintf(text, sizeof text, "%s", at);
        to->fault(text);
        return 0;
    }
    // A single object is taken as an array of one.
    if (doc.is_object())
        doc = json::array({std::move(doc)});
    if (!doc.is_array())
        return 0;
    int records = 0;
    omm_record r;
    for (const json &object : doc) {
        if (!object.is_object())
            continue;
        for (int c = 0; c < omm_columns; c++) {
            auto found = object.find(omm_column_name[c]);
            if (found == object.end())
                r.value[c].kind = omm_absent;
            else
                take(*found, &r.value[c]);
        }
        to->record(&r);
        records++;
    }
    return records;
}
