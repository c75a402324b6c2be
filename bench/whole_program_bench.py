#!/usr/bin/env python3
"""The whole program against the machine's own file copy, and its memory.

On made-up indexes of 10 MB and 100 MB (1 MB = 10^6 bytes), written by vornak_generate_index into
a scratch directory, this times `cp VORNAK.IDX VORNAK.LST` and the program side by side, the two
interleaved after a warm-up, and prints the medians, MB/s and the ratio program/cp; then the
program's peak resident set at 10 MB and at 100 MB, and the empty index's start-to-end time.

Every listing it times is checked against the stored sha256 of the expected listing, its first
line (the dated title) left out, so that a fast wrong answer fails the run. Speed and memory
targets are reported as met or missed, never failed on.

The program runs as a person would start it, in the directory of the index, with standard input
at its end (so the key wait ends at once) and standard output to /dev/null. Each run is forked and
timed by the small helper vornak_measure_run, which reaps it with wait4 and reads its peak
resident set from the resource usage: the figure that `/usr/bin/time -f %M` prints. (Spawned from
this interpreter directly, a child would carry the interpreter's own peak into that figure.)
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

MB = 1_000_000
SIZES = (10, 100)
NOTE_LINES = b"\r\nNOTE: Type B is Binary; Type A is ASCII\r\n"

# The targets.
MAX_RATIO_TO_CP = 3.0
MAX_PEAK_RSS_KIB = 8 * 1024
MAX_RSS_GROWTH = 0.10
MAX_EMPTY_SECONDS = 0.005


def spawn(measure, argv, cwd, stderr_path):
    """Runs argv in cwd through the measuring helper, standard input at its end and standard
    output to /dev/null.

    Returns (seconds from fork to reaped, exit code, peak resident set in KiB).
    """
    helper = subprocess.run([measure, cwd, stderr_path, *argv], check=True,
                            capture_output=True, text=True)
    nanoseconds, code, rss = helper.stdout.split()
    return int(nanoseconds) / 1e9, int(code), int(rss)


def listing_digest(path):
    """sha256 of the listing after its first line (through its LF), or None with no listing."""
    digest = hashlib.sha256()
    try:
        with open(path, "rb") as listing:
            listing.readline()
            for chunk in iter(lambda: listing.read(1 << 20), b""):
                digest.update(chunk)
    except FileNotFoundError:
        return None
    return digest.hexdigest()


def load_checksums(path):
    checksums = {}
    if os.path.exists(path):
        with open(path, encoding="ascii") as lines:
            for line in lines:
                fields = line.split("#", 1)[0].split()
                if len(fields) == 2:
                    checksums[int(fields[0])] = fields[1]
    return checksums


class Bench:
    def __init__(self, args):
        self.program = os.path.abspath(args.program)
        self.generator = os.path.abspath(args.generator)
        self.measure_run = os.path.abspath(args.measure)
        self.scratch = os.path.abspath(args.scratch)
        self.checksums_path = os.path.abspath(args.checksums)
        self.runs = args.runs
        self.cp = shutil.which("cp")
        self.failures = []

    def directory(self, name):
        return os.path.join(self.scratch, name)

    def stderr_path(self, name):
        return os.path.join(self.scratch, name + ".stderr")

    def spawn(self, argv, cwd, name):
        return spawn(self.measure_run, argv, cwd, self.stderr_path(name))

    def prepare(self, verbose=True):
        os.makedirs(self.scratch, exist_ok=True)
        os.makedirs(self.directory("empty"), exist_ok=True)
        open(os.path.join(self.directory("empty"), "VORNAK.IDX"), "wb").close()
        for size in SIZES:
            directory = self.directory(f"{size}mb")
            os.makedirs(directory, exist_ok=True)
            start = time.perf_counter()
            made = subprocess.run(
                [self.generator, str(size), os.path.join(directory, "VORNAK.IDX")],
                check=True, capture_output=True, text=True)
            if verbose:
                print(f"  generated {size} MB index: {made.stdout.strip()}, "
                      f"{time.perf_counter() - start:.2f} s")

    def index_bytes(self, size):
        return os.path.getsize(os.path.join(self.directory(f"{size}mb"), "VORNAK.IDX"))

    def run_program(self, directory):
        listing = os.path.join(directory, "VORNAK.LST")
        if os.path.exists(listing):
            os.unlink(listing)
        seconds, code, rss = self.spawn([self.program], directory, "program")
        if code != 0:
            self.fail(f"the program exited with {code} in {directory}"
                      f" (standard error: {self.stderr_path('program')})")
        return seconds, rss

    def run_cp(self, directory):
        listing = os.path.join(directory, "VORNAK.LST")
        if os.path.exists(listing):
            os.unlink(listing)
        seconds, code, _ = self.spawn([self.cp, "VORNAK.IDX", "VORNAK.LST"], directory, "cp")
        if code != 0:
            self.fail(f"cp exited with {code}")
        return seconds

    def fail(self, message):
        if message not in self.failures:
            print(f"  FAILED: {message}", flush=True)
        self.failures.append(message)

    def rss_by_gnu_time(self, directory):
        """The peak resident set as /usr/bin/time reports it, where it is installed, or None."""
        if not os.access("/usr/bin/time", os.X_OK):
            return None
        report = os.path.join(self.scratch, "time.out")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, self.program], cwd=directory,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=False)
        with open(report, encoding="ascii") as lines:
            return int(lines.read().split()[-1])

    def check_listing(self, size, expected):
        actual = listing_digest(os.path.join(self.directory(f"{size}mb"), "VORNAK.LST"))
        if actual is None:
            self.fail(f"no listing at {size} MB")
        elif expected is None:
            self.fail(f"no stored checksum for {size} MB in {self.checksums_path} "
                      f"(this listing's: {actual})")
        elif actual != expected:
            self.fail(f"CHECKSUM MISMATCH at {size} MB: listing {actual}, expected {expected}")

    def check_empty_listing(self):
        path = os.path.join(self.directory("empty"), "VORNAK.LST")
        try:
            with open(path, "rb") as listing:
                title = listing.readline()
                rest = listing.read()
        except FileNotFoundError:
            self.fail("no listing for the empty index")
            return
        if not title.endswith(b"\r\n") or rest != NOTE_LINES:
            self.fail(f"the empty index's listing is not the title block alone: {title + rest!r}")

    def print_checksums(self):
        for size in SIZES:
            self.run_program(self.directory(f"{size}mb"))
            digest = listing_digest(os.path.join(self.directory(f"{size}mb"), "VORNAK.LST"))
            print(f"{size} {digest}")

    def measure(self):
        checksums = load_checksums(self.checksums_path)

        # The empty index, start to end, beside the floor the harness itself sets.
        true = shutil.which("true")
        for _ in range(3):
            self.spawn([true], self.scratch, "true")
            self.run_program(self.directory("empty"))
        floor = statistics.median(
            self.spawn([true], self.scratch, "true")[0] for _ in range(21))
        empty = statistics.median(
            self.run_program(self.directory("empty"))[0] for _ in range(21))
        self.check_empty_listing()

        # 10 MB: the peak resident set only.
        rss = {}
        small = self.directory("10mb")
        self.run_program(small)
        rss[10] = 0
        for _ in range(3):
            rss[10] = max(rss[10], self.run_program(small)[1])
            self.check_listing(10, checksums.get(10))

        # 100 MB: cp and the program in turn, after a warm-up of each.
        large = self.directory("100mb")
        self.run_cp(large)
        self.run_program(large)
        cp_times, program_times = [], []
        rss[100] = 0
        for _ in range(self.runs):
            cp_times.append(self.run_cp(large))
            seconds, peak = self.run_program(large)
            program_times.append(seconds)
            rss[100] = max(rss[100], peak)
            self.check_listing(100, checksums.get(100))
        gnu_time_rss = self.rss_by_gnu_time(large)

        self.report(floor, empty, rss, gnu_time_rss, cp_times, program_times)

    def report(self, floor, empty, rss, gnu_time_rss, cp_times, program_times):
        megabytes = self.index_bytes(100) / MB
        cp_median = statistics.median(cp_times)
        program_median = statistics.median(program_times)
        ratio = program_median / cp_median

        def times(values):
            return ", ".join(f"{v:.3f}" for v in values)

        print()
        print(f"Whole program, {megabytes:.1f} MB index, median of {self.runs} interleaved runs "
              f"each after a warm-up")
        print(f"  cp VORNAK.IDX VORNAK.LST  {cp_median:8.3f} s  {megabytes / cp_median:8.1f} MB/s"
              f"   runs: {times(cp_times)}")
        print(f"  vornak-convert            {program_median:8.3f} s  "
              f"{megabytes / program_median:8.1f} MB/s   runs: {times(program_times)}")
        print(f"  ratio program/cp          {ratio:8.2f}")
        print(f"  peak RSS at 10 MB         {rss[10] / 1024:8.2f} MiB")
        cross_check = ("" if gnu_time_rss is None else
                       f"   (/usr/bin/time -f %M, one run: {gnu_time_rss / 1024:.2f} MiB)")
        print(f"  peak RSS at 100 MB        {rss[100] / 1024:8.2f} MiB{cross_check}")
        print(f"  empty index, start to end {empty * 1000:8.2f} ms   "
              f"(spawning /bin/true: {floor * 1000:.2f} ms)")

        growth = abs(rss[100] - rss[10]) / rss[10] if rss[10] else float("inf")
        targets = [
            (ratio <= MAX_RATIO_TO_CP,
             f"median within {MAX_RATIO_TO_CP:g}x of cp's: {ratio:.2f}x"),
            (max(rss.values()) < MAX_PEAK_RSS_KIB,
             f"peak RSS under {MAX_PEAK_RSS_KIB // 1024} MiB: {max(rss.values()) / 1024:.2f} MiB"),
            (growth <= MAX_RSS_GROWTH,
             f"peak RSS at 100 MB within {MAX_RSS_GROWTH:.0%} of 10 MB's: {growth:.1%}"),
            (empty < MAX_EMPTY_SECONDS,
             f"empty index under {MAX_EMPTY_SECONDS * 1000:g} ms: {empty * 1000:.2f} ms"),
        ]
        if self.failures:
            print("  (a listing was wrong or missing: these figures measure a wrong program)")
        print()
        print("Targets")
        for met, text in targets:
            print(f"  {'met   ' if met else 'MISSED'}  {text}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--program", required=True, help="the built vornak-convert")
    parser.add_argument("--generator", required=True, help="the built vornak_generate_index")
    parser.add_argument("--measure", required=True, help="the built vornak_measure_run")
    parser.add_argument("--scratch", required=True, help="a scratch directory for the indexes")
    parser.add_argument("--checksums",
                        default=os.path.join(os.path.dirname(__file__),
                                             "expected_listing_checksums.txt"))
    parser.add_argument("--runs", type=int, default=7, help="timed runs of each (at least 5)")
    parser.add_argument("--print-checksums", action="store_true",
                        help="print the listings' checksums in the stored form, and nothing else")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")

    bench = Bench(args)
    for tool, name in ((bench.program, "the program (make release)"),
                       (bench.generator, "the generator (the bench build)"),
                       (bench.measure_run, "the measuring helper (the bench build)")):
        if not os.access(tool, os.X_OK):
            sys.exit(f"whole_program_bench: {name} is missing: {tool}")

    if args.print_checksums:
        bench.prepare(verbose=False)
        bench.print_checksums()
        return 1 if bench.failures else 0

    print("Whole-program benchmark")
    bench.prepare()
    bench.measure()
    if bench.failures:
        print()
        print(f"whole_program_bench: {len(bench.failures)} FAILURE(S); the first: "
              f"{bench.failures[0]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
