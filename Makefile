# Thin wrapper over CMake: every target installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
GENERATOR ?= Ninja
CMAKE_FLAGS ?=
CACHE_DIR ?= .cache
JOBS ?= $(shell nproc)

SQLCIPHER_DIR := $(CACHE_DIR)/sqlcipher
CONFIGURED := $(BUILD_DIR)/.configured
SANITIZE_DIR ?= build-sanitize
SANITIZE_CONFIGURED := $(SANITIZE_DIR)/.configured
# npm ci writes this file; it is older than the lock file when node_modules is stale.
NODE_MODULES := node_modules/.package-lock.json

.PHONY: all deps build run test page-test sanitize bench clean distclean

all: build

deps:
	./tools/install-deps.sh
	./tools/fetch-sqlcipher.sh $(SQLCIPHER_DIR)
	$(MAKE) --no-print-directory $(NODE_MODULES)

# The page tests' browser driver; no install script runs and no browser is fetched.
$(NODE_MODULES): package.json package-lock.json
	npm ci --ignore-scripts
	touch $@

$(CONFIGURED): CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DSQLCIPHER_DIR=$(abspath $(SQLCIPHER_DIR)) $(CMAKE_FLAGS)
	touch $@

build: deps $(CONFIGURED)
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/tarnwick

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory page-test

# The page in Debian's Chromium, served by the loopback test bridge of this build.
page-test:
	TARNWICK_SERVE=$(abspath $(BUILD_DIR))/tools/tarnwick-serve/tarnwick-serve node --test tests/page/

# The C++ suites again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of
# their own; any finding fails the run. The fault-injection suites are left out: under strace
# they already take longer than all the others, and the sanitizers make them five times slower.
$(SANITIZE_CONFIGURED): CMakeLists.txt | deps
	cmake -S . -B $(SANITIZE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DSQLCIPHER_DIR=$(abspath $(SQLCIPHER_DIR)) -DTARNWICK_SANITIZE=ON $(CMAKE_FLAGS)
	touch $@

sanitize: deps $(SANITIZE_CONFIGURED)
	cmake --build $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j$(JOBS) -LE fault_injection

# Timings only; nothing is asserted. BENCH_FLAGS takes Google Benchmark's options.
BENCH_FLAGS ?=
bench: deps $(CONFIGURED)
	cmake --build $(BUILD_DIR) --target tarnwick_bench crypto_bench
	$(BUILD_DIR)/bench/crypto_bench $(BENCH_FLAGS)
	$(BUILD_DIR)/bench/tarnwick_bench $(BENCH_FLAGS)

clean:
	cmake --build $(BUILD_DIR) --target clean

distclean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(CACHE_DIR)
