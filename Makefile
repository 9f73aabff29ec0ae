# Thin wrapper over CMake. `make run` plays the game, `make test` runs every test.
# Both first make sure the Debian packages are there (tools/ensure-deps.sh).
JOBS ?= $(shell nproc)
BUILD ?= build
ifeq ($(CI),true)
  # CI builds twice on small machines: warnings as errors, no benchmarks, light optimisation and
  # no debug info in the plain build (the sanitizer build keeps line tables for its reports).
  # (tools/configure-asan.sh does the same for the sanitizer build.)
  CMAKE_FLAGS += -DZW_WERROR=ON -DZW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1
else
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: bench-web all deps configure build run server server-run web web-run web-deps web-for-test test test-asan test-fuzz test-soak fuzz soak bench playtest assets format clean

all: build

deps:
	@tools/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zigwalk $(ARGS)

# zigwalk-server (server/, docs/server.md); server-run starts a local Redis and the server and
# prints the URL for `zigwalk --server URL` (DATA= its folder, PORT= its port).
server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zigwalk-server

server-run: server
	@tools/server-run.sh $(BUILD)

test: build web-for-test
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300
ifeq ($(CI),true)
	$(MAKE) test-asan
	$(MAKE) test-soak
	$(MAKE) test-fuzz
endif

# The WebAssembly build (platform/web, docs/web.md): build-web/ holds index.html, zigwalk.js,
# zigwalk.wasm and zigwalk.data. Debian's emscripten needs node's acorn from Debian's folder.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
web-deps:
	@tools/ensure-web-deps.sh --build-only

web: web-deps
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# make test builds the web version for its browser test when the packages can be had (the test
# then reports itself skipped, with the reason, when they cannot).
web-for-test:
	@if tools/ensure-web-deps.sh; then $(MAKE) --no-print-directory web; \
	  else echo "make test: no web build (see above); the browser test will be skipped"; fi

# Serves build-web on 127.0.0.1 (PORT, default 8080) and prints the address.
PORT ?= 8080
web-run: web
	@tools/web-serve.py $(WEB_BUILD) $(PORT)

# The same tests built with clang's address and undefined-behaviour sanitizers (build-asan, which
# also holds the libFuzzer targets: tools/configure-asan.sh).
test-asan: deps
	@tools/configure-asan.sh
	@cmake --build build-asan -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure --timeout 600

# libFuzzer targets (in build-asan), each on a scratch copy of its corpus in tests/fuzz/corpus,
# JOBS targets at a time.
fuzz: deps
	tools/run_fuzz.sh 60 $(JOBS)

# The short version CI runs: 10 s a target.
test-fuzz: deps
	tools/run_fuzz.sh 10 $(JOBS)

# Long headless autoplay: resident memory flat, AddressSanitizer + LeakSanitizer clean, valgrind clean.
SOAK_MINUTES ?= 30
SOAK_VALGRIND_MINUTES ?= 3
soak: deps
	BUILD=$(BUILD) tools/soak.sh $(SOAK_MINUTES) $(SOAK_VALGRIND_MINUTES) $(JOBS)

# CI's short version: 3 game minutes for the memory check and under the sanitizers, one under
# valgrind (the slowest by far: about a minute of wall time per game minute on CI's machines).
test-soak: deps
	RSS_MINUTES=3 BUILD=$(BUILD) tools/soak.sh 3 1 $(JOBS)

# Every benchmark, summed up in one table of figures and goals (never fails on a figure).
bench: build
	@tools/bench_table.py $(BUILD)
	@$(MAKE) --no-print-directory bench-web

# The browser's frame intervals on phone-sized pages (docs/web.md), with Chromium on two cores
# (WEB_BENCH_CPUS; unpinned where this machine has not got them), where a web build exists.
WEB_BENCH_CPUS ?= 13,14
bench-web:
	@if [ ! -f $(WEB_BUILD)/zigwalk.wasm ]; then echo "bench-web: no web build in $(WEB_BUILD) (make web); left out"; \
	elif taskset -c $(WEB_BENCH_CPUS) true 2>/dev/null; then \
	  taskset -c $(WEB_BENCH_CPUS) node tests/web/render_checks.mjs --bench --build $(WEB_BUILD) --seconds 15 || [ $$? -eq 77 ]; \
	else echo "bench-web: CPUs $(WEB_BENCH_CPUS) not on this machine; Chromium runs unpinned"; \
	  node tests/web/render_checks.mjs --bench --build $(WEB_BUILD) --seconds 15 || [ $$? -eq 77 ]; fi

# The autoplay over 20 seeds per planet on the shipped content; the report goes to docs/playtest.md.
playtest: build
	tools/playtest.py --build $(BUILD) --seeds 20 --out docs/playtest.md

# Regenerates pictures, sprite sheets, sounds, music and fonts from their sources (docs/assets.md).
assets:
	@tools/build_assets.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-soak
