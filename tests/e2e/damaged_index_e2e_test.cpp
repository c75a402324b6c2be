// Damaged indexes, as the built program tells of them: a conversion names the first record that
// does not line up with the lines (on standard error, after the screen; or, when the run ends in
// error 62, as that error's likely cause), and --check names every one and what else a listing
// would show amiss, on standard output, with nothing written and no screen shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/program_runner.h"
#include "support/shell.h"

namespace vornak::testing {
namespace {

namespace fs = std::filesystem;

// A common record of 27 bytes with CR LF: "P","N","F1",1,2,7,3,"d1"
std::string record(int n, const std::string& end = "\r\n") {
  const std::string i = std::to_string(n);
  // With a one-digit `n` the fields take 25 bytes and CR LF two; a two-digit `n` makes the record
  // 29 bytes long, which would move the byte numbers expected below. `end` replaces the line end
  // as a whole, so a caller that adds a field must give the line end too: record(2, ",\"X\"\r\n")
  // is 31 bytes.
  return "\"P\",\"N\",\"F" + i + "\",1,2,7,3,\"d" + i + "\"" + end;
}
const std::string kLostField = "\"P\",\"N\",\"F2\",2,7,3,\"d2\"\r\n";  // no fourth field

struct CheckRun {
  // Stays -1 when the program did not exit by itself, for instance when a signal ended it. No case
  // expects -1, so such a run fails the comparison of the status.
  int status = -1;
  std::string out, err;
  // Tells only that VORNAK.LST is there after the check, so the directory must hold none before
  // it.
  bool listing_written = false;
};

CheckRun run_check_in(const ScratchDirectory& dir) {
  // With exec the program takes the shell's place, so the status that comes back is the program's
  // own, and a death by signal is seen as one instead of as an exit status the shell makes up.
  // Standard input is /dev/null, so the check cannot sit waiting for a key. The two output files
  // land beside the index, under names other than the conversion's screen.err.
  std::string command = "cd '" + dir.path().string() + "' && exec '" + VORNAK_BINARY +
                        "' --check </dev/null >check.out 2>check.err";
  int raw = std::system(command.c_str());
  CheckRun run;
  // `raw` is a wait status, not an exit status: it has to be tested and unpacked, or an exit with
  // 62 would not compare equal to 62.
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = read_file(dir / "check.out");
  run.err = read_file(dir / "check.err");
  run.listing_written = fs::exists(dir / "VORNAK.LST");
  return run;
}

// One index with what both ways of running the program must say of it. Bytes and lines in the
// expected texts are counted from 1, and a record's byte is the place of its first character in
// the whole index, not in its line.
struct DamageCase {
  const char* name;
  // Written byte for byte. A \x1A in it ends the data where it stands: in EndMarkInsideTheDamage
  // the whole record(3) after the mark is neither counted nor reported, and the summary says 1
  // record read.
  std::string index;
  int status;              // of the conversion
  // Without the closing line end, which the test adds. Empty means that standard error must stay
  // empty, as for HeaderRow, where the check has findings but the conversion has nothing to say.
  std::string diagnostic;  // its standard error, after "vornak-convert: VORNAK.IDX: "
  // In these cases 0 goes with no findings, 1 with findings in an index that still converts to the
  // end, and 62 with an index whose conversion ends in that error. The error outranks the
  // findings: EndMarkInsideTheDamage has none and still gives 62.
  int check_status;
  // The whole output in order, the summary line last. Each line needs its own line end, since
  // named() splits there.
  std::string findings;  // --check's output, each line after "VORNAK.IDX: "
};
// GoogleTest finds this by the type of its argument, so it has to stay in the struct's namespace.
// Without it a failure message would show the parameter as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

// Each line of `lines` with the index's name before it.
std::string named(const std::string& lines) {
  // `lines` must be empty or end in a line end. On a last line without one, find() gives npos, end
  // + 1 wraps to 0, and the loop would begin again at the first line and not stop.
  std::string out;
  std::size_t from = 0;
  while (from < lines.size()) {
    std::size_t end = lines.find('\n', from);
    // The length end + 1 - from takes the line end along, so the result has as many lines as the
    // input, each ended as before.
    out += "VORNAK.IDX: " + lines.substr(from, end + 1 - from);
    from = end + 1;
  }
  return out;
}

class DamagedIndexTest : public ::testing::TestWithParam<DamageCase> {};

// Gives the same bytes to a conversion and to a check, each in a directory of its own. Sharing one
// would let the conversion's listing pass for the check's and spoil the test that --check writes
// none.
TEST_P(DamagedIndexTest, TheRunAndTheCheckNameTheLineWhereTheRecordsStopLiningUp) {
  const DamageCase& c = GetParam();
  ScratchDirectory converted, checked;
  write_file(converted / "VORNAK.IDX", c.index);
  write_file(checked / "VORNAK.IDX", c.index);

  RunResult run = run_program_in(converted);
  EXPECT_EQ(run.exit_status, c.status);
  // The prefix and line end are added only when a diagnostic is expected; otherwise even a lone
  // line end on standard error would fail a clean run.
  EXPECT_EQ(read_file(converted / "screen.err"),
            c.diagnostic.empty() ? "" : "vornak-convert: VORNAK.IDX: " + c.diagnostic + "\n");

  CheckRun check = run_check_in(checked);
  EXPECT_EQ(check.status, c.check_status);
  EXPECT_EQ(check.out, named(c.findings));
  // Even with status 62 the check reports on standard output alone, the line about the error
  // included.
  EXPECT_EQ(check.err, "");
  EXPECT_FALSE(check.listing_written);
  EXPECT_EQ(read_file(checked / "VORNAK.IDX"), c.index);
}

const std::string kEndAfter4 =
    "at the end of the index, after line 4: the index ends where a field should begin; the "
    "likely cause: the records stop lining up at line 2 ";
// The check explains error 62 in words where the conversion gives "(error 62 at 220)", so the two
// texts share their beginning but not their end. The line end is part of it.
const std::string kEnded62 = " (error 62: the index ended inside a record)\n";

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedIndexTest,
    ::testing::Values(
        DamageCase{"Regular", record(1) + record(2), 0, "", 0,
                   "2 records read, 1 heading; findings: none; the index converts to the end\n"},
        DamageCase{"NinthField", record(1) + record(2, ",\"X\"\r\n") + record(3) + record(4), 62,
                   kEndAfter4 + "(byte 28), more than eight fields on the line (error 62 at 220)",
                   62,
                   "line 2 (byte 28): more than eight fields on the line\n"
                   "line 2 (byte 54): the record begins inside a line\n"
                   "line 3 (byte 80): the record begins inside a line\n"
                   "line 4 (byte 107): the record begins inside a line\n" +
                       kEndAfter4 + "(byte 28), more than eight fields on the line" + kEnded62 +
                       "4 records read, 3 headings; findings: 4 irregular records (1 with more "
                       "than eight fields, 3 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        DamageCase{"FieldLost", record(1) + kLostField + record(3) + record(4), 62,
                   kEndAfter4 + "(byte 28), fewer than eight fields on the line (error 62 at 220)",
                   62,
                   "line 2 (byte 28): fewer than eight fields on the line\n"
                   "line 3 (byte 57): the record begins inside a line\n"
                   "line 4 (byte 84): the record begins inside a line\n" +
                       kEndAfter4 + "(byte 28), fewer than eight fields on the line" + kEnded62 +
                       "3 records read, 2 headings; findings: 3 irregular records (1 with fewer "
                       "than eight fields, 2 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        DamageCase{"QuoteNeverClosed",
                   record(1) + "\"P\",\"N\",\"F2\",1,2,7,3,\"d2\r\n" + record(3) + record(4), 0,
                   "line 2: a quoted text runs over a line end; 1 record after it does not line "
                   "up either",
                   1,
                   "line 2 (byte 28): a quoted text runs over a line end\n"
                   "line 3 (byte 55): the record begins inside a line\n"
                   "4 records read, 3 headings; findings: 2 irregular records (1 with a quote "
                   "over a line end, 1 beginning inside a line); the index converts to the end\n"},
        // The doubled field of line 4 puts the records back on their lines.
        DamageCase{"TwoKinds",
                   record(1) + kLostField + record(3) + record(4, ",\"X\"\r\n") + record(5), 0,
                   "line 2: fewer than eight fields on the line; 2 records after it do not line "
                   "up either",
                   1,
                   "line 2 (byte 28): fewer than eight fields on the line\n"
                   "line 3 (byte 57): the record begins inside a line\n"
                   "line 4 (byte 84): the record begins inside a line\n"
                   "5 records read, 4 headings; findings: 3 irregular records (1 with fewer than "
                   "eight fields, 2 beginning inside a line); the index converts to the end\n"},
        DamageCase{"FirstLine", "\"P\",\"N\",\"F1\",2,7,3,\"d1\"\r\n" + record(2) + record(3), 62,
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 1 (byte 1), "
                   "fewer than eight fields on the line (error 62 at 220)",
                   62,
                   "line 1 (byte 1): fewer than eight fields on the line\n"
                   "line 2 (byte 30): the record begins inside a line\n"
                   "line 3 (byte 57): the record begins inside a line\n"
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 1 (byte 1), "
                   "fewer than eight fields on the line" +
                       kEnded62 +
                       "2 records read, 2 headings; findings: 3 irregular records (1 with fewer "
                       "than eight fields, 2 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        // The ninth field of the last line is a record of its own, which the data's end cuts.
        DamageCase{"LastLine", record(1) + record(2) + record(3, ",\"X\"\r\n"), 62,
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 3 (byte 55), "
                   "more than eight fields on the line (error 62 at 220)",
                   62,
                   "line 3 (byte 55): more than eight fields on the line\n"
                   "line 3 (byte 81): the record begins inside a line\n"
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 3 (byte 55), "
                   "more than eight fields on the line" +
                       kEnded62 +
                       "3 records read, 1 heading; findings: 2 irregular records (1 with more "
                       "than eight fields, 1 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        // Records the fast path leaves alone: unquoted texts and LF line ends.
        DamageCase{"UncommonRecordsWithLf",
                   "A,X,F1,0,1,8,1,d1\nA,X,F2,1,8,1,d2\nA,X,F3,0,1,8,1,d3\nA,X,F4,0,1,8,1,d4\n", 62,
                   kEndAfter4 + "(byte 19), fewer than eight fields on the line (error 62 at 220)",
                   62,
                   "line 2 (byte 19): fewer than eight fields on the line\n"
                   "line 3 (byte 37): the record begins inside a line\n"
                   "line 4 (byte 55): the record begins inside a line\n" +
                       kEndAfter4 + "(byte 19), fewer than eight fields on the line" + kEnded62 +
                       "3 records read, 2 headings; findings: 3 irregular records (1 with fewer "
                       "than eight fields, 2 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        // The end mark ends the data inside the unclosed quote: the fault's own place is real.
        DamageCase{"EndMarkInsideTheDamage",
                   record(1) + "\"P\",\"N\",\"F2\",1,2,7,3,\"d2\x1A" + record(3), 62,
                   "line 2 (byte 49): the record ends inside a quoted text (error 62 at 220)", 62,
                   "line 2 (byte 49): the record ends inside a quoted text" + kEnded62 +
                       "1 record read, 1 heading; findings: none; a conversion ends in error 62\n"},
        DamageCase{"EndMarkAfterADoubledField", record(1) + record(2, ",\"X\"\r\n\x1A"), 62,
                   "at the end mark (byte 59), after line 2: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 2 (byte 28), "
                   "more than eight fields on the line (error 62 at 220)",
                   62,
                   "line 2 (byte 28): more than eight fields on the line\n"
                   "line 2 (byte 54): the record begins inside a line\n"
                   "at the end mark (byte 59), after line 2: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 2 (byte 28), "
                   "more than eight fields on the line" +
                       kEnded62 +
                       "2 records read, 1 heading; findings: 2 irregular records (1 with more "
                       "than eight fields, 1 beginning inside a line); a conversion ends in "
                       "error 62\n"},
        // An empty line at the end is a record of one empty field, which the end cuts.
        DamageCase{"EmptyLineAtTheEnd", record(1) + record(2) + "\r\n", 62,
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 3 (byte 55), "
                   "fewer than eight fields on the line (error 62 at 220)",
                   62,
                   "line 3 (byte 55): fewer than eight fields on the line\n"
                   "at the end of the index, after line 3: the index ends where a field should "
                   "begin; the likely cause: the records stop lining up at line 3 (byte 55), "
                   "fewer than eight fields on the line" +
                       kEnded62 +
                       "2 records read, 1 heading; findings: 1 irregular record (1 with fewer "
                       "than eight fields); a conversion ends in error 62\n"},
        // Regular records whose listing would still surprise a keeper.
        DamageCase{
            "HeaderRow",
            "\"Prefix\",\"Dir\",\"File\",\"Aux\",\"Length\",\"Type\",\"Date\",\"Notes\"\r\n" +
                record(1),
            0, "", 1,
            "line 1 (byte 1): the fourth field holds no number and is read as 0\n"
            "line 1 (byte 1): the length holds no number and is read as 0\n"
            "line 1 (byte 1): the type holds no number and is read as 0\n"
            "line 1 (byte 1): the date holds no number and is read as 0\n"
            "2 records read, 2 headings; findings: 4 number fields with no number; the "
            "index converts to the end\n"},
        DamageCase{"NumbersAndNameTheListingAlters",
                   "\"P\",\"N\",\"LONGFILENAME.TXT\",1,123456789,7,880519.5,\"d\"\r\n" + record(1),
                   0, "", 1,
                   "line 1 (byte 1): the length does not fit its seven places: the listing shows "
                   "%123456792\n"
                   "line 1 (byte 1): the date 880519.5 is not whole: the listing shows it rounded "
                   "to 880520\n"
                   "line 1 (byte 1): the file name is 16 bytes, wider than its column: the entry "
                   "takes two lines\n"
                   "2 records read, 1 heading; findings: 1 number in the % form, 1 number "
                   "rounded, 1 file name too wide; the index converts to the end\n"}),
    [](const ::testing::TestParamInfo<DamageCase>& test) { return std::string(test.param.name); });

// The bundled sample, its line 50 damaged the three ways a hand edit most often does: both the
// conversion and the check name line 50.
struct SampleDamage {
  const char* name;
  // Gets the line without its CR LF and must return it without one. A plain function pointer, so
  // the lambdas given here cannot capture anything.
  std::string (*damage)(const std::string& line);
  int status;
  std::string diagnostic;
  int check_status;
  // Without the index's name and the line end. Only this first line is compared, because what
  // follows depends on the sample's later lines.
  std::string first_finding;
};
void PrintTo(const SampleDamage& c, std::ostream* out) {
  *out << c.name;
}

class DamagedSampleTest : public ::testing::TestWithParam<SampleDamage> {};

// Damages a copy in memory and writes it to a scratch directory, so the sample in the source tree
// stays as it is. Conversion and check run one after the other in the same directory.
TEST_P(DamagedSampleTest, NamesLine50) {
  const SampleDamage& c = GetParam();
  std::string sample = read_file(fs::path(VORNAK_SOURCE_DIR) / "examples" / "VORNAK.IDX");
  std::size_t start = 0;
  for (int line = 1; line < 50; ++line) start = sample.find("\r\n", start) + 2;
  const std::size_t end = sample.find("\r\n", start);
  // The + 1 turns the offset into a byte number counted from 1. If the sample's first 49 lines
  // change in length, the test stops here instead of failing on the texts with a less plain
  // message.
  ASSERT_EQ(start + 1, 4815u);  // where the tests below say line 50 begins
  const std::string index =
      sample.substr(0, start) + c.damage(sample.substr(start, end - start)) + sample.substr(end);

  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", index);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(read_file(dir / "screen.err"), "vornak-convert: VORNAK.IDX: " + c.diagnostic + "\n");
  // Clears away a listing the conversion left, so that the check starts without one and
  // `listing_written` would speak of the check alone. A file that is not there is no error for
  // remove().
  fs::remove(dir / "VORNAK.LST");
  CheckRun check = run_check_in(dir);
  EXPECT_EQ(check.status, c.check_status);
  // Cuts the output after its first line end. If there is none, npos + 1 is 0 and the empty string
  // fails the comparison.
  EXPECT_EQ(check.out.substr(0, check.out.find('\n') + 1), named(c.first_finding + "\n"));
}

// The extra field shifts the records to the end of the index, so that case ends in error 62. The
// other two recover: with the fourth field lost, the rest of the description after its blank
// serves as the eighth field and the record still ends with its line; with the quote lost, one
// more record is out of line and the next fits again.
INSTANTIATE_TEST_SUITE_P(
    Sample, DamagedSampleTest,
    ::testing::Values(
        SampleDamage{"NinthField", [](const std::string& line) { return line + ",\"EXTRA\""; }, 62,
                     "at the end of the index, after line 399: the index ends where a field "
                     "should begin; the likely cause: the records stop lining up at line 50 "
                     "(byte 4815), more than eight fields on the line (error 62 at 220)",
                     62, "line 50 (byte 4815): more than eight fields on the line"},
        // The fourth field gone, the description is read in the date's place, up to its first
        // blank.
        SampleDamage{"FieldLost",
                     [](const std::string& line) {
                       // Finds the third comma by plain counting, so the first three fields must
                       // hold no comma inside their quotes. In "P","N","F1",1,2 the commas stand
                       // at 3, 7, 12 and 14, and `third` is 12.
                       std::size_t third = line.find(',', line.find(',', line.find(',') + 1) + 1);
                       // Drops the third comma and the fourth field but keeps the comma after it:
                       // in the same example, offsets 12 and 13 go, which leaves "P","N","F1",2
                       // with its commas in order.
                       return line.substr(0, third) + line.substr(line.find(',', third + 1));
                     },
                     0, "line 50: a field runs into the next with no comma between", 1,
                     "line 50 (byte 4815): a field runs into the next with no comma between"},
        SampleDamage{"ClosingQuoteLost",
                     [](const std::string& line) { return line.substr(0, line.size() - 1); }, 0,
                     "line 50: a quoted text runs over a line end; 1 record after it does not "
                     "line up either",
                     1, "line 50 (byte 4815): a quoted text runs over a line end"}),
    [](const ::testing::TestParamInfo<SampleDamage>& test) {
      // The name becomes part of the test's name, where GoogleTest takes only letters, digits and
      // underscores, and it must differ from the others in its list.
      return std::string(test.param.name);
    });

}  // namespace
}  // namespace vornak::testing
