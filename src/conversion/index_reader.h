// The field readers: the general way through the index, one byte at a time.
//
// A record is eight fields: three texts, four numbers, a text. A comma or a line end closes a
// field; line ends carry no other meaning, so the reader counts fields and never lines. A text
// in double quotes may hold commas and line ends. Every field is gathered in a 255-byte buffer,
// and whatever does not fit stays in the channel as the start of the next field. The reader has
// no state of its own: where it stands is where the channel stands. How each field ended tells
// whether the record had a regular record's shape (record_shape.h), which the caller may ask.
//
// The run ends with 54 when the channel is not open for input, with 62 when the data run out
// where a field should start or inside a quoted text, and with 14 when the text space has no room
// for a text. A number too large for single precision leaves fault 6 pending, and the rest of the
// record is still read.
#pragma once

#include "conversion/index_record.h"
#include "conversion/record_shape.h"
#include "environment/channel_set.h"
#include "environment/text.h"

namespace vornak {

// True when the channel's next byte is the end of its data. Takes nothing from the channel.
bool index_at_end(ChannelSet& channels, int channel);

// The next eight fields, in file order; each field's new value replaces the old one as soon as
// it has been read, so a failure part-way leaves the later fields as they were.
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
