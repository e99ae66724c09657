// OMM in XML as CelesTrak serves it: <ndm> holding <omm> elements (or an
// <omm> alone, as a file of one message), each
// with body/segment/metadata (OBJECT_NAME, OBJECT_ID), body/segment/data/
// meanElements (EPOCH and the six elements) and body/segment/data/
// tleParameters (EPHEMERIS_TYPE, NORAD_CAT_ID, BSTAR, MEAN_MOTION_DOT,
// MEAN_MOTION_DDOT, ...).  Parsed by pugixml with its minimal options, one
// message at a time: a tree of the whole file takes some four times its
// size, one message's a few kilobytes.  A file whose messages cannot be
// told apart so plainly (a document type, comments, sections or another
// element among them, a fault) is parsed whole, as the one reading whose
// records and words for a fault stand.  Only this file knows pugixml.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "model/omm.h"

constexpr int fault_size = 160;

// The parts of a segment, and the columns each holds in the order
// CelesTrak writes them, so that each is found a step after the last.
enum part { metadata, mean_elements, tle_parameters, parts };
static const signed char columns_of[parts][8] = {
    {omm_object_name, -1},
    {omm_epoch, omm_mean_motion, omm_eccentricity, omm_inclination, omm_ra_of_asc_node, omm_arg_of_pericenter,
     omm_mean_anomaly, -1},
    {omm_ephemeris_type, omm_norad_cat_id, omm_bstar, omm_mean_motion_dot, omm_mean_motion_ddot, -1},
};

static int blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first element named `name` from `n` on among its siblings: the
// first letters told apart before the names are compared.
static pugi::xml_node from_on(pugi::xml_node n, const char *name)
{
    for (; n; n = n.next_sibling()) {
        const char *has = n.name();
        if (has[0] == name[0] && strcmp(has, name) == 0)
            return n;
    }
    return n;
}

static pugi::xml_node child(pugi::xml_node parent, const char *name)
{
    return from_on(parent.first_child(), name);
}

// The element of `part` named for column c: looked for from `after` on,
// then from the start, for a file in another order.
static pugi::xml_node element(pugi::xml_node part_node, pugi::xml_node *after, int c)
{
    const char *name = omm_column_name[c];
    pugi::xml_node n = from_on(*after, name);
    if (!n)
        return child(part_node, name);
    *after = n.next_sibling();
    return n;
}

// The line of byte `offset` of the text, from 1.
static int line_at(const char *data, size_t size, ptrdiff_t offset)
{
    int line = 1;
    for (ptrdiff_t k = 0; k < offset && (size_t)k < size; k++)
        line += data[k] == '\n';
    return line;
}

// The columns of one message, from the tree.
static void read_message(pugi::xml_node omm, omm_record *r)
{
    pugi::xml_node segment = child(child(omm, "body"), "segment");
    pugi::xml_node data_node = child(segment, "data");
    const pugi::xml_node part_node[parts] = {child(segment, "metadata"), child(data_node, "meanElements"),
                                             child(data_node, "tleParameters")};
    for (int p = 0; p < parts; p++) {
        pugi::xml_node after = part_node[p].first_child();
        for (const signed char *c = columns_of[p]; *c >= 0; c++) {
            pugi::xml_node n = element(part_node[p], &after, *c);
            omm_value &v = r->value[*c];
            if (!n) {
                v.kind = omm_absent;
                continue;
            }
            // One piece of text, or none: text cut by a comment, an
            // element or an instruction (which the parse leaves out,
            // splitting the text around it) is no value.
            pugi::xml_node inside = n.first_child();
            if (inside && (inside.type() != pugi::node_pcdata || inside.next_sibling())) {
                v.kind = omm_pieces;
                continue;
            }
            // Blanks and line ends around the text are layout.
            const char *text = n.child_value();
            while (blank(*text))
                text++;
            size_t n_text = strlen(text);
            while (n_text > 0 && blank(text[n_text - 1]))
                n_text--;
            v.text = text;
            v.length = (int)n_text;
            v.kind = omm_text;
        }
    }
}

// The whole file as one tree.
static int read_tree(char *data, size_t size, const omm_handler *to)
{
    // Parsed where it lies, without a copy of the text, and without the work
    // no column needs: entities (a name's "&amp;": the list gives the names),
    // line ends within text, comments and declarations are left as they are.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer_inplace(data, size, pugi::parse_minimal, pugi::encoding_utf8);
    if (!parsed) {
        char text[fault_size];
        snprintf(text, sizeof text, "line %d: %s", line_at(data, size, parsed.offset), parsed.description());
        to->fault(text);
        return 0;
    }
    int records = 0;
    omm_record r;
    // The messages of an <ndm>, or a file of one <omm>.
    pugi::xml_node messages = child(doc, "ndm");
    if (!messages)
        messages = doc;
    for (pugi::xml_node omm = child(messages, "omm"); omm; omm = from_on(omm.next_sibling(), "omm")) {
        read_message(omm, &r);
        if (omm_wanted(to, &r))
            to->record(&r);
        records++;
    }
    return records;
}


static const char *after_blanks(const char *p, const char *end)
{
    while (p < end && blank(*p))
        p++;
    return p;
}

// Past the first `mark` from p on, or nullptr.
static const char *past(const char *p, const char *end, const char *mark)
{
    const size_t n = strlen(mark);
    const void *at = memmem(p, (size_t)(end - p), mark, n);
    return at ? static_cast<const char *>(at) + n : nullptr;
}

// Past a tag's closing '>' from p on (quoted values may hold one), or nullptr.
static const char *tag_end(const char *p, const char *end)
{
    for (char quote = 0; p < end; p++) {
        if (quote)
            quote = *p == quote ? 0 : quote;
        else if (*p == '"' || *p == '\'')
            quote = *p;
        else if (*p == '>')
            return p + 1;
    }
    return nullptr;
}

// Past the declaration, instructions, comments and blanks from p on (where
// the plain form allows them: before and after the root).
static const char *past_misc(const char *p, const char *end)
{
    for (;;) {
        p = after_blanks(p, end);
        const char *next = nullptr;
        if (end - p >= 4 && memcmp(p, "<!--", 4) == 0)
            next = past(p + 4, end, "-->");
        else if (end - p >= 2 && memcmp(p, "<?", 2) == 0)
            next = past(p + 2, end, "?>");
        if (!next)
            return p;
        p = next;
    }
}

// Whether `name` opens at p, as a start tag's name.
static int opens(const char *p, const char *end, const char *name)
{
    const size_t n = strlen(name);
    return (size_t)(end - p) > n + 1 && p[0] == '<' && memcmp(p + 1, name, n) == 0 &&
           (blank(p[n + 1]) || p[n + 1] == '>');
}

// A record kept until the whole file has read, its texts in `texts` (by
// offset: the buffer grows).
struct kept_record {
    omm_record r;
    size_t at[omm_columns];
};

// The plain form, one message at a time: an <ndm> holding only <omm>
// messages and blanks, each message without a comment, an instruction, a
// section or a message inside it, the file before and after the <ndm> only
// a declaration, instructions, comments and blanks.  Each message is parsed
// from a copy, so that the file stays as it was for a reading whole.
// Returns 0 when the file is not of that form or a message does not parse,
// having handed on nothing.
static int read_messages(const char *data, size_t size, const omm_handler *to, int *records)
{
    const char *p = data, *end = data + size;
    if (size >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;   // a UTF-8 byte order mark
    p = past_misc(p, end);
    if (!opens(p, end, "ndm"))
        return 0;
    p = tag_end(p, end);
    if (!p || p[-2] == '/')
        return 0;
    std::vector<char> copy;
    std::vector<kept_record> kept;
    std::string texts;
    pugi::xml_document doc;
    *records = 0;
    for (;;) {
        p = after_blanks(p, end);
        if (end - p >= 6 && memcmp(p, "</ndm", 5) == 0 && (p[5] == '>' || blank(p[5])))
            break;
        if (!opens(p, end, "omm"))
            return 0;
        const char *close = past(p, end, "</omm>");
        if (!close)
            return 0;
        const char *inner = p + 4;
        const size_t n = (size_t)(close - p);
        if (memmem(inner, n - 4, "<!", 2) || memmem(inner, n - 4, "<?", 2) || memmem(inner, n - 4, "<omm", 4))
            return 0;
        copy.assign(p, close);
        if (!doc.load_buffer_inplace(copy.data(), copy.size(), pugi::parse_minimal, pugi::encoding_utf8))
            return 0;
        pugi::xml_node omm = doc.first_child();
        if (!omm || omm.next_sibling() || strcmp(omm.name(), "omm") != 0)
            return 0;
        omm_record r;
        read_message(omm, &r);
        if (omm_wanted(to, &r)) {
            kept_record k{r, {}};
            for (int c = 0; c < omm_columns; c++)
                if (r.value[c].kind == omm_text) {
                    k.at[c] = texts.size();
                    texts.append(r.value[c].text, (size_t)r.value[c].length);
                }
            kept.push_back(k);
        }
        ++*records;
        p = close;
    }
    p = tag_end(p, end);
    if (!p || past_misc(p, end) != end)
        return 0;
    for (kept_record &k : kept) {
        for (int c = 0; c < omm_columns; c++)
            if (k.r.value[c].kind == omm_text)
                k.r.value[c].text = texts.data() + k.at[c];
        to->record(&k.r);
    }
    return 1;
}

int omm_read_xml(char *data, size_t size, const omm_handler *to)
{
    int records = 0;
    if (read_messages(data, size, to, &records))
        return records;
    return read_tree(data, size, to);
}
