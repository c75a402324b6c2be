// The index file as fields: three texts, four numbers and a text make a record.
//
// Fields are ended by a comma or a line end; lines mean nothing more, and the reader counts
// fields, never lines. A text field may stand in double quotes, which lets it hold commas and
// line ends. Each field is gathered in a buffer of 255 bytes; bytes past it stay in the channel
// and begin the next field. The reader keeps no state of its own: its position is the channel's.
//
// Failures end the run: 54 when the channel is not open for input, 62 when the data ends where a
// field should begin or inside a text field, 14 when a text does not fit the text space. A
// number too large for single precision leaves fault 6 pending and the record is read on.
#pragma once

#include "conversion/index_record.h"
#include "environment/channels.h"
#include "environment/text.h"

namespace vornak {

// True when the channel's next byte is the end of its data. Takes nothing from the channel.
bool index_at_end(ChannelSet& channels, int channel);

class RecordScanner;

// The next eight fields, in file order; each field's new value replaces the old one as soon as
// it has been read, so a failure part-way leaves the later fields as they were. A scanner
// attached to the channel may have found the record's shape already; it changes nothing else.
// True when the record is known to have kept the directory pair it had before (false says
// nothing either way).
bool read_index_record(ChannelSet& channels, int channel, IndexRecord& record,
                       RecordScanner* scanner = nullptr);

// One text field of 0 to 255 bytes, assigned into `field` (whose storage is reused).
void read_text_field(ChannelSet& channels, int channel, Text& field);

// One number field, rounded to single precision.
float read_number_field(ChannelSet& channels, int channel);

}  // namespace vornak
