// OMM in XML as CelesTrak serves it: <ndm> holding <omm> elements (or an
// <omm> alone, as a file of one message), each
// with body/segment/metadata (OBJECT_NAME, OBJECT_ID), body/segment/data/
// meanElements (EPOCH and the six elements) and body/segment/data/
// tleParameters (EPHEMERIS_TYPE, NORAD_CAT_ID, BSTAR, MEAN_MOTION_DOT,
// MEAN_MOTION_DDOT, ...).  Parsed by pugixml; only this file knows it.
#include <cstdio>
#include <cstring>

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

int omm_read_xml(char *data, size_t size, const omm_handler *to)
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
        to->record(&r);
        records++;
    }
    return records;
}
