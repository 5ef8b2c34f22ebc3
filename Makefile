# Front door of the build. `make run` builds and runs the command-line host on this machine;
# `make test` builds and runs every test on every leg: native, sanitizers, and 32-bit big-endian
# PowerPC under qemu. Missing packages are installed first (see tools/ensure-packages).
# `make bench` runs the benchmarks and `make fuzz` the fuzzers; neither is part of `make test`.
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all run test test-native test-sanitize test-ppc bench fuzz clean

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

build/fuzz/Makefile:
	tools/ensure-packages fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DSITQX_SANITIZE=ON -DSITQX_FUZZ=ON

build/bench/Makefile:
	tools/ensure-packages bench
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSITQX_BENCH=ON

run: all
	build/native/plugin-host

test: test-native test-sanitize test-ppc

test-native: build/native/Makefile
	cmake --build build/native -j $(JOBS)
	cd build/native && $(CTEST)

test-sanitize: build/sanitize/Makefile
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && $(CTEST)

test-ppc: build/ppc/Makefile
	cmake --build build/ppc -j $(JOBS)
	cd build/ppc && $(CTEST)

bench: build/bench/Makefile
	cmake --build build/bench -j $(JOBS) --target md5_bench importer_bench
	build/bench/bench/md5_bench
	build/bench/bench/importer_bench

# Each fuzzer for FUZZ_SECONDS from its seeds (new findings go to build/fuzz/corpus).
FUZZ_SECONDS ?= 60
fuzz: build/fuzz/Makefile
	cmake --build build/fuzz -j $(JOBS) --target PropertyListXML_fuzz Declaration_fuzz Encodings_fuzz MD5_fuzz IoregText_fuzz
	cmake --build build/fuzz -j $(JOBS) --target MachineFile_fuzz SysctlText_fuzz SwVersText_fuzz VmStatText_fuzz Import_fuzz
	cd build/fuzz && ctest --output-on-failure -R fuzz_smoke
	for name in PropertyListXML:plist Declaration:declaration Encodings:encodings MD5:md5 IoregText:ioreg \
	    MachineFile:machinefile SysctlText:sysctl SwVersText:swvers VmStatText:vmstat Import:import; do \
	  mkdir -p build/fuzz/corpus/$${name#*:} && \
	  build/fuzz/fuzz/$${name%%:*}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    build/fuzz/corpus/$${name#*:} fuzz/seeds/$${name#*:} || exit 1; \
	done

clean:
	rm -rf build
