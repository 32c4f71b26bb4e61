# make run    install what running needs, build the Pandora program and run it
# make test   the same set-up plus the test tools; build everything and run the suite
# make bench  build and run the frame benchmark
# make package  the packages of the cross targets (dist/): package-arm and
#             package-windows
# make package-arm  dist/game-caanoo-armel/, dist/game-pandora-armhf/ and their
#             .tar.gz: the handheld programs for their ARM targets
# make test-arm  the suite cross-built for ARM under qemu, and the packages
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

# The build machine's tools the cross builds use, from one plain native
# build (never the sanitizer's): the asset generator, and the real SDL_ttf's
# measurements the Windows font test compares against.
HOST_BUILD ?= build
HOST_MKASSETS = $(abspath $(HOST_BUILD))/tools/mkassets
HOST_TTF_SIZES = $(abspath $(HOST_BUILD))/tools/ttf_sizes

# The Windows build: the libraries, the cross build, and wine's prefix.
WIN_LIBS ?= build-windows-libs
WIN_BUILD ?= build-windows
WIN_PACKAGE ?= dist/game-windows-win32
# CMake takes the toolchain file on a build folder's first configure only and
# warns that it is unused when it is given again.
WIN_CMAKE_FLAGS = $(if $(wildcard $(WIN_BUILD)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw32.cmake) \
  -DFW_FLAVOURS=windows -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_WINDOWS_LIBS=$(abspath $(WIN_LIBS))/prefix \
  -DFW_HOST_MKASSETS=$(HOST_MKASSETS)
# The suite's own: the package it tests and the native SDL_ttf's measurements.
WIN_TEST_CMAKE_FLAGS = -DBUILD_TESTING=ON -DFW_HOST_TTF_SIZES=$(HOST_TTF_SIZES) \
  -DFW_WINDOWS_PACKAGE=$(abspath $(WIN_PACKAGE))
WINEPREFIX_DIR = $(abspath $(WIN_BUILD))/wine

.PHONY: run test bench build-run check-display run-deps check-x-server deps-run deps-test deps-windows
.PHONY: package package-windows test-windows windows-libs windows-build host-tools
.PHONY: package-arm test-arm deps-arm deps-test-arm qemu-static

deps-run:
	@bash tools/install-deps.sh run

deps-test:
	@bash tools/install-deps.sh test

# make run needs an X display, unless SDL_VIDEODRIVER names another driver:
# without one SDL falls back on its text-mode driver and fills the terminal.
# Each check stops make with one line ($(error)): the first before anything is
# installed or built, the second (xdpyinfo is in the run set) before building.
RUN_ON_X = $(if $(filter-out x11,$(SDL_VIDEODRIVER)),,x11)
AS_ROOT = $(if $(filter 0,$(shell id -u)),,sudo)
HAVE_XVFB_RUN = $(and $(shell command -v xvfb-run),$(shell command -v xauth))
INSTALL_XVFB = 'bash tools/install-deps.sh xvfb && xvfb-run make run'$(if $(AS_ROOT), (it installs Xvfb through sudo))
XVFB_HINT = $(if $(HAVE_XVFB_RUN),'xvfb-run make run',$(INSTALL_XVFB))
NO_DISPLAY = The game needs an X display and DISPLAY is not set: run it in a desktop session, \
  or on a virtual display: $(XVFB_HINT)
NO_X_SERVER = Cannot open the X display '$(DISPLAY)': no X server answers there (a stale DISPLAY, \
  or a session that has ended)

check-display:
	$(if $(RUN_ON_X),$(if $(DISPLAY),,$(error $(NO_DISPLAY))))

run-deps: check-display
	@bash tools/install-deps.sh run

# A DISPLAY that no server answers (a stale variable, a closed session).
check-x-server: run-deps
	$(if $(RUN_ON_X),$(if $(shell xdpyinfo >/dev/null 2>&1 && echo ok),,$(error $(NO_X_SERVER))))

build-run: deps-run
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

# On X, SDL's X11 driver only: should the server go away after the check,
# SDL fails instead of falling back on the text-mode driver.
run: check-x-server
	@$(MAKE) --no-print-directory build-run
	cd $(BUILD)/run && $(if $(RUN_ON_X),SDL_VIDEODRIVER=x11 )./game-pandora

test: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DFW_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target game-bench assets
	cd $(BUILD)/run && ../bench/game-bench

# --- The handhelds on their ARM targets: a private sysroot of Debian's
# packages per architecture, a cross build of the handheld's flavour, and a
# package of the program with its loader and libraries.
CROSS ?= build-cross
DIST ?= dist
ARM_ARCHES = armel armhf
FLAVOUR_armel = caanoo
FLAVOUR_armhf = pandora

deps-arm:
	@bash tools/install-deps.sh arm

deps-test-arm:
	@bash tools/install-deps.sh test arm test-arm

host-tools: deps-run
	cmake -S . -B $(HOST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(EXTRA_CMAKE_FLAGS)
	cmake --build $(HOST_BUILD) -j $(JOBS) --target mkassets

# sysroot-<arch>: the script reuses a sysroot whose package list is unchanged.
sysroot-%:
	bash tools/make-sysroot.sh $* $(CROSS)/sysroot-$*

# configure-<arch>: the cross build of that architecture's flavour.
configure-%: sysroot-% host-tools
	cmake -S . -B $(CROSS)/$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$*.cmake \
	  -DFW_SYSROOT=$(abspath $(CROSS))/sysroot-$* -DFW_FLAVOURS=$(FLAVOUR_$*) \
	  -DFW_HOST_MKASSETS=$(HOST_MKASSETS) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(ARM_CMAKE_FLAGS) $(EXTRA_CMAKE_FLAGS)

package-%: configure-%
	cmake --build $(CROSS)/$* -j $(JOBS) --target game-$(FLAVOUR_$*) assets
	bash tools/package-arm.sh $* $(CROSS)/$* $(CROSS)/sysroot-$* $(DIST)

package-arm: deps-arm
	@$(MAKE) --no-print-directory $(addprefix package-,$(ARM_ARCHES))

package: package-arm

# Debian's static qemu-arm, unpacked once into the build tree (never
# installed), for the packages' tests in an empty root.
QEMU_STATIC = $(abspath $(CROSS))/qemu-static/qemu-arm-static
qemu-static:
	bash tools/qemu-static.sh $(dir $(QEMU_STATIC))

# The suite under qemu, then the packaged programs through their own run.sh
# (in the same ctest run, as tests of the cross build).
test-arm-%: qemu-static
	@$(MAKE) --no-print-directory package-$* \
	  ARM_CMAKE_FLAGS="-DBUILD_TESTING=ON -DFW_PACKAGE_DIR=$(abspath $(DIST))/game-$(FLAVOUR_$*)-$* -DFW_QEMU_STATIC=$(QEMU_STATIC)"
	cmake --build $(CROSS)/$* -j $(JOBS)
	ctest --test-dir $(CROSS)/$* -j $(JOBS) --output-on-failure

test-arm: deps-test-arm
	@$(MAKE) --no-print-directory $(addprefix test-arm-,$(ARM_ARCHES))

deps-windows:
	@bash tools/install-deps.sh windows

windows-libs: deps-windows
	JOBS=$(JOBS) bash tools/build-windows-libs.sh $(WIN_LIBS)

# The package needs the program, its two stand-in DLLs and data/; the suite
# is configured only for test-windows (as make test does natively).
windows-build: windows-libs host-tools
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target game-windows assets

package: package-windows

package-windows: windows-build
	bash tools/package-windows.sh $(WIN_BUILD) $(WIN_LIBS)/prefix $(WIN_PACKAGE)

# wine's prefix is made once per build folder. One X server serves the whole
# run: wine starts its desktop process once per prefix, on the display of the
# first program that needs it, so an X server per test would leave the later
# tests with a desktop on a server already gone. wine's server ends with it.
# The run has a HOME and TMPDIR of its own that must stay empty: nothing of
# wine's or of a test's is left outside the project.
test-windows: package-windows
	@bash tools/install-deps.sh test windows test-windows
	cmake --build $(HOST_BUILD) -j $(JOBS) --target ttf_sizes
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS) $(WIN_TEST_CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	export WINEPREFIX=$(WINEPREFIX_DIR); bash tests/support/confined.sh $(WIN_BUILD)/confined sh -c '\
	  bash tools/wine-prefix.sh "$$WINEPREFIX" || exit; \
	  bash tests/support/with_xvfb.sh ctest --test-dir $(WIN_BUILD) -j $(JOBS) --output-on-failure; \
	  status=$$?; bash tools/wine-run.sh --server -k 2>/dev/null; exit $$status'
