#!/usr/bin/env python3
"""The whole program against the machine's own file copy, its CPU time, threads and memory.

On made-up indexes (1 MB = 10^6 bytes) written by vornak_generate_index into a scratch directory:

- 100 MB: `cp VORNAK.IDX VORNAK.LST` and the program side by side on all CPUs, on two CPUs and on
  one (both wrapped in `taskset -c`), every setting in every round so that a change of the
  machine's load reaches all three alike; after a warm-up of each, the medians of the rounds, MB/s,
  the ratio program/cp, the program's CPU time (user + system, all its threads) per GB, its peak
  resident set and the most threads it ran.
- An index of uncommon records (vornak_generate_index --uncommon): the same against cp on all
  CPUs. Its listing's sha256 is printed, so that it can be stored, and each run must give the same.
- The peak resident set at 10 MB, 100 MB and 1 GB, which must stay flat; the empty index's start to
  end; and, under callgrind on the 10 MB index, the instructions a record of the one-thread main
  line (instructions_per_record.py), where valgrind is installed.

Every listing of the 10 MB and 100 MB indexes is checked against the stored sha256 of the expected
listing, its first line (the dated title) left out, so that a fast wrong answer fails the run, and
every run of the program must exit with 0. Speed, CPU, thread and memory targets are reported as
met or missed, never failed on.

The program runs as a person would start it, in the directory of the index, with standard input
at its end (so the key wait ends at once) and standard output to /dev/null. Each run is forked and
timed by the small helper vornak_measure_run, which reaps it with wait4 and reads its peak resident
set and CPU times from the resource usage (the figures that `/usr/bin/time` prints); spawned from
this interpreter directly, a child would carry the interpreter's own peak into that figure. The
thread count comes from the helper's look at /proc while it waits, which only the untimed runs ask
for (the warm-ups and the memory runs), so that no timed run shares its CPUs with the looking.
Those untimed runs also start with the address layout fixed (the helper turns off its
randomisation): the peak resident set moves by up to a tenth from run to run with where the loader
places the C library, which would hide or fake a growth with the index's size. So the flatness is
measured on those runs, and the 4 MiB ceiling on those and on the timed 100 MB runs on all CPUs.
"""

import argparse
import collections
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import instructions_per_record  # noqa: E402

MB = 1_000_000
GB = 1_000_000_000
SIZES = (10, 100)
NOTE_LINES = b"\r\nNOTE: Type B is Binary; Type A is ASCII\r\n"

# The targets.
MAX_RATIO_ALL_CPUS = 1.5
MAX_RATIO_TWO_CPUS = 1.5
MAX_RATIO_ONE_CPU = 2.5
MAX_CPU_SECONDS_PER_GB = 1.2
MAX_THREADS = 1
MAX_PEAK_RSS_KIB = 4 * 1024
MAX_RSS_GROWTH = 0.10
MAX_EMPTY_SECONDS = 0.005
MAX_INSTRUCTIONS_PER_RECORD = 400

# Room the 1 GB run needs: its index, its listing and some to spare.
GIGABYTE_RUN_FREE_BYTES = 3 * GB

Run = collections.namedtuple("Run", "seconds code rss_kib cpu_seconds threads")
Setting = collections.namedtuple("Setting", "name wrapper max_ratio")


def spawn(measure, argv, cwd, stderr_path, count_threads=False):
    """Runs argv in cwd through the measuring helper, standard input at its end and standard
    output to /dev/null; returns its Run (threads 0 unless count_threads)."""
    flags = ["--threads", "--fixed-layout"] if count_threads else []
    helper = subprocess.run([measure, *flags, cwd, stderr_path, *argv], check=True,
                            capture_output=True, text=True)
    nanoseconds, code, rss, user, system, threads = helper.stdout.split()
    return Run(int(nanoseconds) / 1e9, int(code), int(rss), (int(user) + int(system)) / 1e9,
               int(threads))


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
    """The stored checksums: {10: ..., 100: ...}, and the uncommon index's under
    ("uncommon", megabytes) where a line `uncommon-MEGABYTES CHECKSUM` stores one."""
    checksums = {}
    if os.path.exists(path):
        with open(path, encoding="ascii") as lines:
            for line in lines:
                fields = line.split("#", 1)[0].split()
                if len(fields) != 2:
                    continue
                key, checksum = fields
                if key.isdigit():
                    checksums[int(key)] = checksum
                elif key.startswith("uncommon-") and key[9:].isdigit():
                    checksums[("uncommon", int(key[9:]))] = checksum
    return checksums


def cpu_settings():
    """All CPUs, two and one, the last two as the first CPUs that this process may use (0,1 and
    0 on a machine without a limit). Without taskset, or with fewer CPUs, a setting is left out;
    the second list says why."""
    settings = [Setting("all CPUs", [], MAX_RATIO_ALL_CPUS)]
    skipped = []
    taskset = shutil.which("taskset")
    allowed = sorted(os.sched_getaffinity(0))
    for count, max_ratio in ((2, MAX_RATIO_TWO_CPUS), (1, MAX_RATIO_ONE_CPU)):
        cpus = ",".join(str(cpu) for cpu in allowed[:count])
        name = f"taskset -c {cpus}" if len(allowed) >= count else f"{count} CPU(s)"
        if taskset is None:
            skipped.append(f"{name}: skipped, taskset (util-linux) is not installed")
        elif len(allowed) < count:
            skipped.append(f"{name}: skipped, this process may use only {len(allowed)} CPU")
        else:
            settings.append(Setting(name, [taskset, "-c", cpus], max_ratio))
    return settings, skipped


def median(runs, field):
    return statistics.median(getattr(run, field) for run in runs)


class Bench:
    def __init__(self, args):
        self.program = os.path.abspath(args.program)
        self.generator = os.path.abspath(args.generator)
        self.measure_run = os.path.abspath(args.measure)
        self.scratch = os.path.abspath(args.scratch)
        self.checksums_path = os.path.abspath(args.checksums)
        self.runs = args.runs
        self.uncommon_megabytes = args.uncommon_megabytes
        self.gigabyte = args.gigabyte
        self.callgrind = args.callgrind
        self.cp = shutil.which("cp")
        self.failures = []
        self.records = {}

    def directory(self, name):
        return os.path.join(self.scratch, name)

    def stderr_path(self, name):
        return os.path.join(self.scratch, name + ".stderr")

    def spawn(self, argv, cwd, name, count_threads=False):
        return spawn(self.measure_run, argv, cwd, self.stderr_path(name), count_threads)

    def generate(self, name, megabytes, uncommon=False, verbose=True):
        directory = self.directory(name)
        os.makedirs(directory, exist_ok=True)
        start = time.perf_counter()
        flags = ["--uncommon"] if uncommon else []
        made = subprocess.run(
            [self.generator, *flags, str(megabytes), os.path.join(directory, "VORNAK.IDX")],
            check=True, capture_output=True, text=True)
        # "BYTES bytes, RECORDS records"
        self.records[name] = int(made.stdout.split()[2])
        if verbose:
            print(f"  generated the {megabytes} MB {'uncommon ' if uncommon else ''}index: "
                  f"{made.stdout.strip()}, {time.perf_counter() - start:.2f} s", flush=True)

    def prepare(self, verbose=True):
        os.makedirs(self.scratch, exist_ok=True)
        os.makedirs(self.directory("empty"), exist_ok=True)
        open(os.path.join(self.directory("empty"), "VORNAK.IDX"), "wb").close()
        for size in SIZES:
            self.generate(f"{size}mb", size, verbose=verbose)
        if not verbose:
            return
        self.generate("uncommon", self.uncommon_megabytes, uncommon=True)

    def index_megabytes(self, name):
        return os.path.getsize(os.path.join(self.directory(name), "VORNAK.IDX")) / MB

    def remove_listing(self, directory):
        listing = os.path.join(directory, "VORNAK.LST")
        if os.path.exists(listing):
            os.unlink(listing)

    def run_program(self, directory, wrapper=(), count_threads=False):
        self.remove_listing(directory)
        run = self.spawn([*wrapper, self.program], directory, "program", count_threads)
        if run.code != 0:
            self.fail(f"the program exited with {run.code} in {directory}"
                      f" (standard error: {self.stderr_path('program')})")
        return run

    def run_cp(self, directory, wrapper=()):
        self.remove_listing(directory)
        run = self.spawn([*wrapper, self.cp, "VORNAK.IDX", "VORNAK.LST"], directory, "cp")
        if run.code != 0:
            self.fail(f"cp exited with {run.code}")
        return run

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

    # ---- The measurements, each returning what the report prints ----

    def measure_empty(self):
        """The empty index, start to end, beside the floor the harness itself sets."""
        true = shutil.which("true")
        for _ in range(3):
            self.spawn([true], self.scratch, "true")
            self.run_program(self.directory("empty"))
        floor = statistics.median(
            self.spawn([true], self.scratch, "true").seconds for _ in range(21))
        empty = statistics.median(
            self.run_program(self.directory("empty")).seconds for _ in range(21))
        self.check_empty_listing()
        return floor, empty

    def measure_small(self, checksums):
        """10 MB: the peak resident set and the threads, over a warm-up and three runs."""
        small = self.directory("10mb")
        runs = [self.run_program(small, count_threads=True) for _ in range(4)]
        self.check_listing(10, checksums.get(10))
        return max(run.rss_kib for run in runs), max(run.threads for run in runs)

    def measure_large(self, settings, checksums):
        """100 MB: cp and the program in every setting, round after round, after a warm-up of
        each (the program's counted for threads). Returns {setting: (cp runs, program runs,
        the program's warm-up run)}."""
        large = self.directory("100mb")
        results = {}
        for setting in settings:
            self.run_cp(large, setting.wrapper)
            warm = self.run_program(large, setting.wrapper, count_threads=True)
            self.check_listing(100, checksums.get(100))
            results[setting.name] = ([], [], warm)
        for _ in range(self.runs):
            for setting in settings:
                cp_runs, program_runs, _ = results[setting.name]
                cp_runs.append(self.run_cp(large, setting.wrapper))
                program_runs.append(self.run_program(large, setting.wrapper))
                self.check_listing(100, checksums.get(100))
        return results

    def measure_uncommon(self, checksums):
        """The uncommon index: cp and the program on all CPUs, interleaved after a warm-up.
        Returns (cp runs, program runs, threads, the listing's digest, its stored checksum)."""
        directory = self.directory("uncommon")
        listing = os.path.join(directory, "VORNAK.LST")
        self.run_cp(directory)
        warm = self.run_program(directory, count_threads=True)
        digest = listing_digest(listing)
        cp_runs, program_runs = [], []
        for _ in range(self.runs):
            cp_runs.append(self.run_cp(directory))
            program_runs.append(self.run_program(directory))
            again = listing_digest(listing)
            if again != digest:
                self.fail(f"the uncommon index's listings differ between runs: {digest}, {again}")
        expected = checksums.get(("uncommon", self.uncommon_megabytes))
        if expected is not None and digest != expected:
            self.fail(f"CHECKSUM MISMATCH on the uncommon index: listing {digest}, "
                      f"expected {expected}")
        return cp_runs, program_runs, warm.threads, digest, expected

    def measure_gigabyte(self):
        """One run on a 1,000 MB index, counted for threads; the index and listing are removed
        after it. Returns the Run and the index's megabytes, or a reason why it was skipped."""
        if not self.gigabyte:
            return "skipped (--no-gigabyte)"
        os.makedirs(self.scratch, exist_ok=True)
        free = shutil.disk_usage(self.scratch).free
        if free < GIGABYTE_RUN_FREE_BYTES:
            return (f"skipped: {free / GB:.1f} GB free in {self.scratch}, "
                    f"{GIGABYTE_RUN_FREE_BYTES / GB:g} GB needed")
        directory = self.directory("1000mb")
        try:
            self.generate("1000mb", 1000)
            megabytes = self.index_megabytes("1000mb")
            run = self.run_program(directory, count_threads=True)
            listing_bytes = os.path.getsize(os.path.join(directory, "VORNAK.LST"))
            if listing_bytes < megabytes * MB / 2:
                self.fail(f"the 1 GB index's listing holds only {listing_bytes} bytes")
            return run, megabytes
        finally:
            shutil.rmtree(directory, ignore_errors=True)

    def measure_instructions(self):
        if not self.callgrind:
            return "skipped (--no-callgrind)"
        try:
            profile = instructions_per_record.measure(
                self.program, self.measure_run, self.directory("10mb"), self.records["10mb"],
                self.scratch)
        except RuntimeError as error:
            self.fail(str(error))
            return "failed"
        return "skipped: valgrind is not installed" if profile is None else profile

    def measure(self):
        checksums = load_checksums(self.checksums_path)
        settings, skipped = cpu_settings()
        floor, empty = self.measure_empty()
        rss_10, threads_10 = self.measure_small(checksums)
        large = self.measure_large(settings, checksums)
        gnu_time_rss = self.rss_by_gnu_time(self.directory("100mb"))
        uncommon = self.measure_uncommon(checksums)
        gigabyte = self.measure_gigabyte()
        profile = self.measure_instructions()

        targets = []
        self.report_large(settings, skipped, large, targets)
        self.report_uncommon(uncommon)
        self.report_memory(rss_10, threads_10, large, gnu_time_rss, gigabyte, uncommon, floor,
                           empty, targets)
        self.report_instructions(profile, targets)
        if self.failures:
            print("  (a listing was wrong or missing, or a run failed: these figures measure a "
                  "wrong program)")
        print()
        print("Targets")
        for met, text in targets:
            print(f"  {'met   ' if met else 'MISSED'}  {text}")

    # ---- The report ----

    def report_large(self, settings, skipped, large, targets):
        megabytes = self.index_megabytes("100mb")
        gigabytes = megabytes * MB / GB
        print()
        print(f"Whole program, {megabytes:.1f} MB index, median of {self.runs} interleaved runs "
              f"each after a warm-up, cp and the program in each setting")
        print(f"  {'setting':16} {'cp s':>7} {'cp MB/s':>8} {'prog s':>7} {'MB/s':>7} "
              f"{'ratio':>6} {'target':>7}        {'CPU s/GB':>8} {'cp CPU':>7} {'threads':>7} "
              f"{'RSS MiB':>7}")
        for setting in settings:
            cp_runs, program_runs, warm = large[setting.name]
            cp_median, program_median = median(cp_runs, "seconds"), median(program_runs, "seconds")
            ratio = program_median / cp_median
            cpu_per_gb = median(program_runs, "cpu_seconds") / gigabytes
            met = ratio <= setting.max_ratio
            print(f"  {setting.name:16} {cp_median:7.3f} {megabytes / cp_median:8.1f} "
                  f"{program_median:7.3f} {megabytes / program_median:7.1f} {ratio:6.2f} "
                  f"{setting.max_ratio:6.1f}x {'met   ' if met else 'MISSED'} "
                  f"{cpu_per_gb:8.2f} {median(cp_runs, 'cpu_seconds') / gigabytes:7.2f} "
                  f"{warm.threads:7d} {max(run.rss_kib for run in program_runs) / 1024:7.2f}")
            targets.append((met, f"100 MB, {setting.name}: median within "
                                 f"{setting.max_ratio:g}x of cp's: {ratio:.2f}x"))
        for line in skipped:
            print(f"  {line}")
        print("  runs, in seconds (cp | program):")
        for setting in settings:
            cp_runs, program_runs, _ = large[setting.name]
            print(f"    {setting.name:16} "
                  f"{' '.join(f'{run.seconds:.3f}' for run in cp_runs)} | "
                  f"{' '.join(f'{run.seconds:.3f}' for run in program_runs)}")
        worst_cpu = max(median(large[s.name][1], "cpu_seconds") / gigabytes for s in settings)
        targets.append((worst_cpu <= MAX_CPU_SECONDS_PER_GB,
                        f"CPU time (user + system) at most {MAX_CPU_SECONDS_PER_GB:g} s per GB "
                        f"on 100 MB, in every setting: at most {worst_cpu:.2f} s/GB"))

    def report_uncommon(self, uncommon):
        cp_runs, program_runs, threads, digest, expected = uncommon
        megabytes = self.index_megabytes("uncommon")
        cp_median, program_median = median(cp_runs, "seconds"), median(program_runs, "seconds")
        print()
        print(f"Uncommon records, {megabytes:.1f} MB index ({self.records['uncommon']:,} "
              f"records), all CPUs, median of {self.runs} interleaved runs after a warm-up")
        print(f"  cp VORNAK.IDX VORNAK.LST  {cp_median:8.3f} s  {megabytes / cp_median:8.1f} MB/s")
        print(f"  vornak-convert            {program_median:8.3f} s  "
              f"{megabytes / program_median:8.1f} MB/s   "
              f"CPU {median(program_runs, 'cpu_seconds') * GB / (megabytes * MB):.2f} s/GB, "
              f"{threads} threads")
        print(f"  ratio program/cp          {program_median / cp_median:8.2f}   (no target)")
        print(f"  runs, in seconds (cp | program): "
              f"{' '.join(f'{run.seconds:.3f}' for run in cp_runs)} | "
              f"{' '.join(f'{run.seconds:.3f}' for run in program_runs)}")
        stored = ("checked against the stored one" if expected is not None else
                  f"not checked; to store it: uncommon-{self.uncommon_megabytes} {digest}")
        print(f"  listing sha256 after the title line: {digest}")
        print(f"    ({stored})")

    def report_memory(self, rss_10, threads_10, large, gnu_time_rss, gigabyte, uncommon, floor,
                      empty, targets):
        # On all CPUs alone: a run under taskset also carries taskset's own peak from before
        # its exec. The flatness on the runs of a fixed layout, the ceiling on the timed ones too.
        rss = {10: rss_10, 100: large["all CPUs"][2].rss_kib}
        timed_rss = max(run.rss_kib for run in large["all CPUs"][1])
        threads = [threads_10, uncommon[2], *(entry[2].threads for entry in large.values())]
        counted = "10 MB, each 100 MB setting's warm-up, uncommon"
        print()
        print("Memory, threads and start-up")
        print(f"  peak RSS at 10 MB         {rss[10] / 1024:8.2f} MiB")
        cross_check = ("" if gnu_time_rss is None else
                       f"   (/usr/bin/time -f %M, one run: {gnu_time_rss / 1024:.2f} MiB)")
        print(f"  peak RSS at 100 MB        {rss[100] / 1024:8.2f} MiB{cross_check}")
        if isinstance(gigabyte, tuple):
            run, megabytes = gigabyte
            rss[1000] = run.rss_kib
            threads.append(run.threads)
            counted += ", 1 GB"
            print(f"  peak RSS at 1 GB          {rss[1000] / 1024:8.2f} MiB   "
                  f"(one run: {run.seconds:.2f} s, {megabytes / run.seconds:.0f} MB/s, "
                  f"{run.threads} threads)")
        else:
            print(f"  peak RSS at 1 GB          {gigabyte}")
        print(f"  most threads seen         {max(threads):8d}   ({counted})")
        print(f"  empty index, start to end {empty * 1000:8.2f} ms   "
              f"(spawning /bin/true: {floor * 1000:.2f} ms)")

        growth = max(abs(rss[size] - rss[10]) for size in rss) / rss[10] if rss[10] else 1e9
        largest = max(size for size in rss)
        targets += [
            (max(threads) <= MAX_THREADS,
             f"at most {MAX_THREADS} threads: {max(threads)}"),
            (max(*rss.values(), timed_rss) < MAX_PEAK_RSS_KIB,
             f"peak RSS under {MAX_PEAK_RSS_KIB // 1024} MiB: "
             f"{max(*rss.values(), timed_rss) / 1024:.2f} MiB"),
            (growth <= MAX_RSS_GROWTH,
             f"peak RSS flat, 10 MB to {'1 GB' if largest == 1000 else '100 MB'} within "
             f"{MAX_RSS_GROWTH:.0%}: {growth:.1%}"),
            (empty < MAX_EMPTY_SECONDS,
             f"empty index under {MAX_EMPTY_SECONDS * 1000:g} ms: {empty * 1000:.2f} ms"),
        ]

    def report_instructions(self, profile, targets):
        print()
        if isinstance(profile, instructions_per_record.Profile):
            instructions_per_record.print_profile(profile, "10 MB index")
            targets.append((profile.per_record < MAX_INSTRUCTIONS_PER_RECORD,
                            f"under {MAX_INSTRUCTIONS_PER_RECORD} instructions a record "
                            f"(callgrind, 10 MB): {profile.per_record:.0f}"))
        else:
            print(f"Instructions a record, callgrind: {profile}")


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
    parser.add_argument("--uncommon-megabytes", type=int, default=100,
                        help="the size of the index of uncommon records")
    parser.add_argument("--no-gigabyte", dest="gigabyte", action="store_false",
                        help="leave out the peak RSS run on a 1 GB index")
    parser.add_argument("--no-callgrind", dest="callgrind", action="store_false",
                        help="leave out the instructions a record under callgrind")
    parser.add_argument("--print-checksums", action="store_true",
                        help="print the listings' checksums in the stored form, and nothing else")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")
    if args.uncommon_megabytes < 1:
        parser.error("--uncommon-megabytes must be at least 1")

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
    started = time.perf_counter()
    bench.prepare()
    bench.measure()
    print(f"\n(whole-program benchmark: {time.perf_counter() - started:.0f} s)")
    if bench.failures:
        print()
        print(f"whole_program_bench: {len(bench.failures)} FAILURE(S); the first: "
              f"{bench.failures[0]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
