# Thin wrapper over CMake. `make run` plays the game, `make test` runs every test.
# Both first make sure the Debian packages are there (tools/ensure-deps.sh).
JOBS ?= $(shell nproc)
BUILD ?= build
ifeq ($(CI),true)
  CMAKE_FLAGS += -DZW_WERROR=ON
endif
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test test-asan bench assets format clean

all: build

deps:
	@tools/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zigwalk $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300
ifeq ($(CI),true)
	$(MAKE) test-asan
endif

# The same tests built with address and undefined-behaviour sanitizers.
test-asan: deps
	@cmake -S . -B build-asan -DZW_SANITIZE=ON -DZW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(filter -DZW_WERROR=%,$(CMAKE_FLAGS)) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure --timeout 600

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Regenerates pictures, sprite sheets, sounds, music and fonts from their sources (docs/assets.md).
assets:
	@tools/build_assets.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan
