# The commands of the README. Each one installs what is missing first, so a fresh Debian 12
# machine needs nothing else.

# The build folders are those of CMakePresets.json; CMAKE_FLAGS adds to the preset (CI turns
# VARNELIO_WERROR on).
BUILD_DIR := build
ASAN_DIR := build-asan
FUZZ_DIR := build-fuzz
PACKAGE_DIR := build-package
JOBS ?= $(shell nproc)
PHOTO ?=
CMAKE_FLAGS ?=

BENCH_FILTER ?= .
# The photo the start-up benchmark opens from the command line.
STARTUP_PHOTO ?= ../shared/corpus/jpeg/hdr/iphone_hdr_YES.jpg
FUZZ_SECONDS ?= 60

# The Windows build (cross-compiled, tested under Wine): its own folder, with the libraries built
# from Debian's sources in it.
WINDOWS_DIR := build-windows

.PHONY: all deps build test run screenshot test-asan fuzz bench package windows windows-installer screenshot-windows test-windows clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake --preset default $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Ends with the tests that were skipped and why (without the shared photo corpus, many).
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	    ./scripts/skipped-tests.sh $(BUILD_DIR); exit $$status

$(ASAN_DIR)/build.ninja:
	cmake --preset asan $(CMAKE_FLAGS)

test-asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	    ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	    ./scripts/skipped-tests.sh $(ASAN_DIR); exit $$status

# Google Benchmark figures, the side-by-side comparison with other tools, then the window's
# start-up on a virtual display.
bench: deps $(BUILD_DIR)/build.ninja
	cmake -S . -B $(BUILD_DIR) -DVARNELIO_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(BUILD_DIR)/bench/varnelio_bench --benchmark_filter='$(BENCH_FILTER)'
	bench/compare --batch $(BUILD_DIR)/cli/varnelio-batch
	xvfb-run -a -s '-screen 0 1024x768x24' $(BUILD_DIR)/bench/varnelio_startup_bench \
	    $(BUILD_DIR)/app/varnelio $(BUILD_DIR)/bench/varnelio_no_launchers '$(STARTUP_PHOTO)'

# libFuzzer with clang, every target for FUZZ_SECONDS each.
fuzz:
	@./scripts/install-deps.sh --extra clang libclang-rt-14-dev
	cmake --preset fuzz $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The window; PHOTO, when given, is opened and previewed at start.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "make run opens Varnelio's window, but there is no display here (DISPLAY and WAYLAND_DISPLAY are unset)."; \
	    echo "  A picture of the window: make screenshot PHOTO=photo.jpg SCREENSHOT=window.png"; \
	    echo "  Without a window at all: $(BUILD_DIR)/cli/varnelio-batch photo.jpg   (after make build)"; \
	    exit 2; \
	fi
	@$(MAKE) --no-print-directory build
	$(BUILD_DIR)/app/varnelio $(if $(PHOTO),"$(PHOTO)")

# SCREENSHOT (docs/screenshot.png by default): the real window with a photo previewed, taken on
# a virtual display.
SCREENSHOT ?= docs/screenshot.png
screenshot: build
	xvfb-run -a -s '-screen 0 1024x768x24' ./scripts/screenshot.sh $(BUILD_DIR)/app/varnelio '$(SCREENSHOT)' $(PHOTO)

# The Debian package, built with Debian's hardening flags: $(PACKAGE_DIR)/varnelio_*.deb, to
# install with apt install ./$(PACKAGE_DIR)/varnelio_*.deb.
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake --preset package $(CMAKE_FLAGS) \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	rm -f $(PACKAGE_DIR)/varnelio_*.deb
	cd $(PACKAGE_DIR) && cpack -G DEB

# varnelio-batch.exe for 64-bit and 32-bit Windows: $(WINDOWS_DIR)/x86_64/build/cli/varnelio-batch.exe
# and $(WINDOWS_DIR)/i686/build/cli/varnelio-batch.exe.
windows:
	@./scripts/install-deps.sh --windows
	CMAKE_FLAGS='$(CMAKE_FLAGS)' ./scripts/windows/build.sh $(WINDOWS_DIR) $(JOBS)

# The Windows window under Wine on a virtual display, as docs/screenshot-windows.png shows it.
screenshot-windows: windows
	xvfb-run -a -s '-screen 0 1024x768x24' ./scripts/windows/screenshot.sh $(WINDOWS_DIR) docs/screenshot-windows.png

# The setup $(WINDOWS_DIR)/Varnelio-<version>-setup.exe (a per-user install, the 64-bit build on
# 64-bit Windows) and the portable copy $(WINDOWS_DIR)/Varnelio-<version>-portable.zip.
windows-installer: windows
	./scripts/windows/installer.sh $(WINDOWS_DIR)

# Both builds' tests under Wine, a sample of the corpus compared with the Linux build's bytes, the
# window driven on a virtual display, and the setup installed, run and removed.
test-windows: windows-installer build
	./scripts/windows/test.sh $(WINDOWS_DIR) $(JOBS) $(BUILD_DIR)/cli/varnelio-batch

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR) $(WINDOWS_DIR)
