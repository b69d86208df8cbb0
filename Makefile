# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrappers over CMake and CTest.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# For developers and CI warnings stop the build; a packager's build never
# passes this, so a new compiler's warning cannot break it.
DEV_FLAGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
TEST_FLAGS = -DBUILD_TESTING=ON -DVOLTLAB_BUILD_BENCHMARKS=ON

.PHONY: all deps deps-package deps-test configure build run test bench package sanitize clean

all: build

# What building and running need.
deps:
	./scripts/install-deps

# That and what building the Debian package needs.
deps-package:
	./scripts/install-deps --package

# What building and running need and what the tests and benchmarks need.
deps-test:
	./scripts/install-deps --test

configure: deps-test
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(DEV_FLAGS) $(TEST_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program; a fresh build folder is set up without tests and benchmarks,
# an existing one is used as it is.
run: deps
	test -f $(BUILD_DIR)/CMakeCache.txt || \
		cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(DEV_FLAGS) -DBUILD_TESTING=OFF -DVOLTLAB_BUILD_BENCHMARKS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target voltlab
	$(abspath $(BUILD_DIR))/app/voltlab

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	./scripts/run-benchmarks $(BUILD_DIR)

# The Debian package from debian/, as a distribution builds it (Debian's
# hardening, no warnings as errors, no tests): $(BUILD_DIR)/voltlab_*.deb.
package: deps-package
	JOBS=$(JOBS) ./scripts/make-package $(BUILD_DIR)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (the benchmarks, which no test runs, are not built).
sanitize: deps-test
	cmake -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=Debug -DVOLTLAB_SANITIZE=ON $(DEV_FLAGS) \
		-DBUILD_TESTING=ON -DVOLTLAB_BUILD_BENCHMARKS=OFF
	cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	cd $(BUILD_DIR)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-asan
