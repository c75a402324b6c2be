#!/usr/bin/env python3
"""Instructions a record: the program under callgrind on one index, its total instruction count
divided by the index's record count, and the functions that take the most.

The run is pinned to one CPU with taskset (where it is installed). Should the program start a
thread, the count is that of all threads together; the most threads seen is reported beside it. Standard input is at its end, as in every other run of the benchmark.

valgrind's simulated CPU has no AVX-512, so the program runs the fast path's form of 16-byte
compares here (take_records_in_room in the list), whatever the machine has; on a machine with
AVX-512 the timed runs take the other form (take_records_in_room_wide).

whole_program_bench.py calls measure(); run alone, this prints the same lines for one directory:

    python3 bench/instructions_per_record.py --program build/release/vornak-convert \
      --measure build/bench/bench/vornak_measure_run --directory DIR --records N
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

TOP_ENTRIES = 8
_ANNOTATED_LINE = re.compile(r"^\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(.*)$")


class Profile:
    def __init__(self, instructions, records, threads, top, pinned):
        self.instructions = instructions
        self.records = records
        self.threads = threads
        self.top = top  # (instructions, share in %, function)
        self.pinned = pinned  # the taskset command it ran under, or None

    @property
    def per_record(self):
        return self.instructions / self.records


def total_instructions(callgrind_out):
    """The run's total Ir, from the summary line of callgrind's output (the totals line where an
    older callgrind writes no summary)."""
    totals = None
    with open(callgrind_out, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("summary:"):
                return int(line.split()[1])
            if line.startswith("totals:"):
                totals = int(line.split()[1])
    if totals is None:
        raise ValueError(f"no summary or totals line in {callgrind_out}")
    return totals


def function_name(annotated):
    """The function of a callgrind_annotate line, without the file ("???:") and the object."""
    name = re.sub(r" \[[^\]]*\]$", "", annotated)
    name = re.sub(r"^(\?\?\?|[^\s:]+\.\w+):(?!:)", "", name)
    name = name.replace("(anonymous namespace)::", "")
    return name if len(name) <= 100 else name[:97] + "..."


def top_functions(callgrind_out, count=TOP_ENTRIES):
    annotate = shutil.which("callgrind_annotate")
    if annotate is None:
        return []
    report = subprocess.run([annotate, callgrind_out], capture_output=True, text=True,
                            check=False).stdout
    entries, past_totals = [], False
    for line in report.splitlines():
        match = _ANNOTATED_LINE.match(line)
        if not match:
            continue
        if match.group(3).strip() == "PROGRAM TOTALS":
            past_totals = True
            continue
        if past_totals:
            entries.append((int(match.group(1).replace(",", "")), float(match.group(2)),
                            function_name(match.group(3).strip())))
            if len(entries) == count:
                break
    return entries


def measure(program, measure_run, directory, records, scratch):
    """Runs the program under callgrind in `directory`; returns a Profile, or None where valgrind
    is missing. Raises RuntimeError when the run fails."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        return None
    out = os.path.join(scratch, "callgrind.out")
    stderr = os.path.join(scratch, "callgrind.stderr")
    taskset = shutil.which("taskset")
    pin = [taskset, "-c", str(min(os.sched_getaffinity(0)))] if taskset else []
    command = [*pin, valgrind, "--tool=callgrind", "--collect-atstart=yes",
               f"--callgrind-out-file={out}", program]
    run = subprocess.run([measure_run, "--threads", directory, stderr, *command], check=True,
                         capture_output=True, text=True).stdout.split()
    code, threads = int(run[1]), int(run[5])
    if code != 0:
        raise RuntimeError(f"the program under callgrind exited with {code} (standard error: "
                           f"{stderr})")
    return Profile(total_instructions(out), records, threads, top_functions(out),
                   " ".join(["taskset", *pin[1:]]) if pin else None)


def print_profile(profile, label):
    pinned = profile.pinned or "not pinned: taskset is missing"
    print(f"Instructions a record, callgrind, {label} ({pinned})")
    print(f"  {profile.instructions:,} instructions / {profile.records:,} records = "
          f"{profile.per_record:.0f} a record; most threads seen: {profile.threads}"
          f"{' (the count is all threads together)' if profile.threads > 1 else ''}")
    for instructions, share, name in profile.top:
        print(f"  {share:6.2f} %  {instructions / profile.records:7.1f} a record  {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--measure", required=True, help="the built vornak_measure_run")
    parser.add_argument("--directory", required=True, help="a directory holding VORNAK.IDX")
    parser.add_argument("--records", type=int, required=True, help="the index's record count")
    args = parser.parse_args()
    directory = os.path.abspath(args.directory)
    profile = measure(os.path.abspath(args.program), os.path.abspath(args.measure), directory,
                      args.records, directory)
    if profile is None:
        print("instructions_per_record: valgrind is missing", file=sys.stderr)
        return 1
    print_profile(profile, directory)
    return 0


if __name__ == "__main__":
    sys.exit(main())
