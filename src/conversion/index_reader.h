// The field readers: the general way through the index, one byte at a time.
//
// Each call reads eight fields, in file order: the directory's prefix and name, the file name,
// four numbers and the description. Commas and line ends both just close a field, so the reader
// keeps count of fields, not of lines: a record may run over lines, and a long line hands its
// surplus fields to the next record. Quotes around a text let it carry commas and line ends. A
// field is gathered in one buffer of 255 bytes; a longer one is cut there, and what is left over
// is read as the next field. Nothing is kept between calls but the channel's own read position.
// How each field ended is the record's shape (record_shape.h), for the notes on irregular
// records.
//
// The run ends with 54 on a channel not open for input; with 62 when the data end before a field
// begins, inside a quoted text, or before an unquoted text's comma or line end; with 14 when the
// text space is full. A number beyond single precision only leaves fault 6 pending: the record is
// read to its end first.
#pragma once

#include "conversion/index_record.h"
#include "conversion/record_shape.h"
#include "environment/channel_set.h"
#include "environment/text.h"

namespace vornak {

// Whether the index has no more data: its read position is at the file's end or at the end
// mark. Only looks; the position stays.
bool index_at_end(ChannelSet& channels, int channel);

// Reads the next eight fields into `record`, in file order, each assigned the moment it is read:
// a failure part-way leaves the fields after it as they were.
void read_index_record(ChannelSet& channels, int channel, IndexRecord& record);
// The same, noting in `shape` where the record began and what of a regular record's shape it
// broke; `shape.at_line_start` says on entry whether it begins at a line start. An irregular
// record is noted for the diagnostic too, even one that an error cuts short.
void read_index_record(ChannelSet& channels, int channel, IndexRecord& record, RecordShape& shape);

// One text field of 0 to 255 bytes, assigned into `field` (whose storage is reused).
void read_text_field(ChannelSet& channels, int channel, Text& field);

// One number field, rounded to single precision.
float read_number_field(ChannelSet& channels, int channel);

}  // namespace vornak
