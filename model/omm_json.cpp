// OMM in JSON as CelesTrak and Space-Track serve it: an array of objects
// keyed by the column names, values as numbers or as strings (both occur).
// Read by simdjson's on-demand parser, which looks at each value once
// without building a tree; a file it refuses is parsed again by
// nlohmann-json, whose verdict and words (the line and column of a fault)
// the messages give.  Only this file knows either library.
#include <cstdio>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "model/omm.h"

using json = nlohmann::json;
namespace od = simdjson::ondemand;

static_assert(simdjson::SIMDJSON_PADDING <= omm_padding, "the text's padding is what the parser reads past its end");

constexpr int fault_size = 160;
constexpr int key_size = 24;   // bytes of a key looked at for a column's name, the longest 17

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

// The whole file as a tree: for a file the on-demand reading refused.
static int read_tree(const char *data, size_t size, const omm_handler *to)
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
        if (omm_wanted(to, &r))
            to->record(&r);
        records++;
    }
    return records;
}

// The column a key names, or -1 (-2: a bad escape).  The raw key runs to
// its closing quote; one with an escape in it is unescaped first.  In
// `plain`, the raw key's length when it has no escape and is short enough
// to be a column's name, else 0.
static int column_of(od::field &field, int *plain)
{
    const char *raw = field.key().raw();
    int n = 0;
    while (n < key_size && raw[n] != '"' && raw[n] != '\\')
        n++;
    *plain = n < key_size && raw[n] == '"' ? n : 0;
    std::string_view key(raw, (size_t)n);
    if (n < key_size && raw[n] == '\\') {
        if (field.unescaped_key().get(key) != simdjson::SUCCESS)
            return -2;
    } else if (n == key_size) {
        return -1;   // longer than any column's name
    }
    // Told apart by length and first letter before the names are compared.
    static size_t length[omm_columns];
    if (!length[0])
        for (int c = 0; c < omm_columns; c++)
            length[c] = strlen(omm_column_name[c]);
    for (int c = 0; c < omm_columns; c++)
        if (key.size() == length[c] && key[0] == omm_column_name[c][0] &&
            memcmp(key.data(), omm_column_name[c], length[c]) == 0)
            return c;
    return -1;
}

// A string's text as it stands in the file, between its quotes: the token
// runs to the next one, blanks included.
static std::string_view quoted(od::value &value)
{
    std::string_view token = value.raw_json_token();
    size_t n = token.size();
    while (n > 0 && token[n - 1] != '"')
        n--;
    return n >= 2 ? token.substr(1, n - 2) : std::string_view();
}

// Whether a string holds an escape: only then is it read through the
// parser (which checks and undoes escapes); else its text is the file's.
static int escaped(od::value &value)
{
    std::string_view text = quoted(value);
    return memchr(text.data(), '\\', text.size()) != nullptr;
}

// Reads a value the records do not use, to find a fault in it as the tree's
// parser would: every scalar as its kind (a string's escapes too), arrays
// and objects through.
static simdjson::error_code check(od::value value, int depth)
{
    od::json_type type;
    if (auto e = value.type().get(type))
        return e;
    if (depth > 64)
        return simdjson::DEPTH_ERROR;
    switch (type) {
    case od::json_type::array: {
        od::array a;
        if (auto e = value.get_array().get(a))
            return e;
        for (auto element : a) {
            od::value v;
            if (auto e = element.get(v))
                return e;
            if (auto e2 = check(v, depth + 1))
                return e2;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::object: {
        od::object o;
        if (auto e = value.get_object().get(o))
            return e;
        for (auto field : o) {
            od::field f;
            if (auto e = std::move(field).get(f))
                return e;
            if (auto e2 = check(f.value(), depth + 1))
                return e2;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::number:
        return value.get_double().error();
    case od::json_type::string:
        return escaped(value) ? value.get_string().error() : simdjson::SUCCESS;
    case od::json_type::boolean:
        return value.get_bool().error();
    case od::json_type::null: {
        bool null = false;
        if (auto e = value.is_null().get(null))
            return e;
        return null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::TAPE_ERROR;
}

// One column's value into the record, as read_tree's take() reads it.
static simdjson::error_code take(od::value value, omm_value *v)
{
    od::json_type type;
    if (auto e = value.type().get(type))
        return e;
    switch (type) {
    case od::json_type::string: {
        std::string_view s = quoted(value);
        if (memchr(s.data(), '\\', s.size()))
            if (auto e = value.get_string().get(s))
                return e;
        v->text = s.data();
        v->length = (int)s.size();
        v->kind = omm_text;
        return simdjson::SUCCESS;
    }
    case od::json_type::number:
        v->kind = omm_number;
        return value.get_double().get(v->number);
    case od::json_type::null:
        v->kind = omm_absent;
        return check(value, 0);
    default:
        v->text = "";   // an array, an object or a truth value: no number
        v->length = 0;
        v->kind = omm_text;
        return check(value, 0);
    }
}

// The keys of the object read last, by their place in it: a file's objects
// mostly give their keys in one order, and a key that is the one of the
// same place before (to its closing quote, so with no escape in it) is
// known without a look at the columns' names.
constexpr int places_kept = 32;
struct place_key {
    char text[key_size];
    int length;   // 0: none kept
    int column;   // as column_of gives it
};
static place_key last_keys[places_kept];

static int column_at(od::field &field, int place)
{
    const char *raw = field.key().raw();   // the padding follows the file: a key's length may be read past
    place_key *k = place < places_kept ? &last_keys[place] : nullptr;
    if (k && k->length && memcmp(raw, k->text, (size_t)k->length) == 0 && raw[k->length] == '"')
        return k->column;
    int plain;
    const int c = column_of(field, &plain);
    if (k && c >= -1) {
        k->length = plain;
        memcpy(k->text, raw, (size_t)plain);
        k->column = c;
    }
    return c;
}

// One object into the record; its other keys' values checked.
static simdjson::error_code read_object(od::object object, omm_record *r)
{
    for (auto &v : r->value)
        v.kind = omm_absent;
    int place = 0;
    for (auto found : object) {
        od::field field;
        if (auto e = std::move(found).get(field))
            return e;
        const int c = column_at(field, place++);
        if (c == -2)
            return simdjson::STRING_ERROR;
        // A key given twice: the last value stands, as in the tree.
        if (auto e = c >= 0 ? take(field.value(), &r->value[c]) : check(field.value(), 0))
            return e;
    }
    return simdjson::SUCCESS;
}

// The records of the file, held until the whole file has read: 0 when it
// has not (nothing is handed on then).
static int read_on_demand(const char *data, size_t size, const omm_handler *to, od::parser &parser,
                          std::vector<omm_record> &kept, int *records)
{
    od::document doc;
    if (parser.iterate(data, size, size + omm_padding).get(doc))
        return 0;
    od::json_type type;
    if (doc.type().get(type))
        return 0;
    omm_record r;
    *records = 0;
    if (type == od::json_type::object) {
        od::object object;
        if (doc.get_object().get(object) || read_object(object, &r))
            return 0;
        if (omm_wanted(to, &r))
            kept.push_back(r);
        *records = 1;
    } else if (type == od::json_type::array) {
        od::array array;
        if (doc.get_array().get(array))
            return 0;
        for (auto element : array) {
            od::value v;
            od::json_type t;
            if (element.get(v) || v.type().get(t))
                return 0;
            if (t != od::json_type::object) {
                if (check(v, 0))
                    return 0;
                continue;
            }
            od::object object;
            if (v.get_object().get(object) || read_object(object, &r))
                return 0;
            if (omm_wanted(to, &r))
                kept.push_back(r);
            ++*records;
        }
    } else {
        return 0;
    }
    // Nothing may follow the array or the object.
    const char *after = nullptr;
    return doc.current_location().get(after) == simdjson::OUT_OF_BOUNDS;
}

int omm_read_json(const char *data, size_t size, const omm_handler *to)
{
    // The byte order mark, which the tree's parser skips too.
    if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        data += 3, size -= 3;
    od::parser parser;
    std::vector<omm_record> kept;
    int records = 0;
    if (!read_on_demand(data, size, to, parser, kept, &records))
        return read_tree(data, size, to);
    for (const omm_record &r : kept)
        to->record(&r);
    return records;
}
