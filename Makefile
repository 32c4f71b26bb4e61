# make run    install what running needs, build the Pandora program and run it
# make test   the same set-up plus the test tools; build everything and run the suite
# make bench  build and run the frame benchmark
# make package      the handheld programs for their ARM targets, in dist/
# make test-arm     the suite cross-built for ARM under qemu, and the packages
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
.PHONY: package package-arm test-arm deps-arm deps-test-arm host-mkassets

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

# --- The handhelds on their ARM targets: a private sysroot of Debian's
# packages per architecture, a cross build of the handheld's flavour, and a
# package of the program with its loader and libraries.
CROSS ?= build-cross
DIST ?= dist
ARM_ARCHES = armel armhf
FLAVOUR_armel = caanoo
FLAVOUR_armhf = pandora
# The asset generator runs on the build machine: the native build's.
HOST_BUILD ?= build
HOST_MKASSETS = $(abspath $(HOST_BUILD))/tools/mkassets

deps-arm:
	@bash tools/install-deps.sh arm

deps-test-arm:
	@bash tools/install-deps.sh test arm

host-mkassets:
	cmake -S . -B $(HOST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(EXTRA_CMAKE_FLAGS)
	cmake --build $(HOST_BUILD) -j $(JOBS) --target mkassets

# sysroot-<arch>: the script reuses a sysroot whose package list is unchanged.
sysroot-%:
	bash tools/make-sysroot.sh $* $(CROSS)/sysroot-$*

# configure-<arch>: the cross build of that architecture's flavour.
configure-%: sysroot-% host-mkassets
	cmake -S . -B $(CROSS)/$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$*.cmake \
	  -DFW_SYSROOT=$(abspath $(CROSS))/sysroot-$* -DFW_FLAVOURS=$(FLAVOUR_$*) \
	  -DFW_HOST_MKASSETS=$(HOST_MKASSETS) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(ARM_CMAKE_FLAGS) $(EXTRA_CMAKE_FLAGS)

package-%: configure-%
	cmake --build $(CROSS)/$* -j $(JOBS) --target game-$(FLAVOUR_$*) assets
	bash tools/package-arm.sh $* $(CROSS)/$* $(CROSS)/sysroot-$* $(DIST)

package-arm: deps-arm
	@$(MAKE) --no-print-directory $(addprefix package-,$(ARM_ARCHES))

package: package-arm

# The suite under qemu, then the packaged programs through their own loader
# (in the same ctest run, as tests of the cross build).
test-arm-%:
	@$(MAKE) --no-print-directory package-$* \
	  ARM_CMAKE_FLAGS="-DBUILD_TESTING=ON -DFW_PACKAGE_DIR=$(abspath $(DIST))/game-$(FLAVOUR_$*)-$*"
	cmake --build $(CROSS)/$* -j $(JOBS)
	ctest --test-dir $(CROSS)/$* -j $(JOBS) --output-on-failure

test-arm: deps-test-arm
	@$(MAKE) --no-print-directory $(addprefix test-arm-,$(ARM_ARCHES))
