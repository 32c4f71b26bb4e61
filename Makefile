# make run    install what is missing, build, and run the Pandora program
# make test   the same set-up plus the test tools; build everything and run the suite
# make bench  build and run the frame benchmark
# SANITIZE=1  builds in a separate folder with AddressSanitizer and UBSan

SANITIZE ?= 0
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DFW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: run test bench deps-run deps-test configure build

deps-run:
	@bash tools/install-deps.sh run

deps-test:
	@bash tools/install-deps.sh test

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run build
	@if [ ! -x $(BUILD)/run/game-pandora ]; then \
	  echo "game-pandora is not built yet: its platform layer is missing" >&2; exit 1; fi
	cd $(BUILD)/run && ./game-pandora

test: deps-test build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: deps-test build
	@if [ ! -x $(BUILD)/bench/game-bench ]; then echo "no benchmark built" >&2; exit 1; fi
	cd $(BUILD)/run && ../bench/game-bench
