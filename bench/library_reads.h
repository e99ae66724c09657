// The JSON and XML libraries' own reading of a whole element file, read
// into memory first: simdjson's on-demand parse taking every record's
// thirteen columns by name, pugixml's minimal parse in place; and the file
// only read.  Each returns a count of what it saw, -1 on a fault.
#pragma once

long simdjson_read(const char *path);
long pugixml_read(const char *path);
long file_read(const char *path);
