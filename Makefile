# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrappers over CMake and CTest.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# For developers and CI warnings stop the build; a packager's build never
# passes this, so a new compiler's warning cannot break it.
DEV_FLAGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
TEST_FLAGS = -DBUILD_TESTING=ON -DVOLTLAB_BUILD_BENCHMARKS=ON
# Where `make install` puts the program; DESTDIR, as for any CMake program,
# puts the same tree under a staging folder.
PREFIX ?= /usr/local

.PHONY: all program deps deps-package deps-test deps-remove configure build run test check bench \
	package sanitize install uninstall clean

all: program

# Each set is one package of its own that depends on the set's packages;
# `make deps-remove` takes all of them away again.
# What building and running need.
deps:
	./scripts/install-deps

# That and what building the Debian package needs.
deps-package:
	./scripts/install-deps --package

# What building and running need and what the tests and benchmarks need.
deps-test:
	./scripts/install-deps --test

deps-remove:
	./scripts/install-deps --remove

# Only the program; a fresh build folder is set up without tests and benchmarks,
# an existing one is used as it is.
program: deps
	test -f $(BUILD_DIR)/CMakeCache.txt || \
		cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(DEV_FLAGS) -DBUILD_TESTING=OFF -DVOLTLAB_BUILD_BENCHMARKS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target voltlab

configure: deps-test
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(DEV_FLAGS) $(TEST_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: program
	$(abspath $(BUILD_DIR))/app/voltlab

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The quick set for every change: the tests that need no X server and are not
# slow, and only the programs they run built.
check: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target voltlab_offscreen_tests
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L offscreen -LE slow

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

# The program, its desktop entry, icons, metainfo, manual pages and the
# teacher's guide, as `cmake --install` puts them; from a finished build, so
# that `sudo make install` builds nothing as root.
install:
	@test -x $(BUILD_DIR)/app/voltlab || \
		{ echo "make install: no program in $(BUILD_DIR); run make first" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Removes what `make install` with the same PREFIX and DESTDIR put there: the
# files the build tree installs, listed by installing them into a scratch
# folder, and the program's own folders once empty.
uninstall:
	@test -f $(BUILD_DIR)/CMakeCache.txt || \
		{ echo "make uninstall: no build in $(BUILD_DIR), which lists what to remove" >&2; exit 1; }
	@set -e; list=$$(mktemp -d); trap 'rm -rf "$$list"' EXIT; \
	DESTDIR="$$list" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" >/dev/null; \
	(cd "$$list" && find . ! -type d | sed 's|^\.||') | while read -r f; do \
		if [ -e "$(DESTDIR)$$f" ] || [ -L "$(DESTDIR)$$f" ]; then echo "rm $(DESTDIR)$$f"; rm -f "$(DESTDIR)$$f"; fi; \
	done; \
	(cd "$$list" && find . -depth -mindepth 1 -type d \( -path '*/voltlab' -o -path '*/voltlab/*' \) | \
		sed 's|^\.||') | while read -r d; do \
		rmdir "$(DESTDIR)$$d" 2>/dev/null || true; \
	done

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-asan
