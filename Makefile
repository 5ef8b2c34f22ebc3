# Front door of the build. `make run` builds and runs the command-line host on this machine;
# `make test` builds and runs every test on every leg: native, sanitizers, and 32-bit big-endian
# PowerPC under qemu. Missing packages are installed first (see tools/ensure-packages).
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all run test test-native test-sanitize test-ppc bench clean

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
	cmake --build build/bench -j $(JOBS) --target md5_bench
	build/bench/bench/md5_bench

clean:
	rm -rf build
