// The entry: start-up, the conversion, the end. Turns how the run ended into the exit status.
#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"
#include "environment/clock.h"
#include "environment/end_signals.h"
#include "environment/posix_file_system.h"
#include "environment/run_frame.h"
#include "environment/settings.h"

int main() {
  using namespace vornak;
  install_end_signal_handlers();
  [[maybe_unused]] const Settings settings = read_settings();  // read once; governs nothing here

  auto terminal = open_process_terminal();
  Console console(*terminal);
  if (!pass_start_up_checks(console)) {
    console.finish();
    return kRefusedStatus;
  }

  PosixFileSystem files;
  SystemClock clock;
  ChannelSet channels(files);
  return run_to_the_end(console, channels, [&] {
    ListingWriter writer(channels, kListingChannel, clock, VORNAK_TITLE_HOST_NAME);
    run_conversion(console, channels, writer);
  });
}
