// Orbit Mean-Elements Messages (OMM): the records of an element file in
// CSV, JSON or XML, as CelesTrak and Space-Track publish them.  Each reader
// hands every record it finds to a handler as the text (or, from JSON, the
// number) of the columns the orbit model needs; omm_convert decodes one
// into the orbital state in the units of the two-line format, as convert()
// does for a two-line set.
#pragma once

#include <cstddef>
#include <cstdint>

// The columns used, by the names the format gives them.
enum omm_column {
    omm_norad_cat_id,
    omm_object_name,
    omm_epoch,
    omm_mean_motion,
    omm_eccentricity,
    omm_inclination,
    omm_ra_of_asc_node,
    omm_arg_of_pericenter,
    omm_mean_anomaly,
    omm_bstar,
    omm_mean_motion_dot,
    omm_mean_motion_ddot,
    omm_ephemeris_type,
    omm_columns
};
extern const char *const omm_column_name[omm_columns];

// A value in pieces is XML's text cut by a comment, an element or the like
// (`<MEAN_MOTION>15.4<!-- x -->9639368</MEAN_MOTION>`): no reading of it is
// to be trusted.
enum omm_kind : int8_t { omm_absent, omm_text, omm_number, omm_pieces };
// One column of a record: its text (not terminated; `length` bytes), or a
// number as JSON gives one, or absent, or in pieces.
struct omm_value {
    const char *text;
    int length;
    omm_kind kind;
    double number;
};
struct omm_record {
    omm_value value[omm_columns];
};

constexpr int32_t omm_max_number = 999999999;   // catalogue numbers of nine digits

// The catalogue number of the record, 1 to 999999999; -1 when it has none.
int32_t omm_catalogue_number(const omm_record *r);
// The first column of the record (in the order above) that is absent, in
// pieces, or does not read as its column must (a decimal number; a whole
// number for the catalogue number and the ephemeris type, leading zeros
// allowed; a date and time of 1957 to 2056 for the epoch, in UTC or with
// an offset from it); -1 when every column reads.  *why then says what is
// wrong, to follow the column's name ("is not a number").
int omm_fault(const omm_record *r, const char **why);
// The record's ephemeris type (0 is SGP4).  Only for a record without fault.
int omm_theory(const omm_record *r);
// Decodes a record without fault into the element set of the orbital state,
// in the units of the two-line format (degrees, revolutions per day and the
// two-line fields' derivatives as they stand, the two-digit epoch year and
// the epoch day, B* in 1/earth radii).
void omm_convert(const omm_record *r);

// What a reader hands on: every record, and every fault of the file itself
// (a line that does not split into the header's columns, text that does not
// parse), as a text without the file's name ("line 12: 18 fields where the
// header has 17").
// `wants`, when not nullptr, says from a record's catalogue number (-1 when
// it has none that reads) whether the record is handed on at all: a reader
// that holds records back until its file is known to parse keeps only those.
struct omm_handler {
    void (*record)(const omm_record *r);
    void (*fault)(const char *what);
    int (*wants)(int32_t number);
};
// Whether the handler takes the record.
int omm_wanted(const omm_handler *to, const omm_record *r);

// The readers.  Each returns the number of records it handed on.  A file
// that does not parse, or a CSV header without one of the columns, hands on
// none and says why.  The text `data` of `size` bytes is followed by a NUL
// byte (data[size]), which the CSV reader takes as a mark of the end, and
// by omm_padding bytes in all that may be read (the JSON reader's library
// reads a block at a time, past the end).  The JSON and XML readers hand on
// nothing until the whole file is known to parse, so that a file that does
// not hands on no record, and then only the records `wants` takes.
constexpr size_t omm_padding = 64;
int omm_read_csv(const char *data, size_t size, const omm_handler *to);
int omm_read_json(const char *data, size_t size, const omm_handler *to);
// The XML reader may write into `data` (a file that its stream reader
// refuses is parsed again in place, for the message).
int omm_read_xml(char *data, size_t size, const omm_handler *to);

// The format an element file's text is written in, from its start: JSON
// when it starts with an array of objects (or one object), XML when its
// root element is <ndm> or <omm>, CSV when its first line is a header with
// a field named as one of the columns; else two-line sets.  For two-line
// sets, *near is the format the start looked like (a "[", a "<", a first
// line with commas), format_two_line when none: what the messages name
// when the file holds no two-line sets either.
enum element_format { format_two_line, format_csv, format_json, format_xml };
element_format omm_format(const char *data, size_t size, element_format *near);
// Gives a text whose lines end in a lone CR (as old Macs wrote them) LF
// line ends instead, in place, so that every reader finds its lines; a
// text whose first line ends in LF or CR LF is left as it is.
void element_line_ends(char *data, size_t size);
