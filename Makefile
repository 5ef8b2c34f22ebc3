# Front door of the build. `make run` builds and runs the command-line host on this machine;
# `make test` builds and runs every test on every leg: native, sanitizers, 32-bit big-endian
# PowerPC under qemu, and ThreadSanitizer. Missing packages are installed first (see tools/ensure-packages).
# `make bench` runs the benchmarks and `make fuzz` the fuzzers; neither is part of `make test`.
# `make install` (PREFIX, default /usr/local, and DESTDIR honoured) installs the native build;
# `make package` makes the Debian package in build/native, and `make test-package` tests it.
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS)

PREFIX ?= /usr/local

.PHONY: all run install package test test-native test-sanitize test-ppc test-tsan test-package bench fuzz clean

all: build/native/Makefile
	cmake --build build/native -j $(JOBS)

build/native/Makefile:
	tools/ensure-packages native
	cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release

build/sanitize/Makefile:
	tools/ensure-packages sanitize
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSITQX_SANITIZE=ON

build/ppc/Makefile:
	tools/ensure-packages ppc
	cmake -S . -B build/ppc -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/powerpc-linux-gnu.cmake

build/tsan/Makefile:
	tools/ensure-packages tsan
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSITQX_TSAN=ON

build/fuzz/Makefile:
	tools/ensure-packages fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DSITQX_SANITIZE=ON -DSITQX_FUZZ=ON

build/bench/Makefile:
	tools/ensure-packages bench
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSITQX_BENCH=ON

run: all
	build/native/plugin-host

install: all
	DESTDIR="$(DESTDIR)" cmake --install build/native --prefix "$(PREFIX)"

package: all
	tools/ensure-packages package
	cd build/native && cpack -G DEB

test: test-native test-sanitize test-ppc test-tsan test-package

# The package's tests make and unpack a package of their own (with CPack and lintian, which the
# package leg installs), so they run in their own leg.
test-native: build/native/Makefile
	cmake --build build/native -j $(JOBS)
	cd build/native && $(CTEST) -LE package

test-package: build/native/Makefile
	tools/ensure-packages package
	cmake --build build/native -j $(JOBS)
	cd build/native && $(CTEST) -L package

test-sanitize: build/sanitize/Makefile
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && $(CTEST)

test-ppc: build/ppc/Makefile
	cmake --build build/ppc -j $(JOBS)
	cd build/ppc && $(CTEST)

test-tsan: build/tsan/Makefile
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && $(CTEST)

# Configured again each time, so a tree configured before a benchmark was added still finds it.
bench: build/bench/Makefile
	cmake build/bench >/dev/null
	cmake --build build/bench -j $(JOBS) --target comparisons importer_bench
	build/bench/bench/comparisons
	build/bench/bench/importer_bench

# Each fuzzer for FUZZ_SECONDS from its seeds, FUZZ_PARALLEL at a time (FUZZERS: only these).
# What they find stays in build/fuzz (corpus/, findings/, logs/); fuzz/seeds is only read.
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
FUZZERS ?=
fuzz: build/fuzz/Makefile
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	cd build/fuzz && ctest --output-on-failure -j $(JOBS) -R fuzz_smoke
	tools/run-fuzzers build/fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZERS)

clean:
	rm -rf build
