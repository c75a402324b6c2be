# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
SCRATCH := run

.PHONY: all run test release asan clean format bench fuzz fuzz-smoke


all: release

release:
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

asan:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNAK_SANITIZE=ON >/dev/null
	cmake --build $(ASAN) -j $(JOBS)

# Converts the bundled sample in a scratch directory, never in the source tree.
run: release
	rm -rf $(SCRATCH) && mkdir -p $(SCRATCH)
	cp examples/VORNAK.IDX $(SCRATCH)/
	cd $(SCRATCH) && ../$(RELEASE)/vornak-convert
	@echo
	@echo "The listing is $(CURDIR)/$(SCRATCH)/VORNAK.LST"

test: release asan
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-smoke

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build $(SCRATCH)

# Throughput and memory figures; not part of `make test`.
bench: release
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BENCH=ON -DVORNAK_TESTS=OFF >/dev/null
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/vornak_micro_benchmarks --benchmark_min_time=0.2
	python3 bench/whole_program_bench.py --program $(RELEASE)/vornak-convert \
	  --generator build/bench/bench/vornak_generate_index \
	  --measure build/bench/bench/vornak_measure_run --scratch build/bench/scratch

# The fuzz target on its corpus (fuzz/corpus) for FUZZ_TIME seconds (build/fuzz, clang only). fuzz-smoke,
# part of `make test`, replays the corpus and fuzzes for 55 seconds; it skips where libFuzzer is
# missing.
FUZZ_TIME ?= 600
fuzz:
	fuzz/run.sh fuzz $(FUZZ_TIME)

fuzz-smoke:
	fuzz/run.sh smoke
