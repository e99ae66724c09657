// OMM in XML as CelesTrak serves it: <ndm> holding <omm> elements, each
// with body/segment/metadata (OBJECT_NAME, OBJECT_ID), body/segment/data/
// meanElements (EPOCH and the six elements) and body/segment/data/
// tleParameters (EPHEMERIS_TYPE, NORAD_CAT_ID, BSTAR, MEAN_MOTION_DOT,
// MEAN_MOTION_DDOT, ...).  Parsed by pugixml; only this file knows it.
#include <cstdio>
#include <cstring>

#include <pugixml.hpp>

#include "omm.h"

constexpr int fault_size = 160;

// The part of the segment that holds each column.
enum part { metadata, mean_elements, tle_parameters, parts };
static const part part_of[omm_columns] = {
    tle_parameters,   // NORAD_CAT_ID
    metadata,         // OBJECT_NAME
    mean_elements,    // EPOCH
    mean_elements,    // MEAN_MOTION
    mean_elements,    // ECCENTRICITY
    mean_elements,    // INCLINATION
    mean_elements,    // RA_OF_ASC_NODE
    mean_elements,    // ARG_OF_PERICENTER
    mean_elements,    // MEAN_ANOMALY
    tle_parameters,   // BSTAR
    tle_parameters,   // MEAN_MOTION_DOT
    tle_parameters,   // MEAN_MOTION_DDOT
    tle_parameters,   // EPHEMERIS_TYPE
};

// The line of byte `offset` of the text, from 1.
static int line_at(const char *data, size_t size, ptrdiff_t offset)
{
    int line = 1;
    for (ptrdiff_t k = 0; k < offset && (size_t)k < size; k++)
        line += data[k] == '\n';
    return line;
}

int omm_read_xml(const char *data, size_t size, const omm_handler *to)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        char text[fault_size];
        snprintf(text, sizeof text, "line %d: %s", line_at(data, size, parsed.offset), parsed.description());
        to->fault(text);
        return 0;
    }
    int records = 0;
    omm_record r;
    for (pugi::xml_node omm : doc.child("ndm").children("omm")) {
        pugi::xml_node segment = omm.child("body").child("segment");
        pugi::xml_node data_node = segment.child("data");
        const pugi::xml_node part_node[parts] = {segment.child("metadata"), data_node.child("meanElements"),
                                                 data_node.child("tleParameters")};
        for (int c = 0; c < omm_columns; c++) {
            pugi::xml_node n = part_node[part_of[c]].child(omm_column_name[c]);
            omm_value &v = r.value[c];
            if (!n) {
                v.kind = omm_absent;
                continue;
            }
            const char *text = n.child_value();
            // Blanks and line ends around the text are layout.
            while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
                text++;
            size_t n_text = strlen(text);
            while (n_text > 0 && strchr(" \t\r\n", text[n_text - 1]))
                n_text--;
            v.text = text;
            v.length = (int)n_text;
            v.kind = omm_text;
        }
        to->record(&r);
        records++;
    }
    return records;
}
