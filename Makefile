# make run    install what running needs, build the Pandora program and run it
# make test   the same set-up plus the test tools; build everything and run the suite
# make bench  build and run the frame benchmark
# SANITIZE=1  builds in a separate folder with AddressSanitizer and UBSan
# EXTRA_CMAKE_FLAGS  more options for CMake's configure step

SANITIZE ?= 0
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DFW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
CMAKE_FLAGS += $(EXTRA_CMAKE_FLAGS)

# What running the game needs: the program and its data/ folder.
RUN_TARGETS = game-pandora assets

.PHONY: run test bench build-run check-display deps-run deps-test

deps-run:
	@bash tools/install-deps.sh run

deps-test:
	@bash tools/install-deps.sh test

# Without a display SDL falls back on its text-mode driver and fills the
# terminal; $(error) stops make with this one line.
check-display:
	$(if $(DISPLAY)$(SDL_VIDEODRIVER),,$(error The game needs an X display: run it in a desktop session, or as 'xvfb-run make run'))

build-run: deps-run
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

run: check-display
	@$(MAKE) --no-print-directory build-run
	cd $(BUILD)/run && ./game-pandora

test: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DFW_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target game-bench assets
	cd $(BUILD)/run && ../bench/game-bench
