# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
SCRATCH := run

.PHONY: all run test release asan clean format bench fuzz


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

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build $(SCRATCH)

# Throughput and memory figures; not part of `make test`.
bench:
	@echo "bench: not yet"
