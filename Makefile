# The two everyday commands, `make run` and `make test`, install what they need first
# (scripts/install-build-deps); `make help` lists every target.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
PROGRAM := build/program
RELEASE := build/release
ASAN := build/asan
PACKAGES := build/packages
SCRATCH := run
DEPS := scripts/install-build-deps

# Ninja when it is installed, make otherwise; a build directory keeps the generator it was made
# with, so -G is given only to a new one.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja,-G "Unix Makefiles"))
configure = cmake -S . -B $(1) $(call generator,$(1)) $(2) >/dev/null

.PHONY: all help run test program release asan package install uninstall golden clean format \
	bench fuzz fuzz-smoke

all: program

help:
	@echo 'make run        build the program alone and convert the sample in run/'
	@echo 'make test       release and sanitizer builds with every test, then the fuzz smoke'
	@echo 'make program    the program alone, in build/program (also: make, make all)'
	@echo 'make release    the release build with the tests, in build/release'
	@echo 'make asan       the sanitizer build with the tests, in build/asan'
	@echo 'make package    the .deb and the .tar.gz in build/packages (checked by lintian if there)'
	@echo 'make install    into $$DESTDIR$$PREFIX (PREFIX=$(PREFIX)), with a record for uninstall'
	@echo 'make uninstall  removes what make install put under the same DESTDIR and PREFIX'
	@echo 'make golden     examples/VORNAK.LST.golden anew from the program'"'"'s listing'
	@echo 'make format     clang-format on every C++ file'
	@echo 'make clean      removes build/ and run/'
	@echo 'make bench      micro-benchmarks and the whole-program benchmark'
	@echo 'make fuzz       the fuzz target for FUZZ_TIME seconds (clang with libFuzzer)'
	@echo 'make fuzz-smoke the fuzz target'"'"'s short run, part of make test'
	@echo 'Settings: JOBS (parallelism), PREFIX, DESTDIR, SOURCE_DATE_EPOCH, FUZZ_TIME.'

# The program alone (no test framework needed): what run, install and package use.
program:
	$(call configure,$(PROGRAM),-DCMAKE_BUILD_TYPE=Release -DVORNAK_TESTS=OFF)
	cmake --build $(PROGRAM) -j $(JOBS)

release:
	$(call configure,$(RELEASE),-DCMAKE_BUILD_TYPE=Release)
	cmake --build $(RELEASE) -j $(JOBS)

asan:
	$(call configure,$(ASAN),-DCMAKE_BUILD_TYPE=Debug -DVORNAK_SANITIZE=ON)
	cmake --build $(ASAN) -j $(JOBS)

# Converts the bundled sample in a scratch directory, never in the source tree.
run:
	$(DEPS) run
	$(MAKE) --no-print-directory program
	rm -rf $(SCRATCH) && mkdir -p $(SCRATCH)
	cp examples/VORNAK.IDX $(SCRATCH)/
	cd $(SCRATCH) && ../$(PROGRAM)/vornak-convert
	@echo
	@echo "The listing is $(CURDIR)/$(SCRATCH)/VORNAK.LST"

# Release and sanitizer builds with all their tests, then the fuzz smoke; ends with one line that
# counts them all: "test: N passed, N failed".
test:
	$(DEPS) test
	JOBS=$(JOBS) scripts/run-tests

# build/packages/vornak-convert_VERSION_ARCH.deb and vornak-convert-VERSION-Linux-ARCH.tar.gz,
# dated SOURCE_DATE_EPOCH (by default the last commit's time): the same tree gives the same bytes.
# lintian checks the .deb where it is installed.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
package:
	$(DEPS) package
	$(MAKE) --no-print-directory program
	rm -rf $(PACKAGES)
	cd $(PROGRAM) && $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) \
	  cpack -B $(CURDIR)/$(PACKAGES) >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@rm -rf $(PACKAGES)/_CPack_Packages
	@if command -v lintian >/dev/null; then lintian --pedantic $(PACKAGES)/*.deb; \
	  else echo "package: lintian is not installed; the .deb is not checked"; fi
	@ls -1 $(PACKAGES)/*.deb $(PACKAGES)/*.tar.gz

# `make install PREFIX=/opt/vornak` (default /usr/local) and `make uninstall` with the same PREFIX
# and DESTDIR; the uninstall needs no build (scripts/install-tree keeps a record of the install).
install: program
	DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install-tree install $(PROGRAM)

uninstall:
	DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install-tree uninstall

# The sample's golden listing anew, for a change of the listing made on purpose.
golden: program
	rm -rf build/golden && mkdir -p build/golden && cp examples/VORNAK.IDX build/golden/
	cd build/golden && ../program/vornak-convert </dev/null >/dev/null
	cp build/golden/VORNAK.LST examples/VORNAK.LST.golden

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build $(SCRATCH)

# Throughput and memory figures; not part of `make test`.
bench:
	$(DEPS) bench
	$(MAKE) --no-print-directory program
	$(call configure,build/bench,-DCMAKE_BUILD_TYPE=Release -DVORNAK_BENCH=ON -DVORNAK_TESTS=OFF)
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/vornak_micro_benchmarks --benchmark_min_time=0.2
	python3 bench/whole_program_bench.py --program $(PROGRAM)/vornak-convert \
	  --generator build/bench/bench/vornak_generate_index \
	  --measure build/bench/bench/vornak_measure_run --scratch build/bench/scratch

# The two fuzz targets on their corpus (fuzz/corpus) for FUZZ_TIME seconds (build/fuzz, clang only).
# fuzz-smoke, part of `make test`, replays the corpus and fuzzes for 55 seconds; it skips where
# libFuzzer is missing.
FUZZ_TIME ?= 600
fuzz:
	JOBS=$(JOBS) fuzz/run.sh fuzz $(FUZZ_TIME)

fuzz-smoke:
	JOBS=$(JOBS) fuzz/run.sh smoke
