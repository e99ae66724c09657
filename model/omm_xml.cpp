// OMM in XML as CelesTrak serves it: <ndm> holding <omm> elements (or an
// <omm> alone, as a file of one message), each
// with body/segment/metadata (OBJECT_NAME, OBJECT_ID), body/segment/data/
// meanElements (EPOCH and the six elements) and body/segment/data/
// tleParameters (EPHEMERIS_TYPE, NORAD_CAT_ID, BSTAR, MEAN_MOTION_DOT,
// MEAN_MOTION_DDOT, ...).  Read as a stream by libexpat, which keeps no
// tree: the columns' text is taken where it lies in the file, between the
// tags that expat reports.  A file expat refuses (or one that declares
// entities of its own) is parsed again whole by pugixml, whose reading, and
// words for a fault, stand: expat is the stricter of the two.  Only this
// file knows either library.
#include <cstdio>
#include <cstring>
#include <vector>

#include <expat.h>
#include <pugixml.hpp>

#include "model/omm.h"

constexpr int fault_size = 160;
constexpr int xml_piece = 1 << 16;   // bytes handed to expat at a time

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

// The whole file as a tree: for a file the stream reader refused.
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
        pugi::xml_node segment = child(child(omm, "body"), "segment");
        pugi::xml_node data_node = child(segment, "data");
        const pugi::xml_node part_node[parts] = {child(segment, "metadata"), child(data_node, "meanElements"),
                                                 child(data_node, "tleParameters")};
        for (int p = 0; p < parts; p++) {
            pugi::xml_node after = part_node[p].first_child();
            for (const signed char *c = columns_of[p]; *c >= 0; c++) {
                pugi::xml_node n = element(part_node[p], &after, *c);
                omm_value &v = r.value[*c];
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
        if (omm_wanted(to, &r))
            to->record(&r);
        records++;
    }
    return records;
}

// The stream reader's state: where it is in the file's elements, the
// columns found in the message being read, the records kept.
struct found_column {
    int column;
    int ordinal;   // among the elements of its part
    omm_value value;
};
struct stream {
    XML_Parser parser;
    const char *data;
    const omm_handler *to;
    int depth;                 // of the element open, the root's 1
    int omm_depth;             // the messages': 2 under <ndm>, 1 alone
    int in_omm, in_body, in_segment, in_data;   // the depth of each (the first of its name), or 0
    int had_body, had_segment, had_metadata, had_data, had_part[parts];
    int part, part_depth, ordinal;              // the part open (or -1), its depth, its elements so far
    int column, column_depth;                   // the column element open (or -1)
    int pieces, texts;                          // in it: cut by an element; text runs not blank
    ptrdiff_t run_from;                         // where its text run began; -1 within a CDATA section
    const char *text;
    int length;
    int refused;                                // entities declared: the tree's reading is taken
    std::vector<found_column> found;
    std::vector<omm_record> kept;
    int records;
};

static ptrdiff_t here(stream *s)
{
    return (ptrdiff_t)XML_GetCurrentByteIndex(s->parser);
}

static ptrdiff_t past_here(stream *s)
{
    return here(s) + XML_GetCurrentByteCount(s->parser);
}

// The text from the column's last markup to `to`: a run that is not blank
// counts (pugixml leaves blank ones out).
static void end_run(stream *s, ptrdiff_t to)
{
    if (s->column < 0 || s->depth != s->column_depth || s->run_from < 0)
        return;
    const char *a = s->data + s->run_from, *b = s->data + to;
    while (a < b && blank(*a))
        a++;
    while (b > a && blank(b[-1]))
        b--;
    if (a < b && s->texts++ == 0) {
        s->text = a;
        s->length = (int)(b - a);
    }
}

// The part an element of `name` opens at this depth, or -1.
static int part_named(stream *s, const char *name)
{
    const int d = s->depth - s->in_omm;   // 1: body, 2: segment, 3: metadata or data, 4: data's parts
    if (d == 3 && s->in_segment && !s->had_metadata && strcmp(name, "metadata") == 0)
        return s->had_metadata = 1, metadata;
    if (d == 4 && s->in_data) {
        for (int p : {mean_elements, tle_parameters})
            if (!s->had_part[p] && strcmp(name, p == mean_elements ? "meanElements" : "tleParameters") == 0)
                return s->had_part[p] = 1, p;
    }
    return -1;
}

// The message's columns as the tree's reading finds them: each the first
// of its name from the element after the last column found in its part,
// else the first of its name in the part.
static void record_of(stream *s, omm_record *r)
{
    for (auto &v : r->value)
        v.kind = omm_absent;
    for (int p = 0; p < parts; p++) {
        int after = 0;
        for (const signed char *c = columns_of[p]; *c >= 0; c++) {
            const found_column *from = nullptr, *first = nullptr;
            for (const found_column &f : s->found)
                if (f.column == *c) {
                    if (!first || f.ordinal < first->ordinal)
                        first = &f;
                    if (f.ordinal >= after && (!from || f.ordinal < from->ordinal))
                        from = &f;
                }
            if (from)
                after = from->ordinal + 1;
            else
                from = first;
            if (from)
                r->value[*c] = from->value;
        }
    }
}

static void XMLCALL started(void *user, const XML_Char *name, const XML_Char **)
{
    stream *s = static_cast<stream *>(user);
    if (s->column >= 0) {
        end_run(s, here(s));
        s->pieces = 1;   // an element within the value
    }
    const int d = ++s->depth;
    if (d == 1) {
        s->omm_depth = strcmp(name, "ndm") == 0 ? 2 : 1;
    }
    if (d == s->omm_depth && strcmp(name, "omm") == 0) {
        s->in_omm = d;
        s->in_body = s->in_segment = s->in_data = 0;
        s->had_body = s->had_segment = s->had_metadata = s->had_data = 0;
        for (int &h : s->had_part)
            h = 0;
        s->part = s->column = -1;
        s->found.clear();
        return;
    }
    if (!s->in_omm || s->column >= 0)
        return;
    const int within = d - s->in_omm;
    if (within == 1 && !s->had_body && strcmp(name, "body") == 0) {
        s->in_body = d, s->had_body = 1;
    } else if (within == 2 && s->in_body && !s->had_segment && strcmp(name, "segment") == 0) {
        s->in_segment = d, s->had_segment = 1;
    } else if (within == 3 && s->in_segment && !s->had_data && strcmp(name, "data") == 0) {
        s->in_data = d, s->had_data = 1;
    } else if (s->part < 0) {
        const int p = part_named(s, name);
        if (p >= 0) {
            s->part = p, s->part_depth = d, s->ordinal = 0;
        }
    } else if (d == s->part_depth + 1) {
        const int ordinal = s->ordinal++;
        for (const signed char *c = columns_of[s->part]; *c >= 0; c++)
            if (name[0] == omm_column_name[*c][0] && strcmp(name, omm_column_name[*c]) == 0) {
                s->column = *c, s->column_depth = d;
                s->found.push_back({*c, ordinal, {}});
                s->pieces = s->texts = 0;
                s->run_from = past_here(s);
                break;
            }
    }
}

static void XMLCALL ended(void *user, const XML_Char *)
{
    stream *s = static_cast<stream *>(user);
    const int d = s->depth;
    if (s->column >= 0 && d == s->column_depth) {
        end_run(s, here(s));
        omm_value &v = s->found.back().value;
        if (s->pieces || s->texts > 1) {
            v.kind = omm_pieces;
        } else {
            v.text = s->texts ? s->text : "";
            v.length = s->texts ? s->length : 0;
            v.kind = omm_text;
        }
        s->column = -1;
    } else if (s->column >= 0) {
        s->run_from = past_here(s);   // the end of an element within the value
    } else if (s->part >= 0 && d == s->part_depth) {
        s->part = -1;
    } else if (d == s->in_data) {
        s->in_data = 0;
    } else if (d == s->in_segment) {
        s->in_segment = 0;
    } else if (d == s->in_body) {
        s->in_body = 0;
    } else if (d == s->in_omm) {
        s->in_omm = 0;
        omm_record r;
        record_of(s, &r);
        if (omm_wanted(s->to, &r))
            s->kept.push_back(r);
        s->records++;
    }
    s->depth--;
}

// A comment or an instruction within a value cuts its text.
static void cut(stream *s)
{
    if (s->column < 0)
        return;
    end_run(s, here(s));
    s->run_from = past_here(s);
}

static void XMLCALL comment(void *user, const XML_Char *)
{
    cut(static_cast<stream *>(user));
}

static void XMLCALL instruction(void *user, const XML_Char *, const XML_Char *)
{
    cut(static_cast<stream *>(user));
}

// A CDATA section, which pugixml's minimal parse leaves out, cuts it too.
static void XMLCALL cdata_starts(void *user)
{
    stream *s = static_cast<stream *>(user);
    if (s->column < 0)
        return;
    end_run(s, here(s));
    s->run_from = -1;
}

static void XMLCALL cdata_ends(void *user)
{
    stream *s = static_cast<stream *>(user);
    if (s->column >= 0)
        s->run_from = past_here(s);
}

// Entities of the file's own would be expanded by expat, not by pugixml's
// minimal parse: such a file is read as a tree.
static void XMLCALL entity(void *user, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                           const XML_Char *, const XML_Char *, const XML_Char *)
{
    stream *s = static_cast<stream *>(user);
    s->refused = 1;
    XML_StopParser(s->parser, XML_FALSE);
}

int omm_read_xml(char *data, size_t size, const omm_handler *to)
{
    // As UTF-8 whatever the declaration says, as the tree's parse takes it.
    stream s = {};
    s.parser = XML_ParserCreate("UTF-8");
    if (!s.parser)
        return read_tree(data, size, to);
    s.data = data;
    s.to = to;
    s.part = s.column = -1;
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, started, ended);
    XML_SetCommentHandler(s.parser, comment);
    XML_SetProcessingInstructionHandler(s.parser, instruction);
    XML_SetCdataSectionHandler(s.parser, cdata_starts, cdata_ends);
    XML_SetEntityDeclHandler(s.parser, entity);
    // Handed over a piece at a time: expat copies what it is given into a
    // buffer of its own, which then stays that small.
    int whole = 1;
    for (size_t at = 0; whole && !s.refused;) {
        const size_t n = size - at < (size_t)xml_piece ? size - at : (size_t)xml_piece;
        whole = XML_Parse(s.parser, data + at, (int)n, at + n == size) == XML_STATUS_OK;
        at += n;
        if (at == size)
            break;
    }
    XML_ParserFree(s.parser);
    if (!whole || s.refused)
        return read_tree(data, size, to);
    for (const omm_record &r : s.kept)
        to->record(&r);
    return s.records;
}
