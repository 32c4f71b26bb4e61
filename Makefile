# make run    install what running needs, build the Pandora program and run it
# make test   the same set-up plus the test tools; build everything and run the suite
# make bench  build and run the frame benchmark
# make package  the packages of the cross targets (dist/)
# make package-windows  dist/game-windows-win32/ and its .zip: the 32-bit
#             Windows program with its DLLs (cross-built in build-windows-libs/)
# make test-windows  the Windows build's suite and the packaged program under wine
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

# The Windows build: the libraries, the cross build, and wine's prefix.
WIN_LIBS ?= build-windows-libs
WIN_BUILD ?= build-windows
WIN_PACKAGE ?= dist/game-windows-win32
WIN_CMAKE_FLAGS = -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw32.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_WINDOWS_LIBS=$(abspath $(WIN_LIBS))/prefix \
  -DFW_HOST_MKASSETS=$(abspath $(BUILD))/tools/mkassets \
  -DFW_HOST_TTF_SIZES=$(abspath $(BUILD))/tests/wine/ttf_sizes \
  -DFW_WINDOWS_PACKAGE=$(abspath $(WIN_PACKAGE))
WINEPREFIX_DIR = $(abspath $(WIN_BUILD))/wine

.PHONY: run test bench build-run check-display deps-run deps-test deps-windows
.PHONY: package package-windows test-windows windows-libs windows-build windows-host-tools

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

deps-windows:
	@bash tools/install-deps.sh windows

windows-libs: deps-windows
	JOBS=$(JOBS) bash tools/build-windows-libs.sh $(WIN_LIBS)

# The build machine's tools: the asset generator, and the real SDL_ttf's
# measurements the Windows font test compares against.
windows-host-tools: deps-windows
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS) --target mkassets ttf_sizes

# The package needs the program, its two stand-in DLLs and data/; the suite
# is configured only for test-windows (as make test does natively).
windows-build: windows-libs windows-host-tools
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target game-windows assets

package: package-windows

package-windows: windows-build
	bash tools/package-windows.sh $(WIN_BUILD) $(WIN_LIBS)/prefix $(WIN_PACKAGE)

# wine's prefix is made once per build folder; one X server serves the
# whole run, and wine's server is ended with it.
test-windows: package-windows
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(WIN_BUILD) -j $(JOBS)
	bash tools/wine-prefix.sh $(WINEPREFIX_DIR)
	WINEPREFIX=$(WINEPREFIX_DIR) bash tests/wine/with_xvfb.sh \
	  ctest --test-dir $(WIN_BUILD) -j $(JOBS) --output-on-failure
