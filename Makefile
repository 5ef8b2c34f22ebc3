# Front door of the build. `make run` builds and runs the command-line host on this machine;
# `make test` builds and runs every test on every leg: native, sanitizers, 32-bit big-endian
# PowerPC under qemu, and ThreadSanitizer. Missing packages are installed first (see tools/ensure-packages).
# `make bench` runs the benchmarks and `make fuzz` the fuzzers; neither is part of `make test`.
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all run test test-native test-sanitize test-ppc test-tsan bench fuzz clean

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

test: test-native test-sanitize test-ppc test-tsan

test-native: build/native/Makefile
	cmake --build build/native -j $(JOBS)
	cd build/native && $(CTEST)

test-sanitize: build/sanitize/Makefile
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && $(CTEST)

test-ppc: build/ppc/Makefile
	cmake --build build/ppc -j $(JOBS)
	cd build/ppc && $(CTEST)

test-tsan: build/tsan/Makefile
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && $(CTEST)

bench: build/bench/Makefile
	cmake --build build/bench -j $(JOBS) --target md5_bench
	build/bench/bench/md5_bench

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
