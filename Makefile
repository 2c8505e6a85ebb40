# `make run` installs what building and running need (missing Debian packages
# only), builds the program alone in build/ and starts it. `make test` also
# installs what the tests need, builds everything in build/ and runs the
# whole suite there, then again in build-asan/, built with the address and
# undefined-behaviour sanitizers, where any report fails the run.
BUILD_DIR := build
SANITIZE_DIR := build-asan
JOBS := $(shell nproc)
VERSION := $(shell sed -n 's/^project.cafelayout VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: run test build build-all build-sanitize packages packages-test

packages:
	./scripts/install-packages.sh

packages-test:
	./scripts/install-packages.sh test

build: packages
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) --target cafelayout -j $(JOBS)

build-all: packages-test build
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-sanitize: packages-test
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DCAFELAYOUT_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/cafelayout

# The README's pictures, made from the real program.
.PHONY: screenshot
screenshot: packages-test build
	./scripts/readme-screenshot.sh $(BUILD_DIR)/cafelayout docs/screenshot.png
	./scripts/floorplan-screenshot.sh $(BUILD_DIR)/cafelayout docs/floorplan-screenshot.png
	./scripts/floorplan-screenshot.sh --scan $(BUILD_DIR)/cafelayout docs/floorplan-large-screenshot.png

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test: build-all build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# `make dist` builds the release archive, dist/cafelayout-<version>-linux-x86_64.tar.xz:
# one folder with the program (Release, in build-dist/), the libraries a plain
# desktop may lack, Qt's xcb and JPEG plugins, the Chinese font and the
# licences, and writes dist/SHA256SUMS (see scripts/dist.sh). `make test-dist`
# unpacks it and runs it in a minimal Debian 12 holding only the README's
# baseline, with the built-in floor plan and with PNG, JPEG and BMP ones, in a
# Debian 11 and on this host (tests/dist/run.sh; needs root, through sudo);
# then builds it again in build-dist-again/ and compares the bytes.
ARCHIVE := dist/cafelayout-$(VERSION)-linux-x86_64.tar.xz

.PHONY: dist test-dist

dist: packages
	./scripts/install-packages.sh dist
	JOBS=$(JOBS) ./scripts/dist.sh

test-dist: dist packages-test build
	./tests/dist/run.sh $(ARCHIVE) $(BUILD_DIR)/cafelayout $(BUILD_DIR)/dist-test
	./tests/dist/same-bytes.sh $(ARCHIVE) build-dist-again \
		env DIST_BUILD=build-dist-again DIST_OUT=build-dist-again/out JOBS=$(JOBS) ./scripts/dist.sh

# `make fuzz` builds the fuzz targets with libFuzzer and the address and
# undefined-behaviour sanitizers, then runs them: the layout file's for
# FUZZ_SECONDS in all (four fifths to the INI reader and writer, the rest to
# the integer conversion), then the floor plan's for FUZZ_PICTURE_SECONDS
# each: the header reader, the chunk and segment filter, the BMP run-length
# walker, and the whole reading with Qt's decoders under the program's memory
# bound (the process below 512 MB, no allocation over the 256 MB a picture may
# take). `make fuzz-ci` runs every target for FUZZ_CI_SECONDS (60) instead.
# Corpora grow in build-fuzz/; any crash, leak, hang, failed check or memory
# beyond the bound stops the run and fails the target, leaving the input in
# build-fuzz/.
FUZZ_SECONDS ?= 600
FUZZ_PICTURE_SECONDS ?= 300
FUZZ_CI_SECONDS ?= 60
FUZZ_DIR := build-fuzz
FUZZ_CXXFLAGS := -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Ilayout -Ipicture
FUZZ_RUN := -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
FUZZ_PICTURE_RUN := -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
# A whole reading may take the decoders up to their time limit (10 s here);
# ASan keeps little freed memory aside, so the process's size is the
# program's own.
FUZZ_DECODE_RUN := -timeout=60 -rss_limit_mb=512 -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1
FUZZ_DECODE_ENV := ASAN_OPTIONS=quarantine_size_mb=16 QT_QPA_PLATFORM=offscreen \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt:print_suppressions=0
PICTURE_SOURCES := picture/DecoderBytes.cpp picture/FileParts.cpp picture/PictureHeader.cpp picture/PlanFit.cpp \
	picture/RunLength.cpp
PICTURE_FUZZ_TARGETS := pictureheader decoderbytes runlength floorplan

.PHONY: fuzz fuzz-ci fuzz-build fuzz-run

fuzz: fuzz-build
	total=$(FUZZ_SECONDS); ints=$$((total / 5)); [ $$ints -ge 1 ] || ints=1; \
	ini=$$((total - ints)); [ $$ini -ge 1 ] || ini=1; \
	$(MAKE) --no-print-directory fuzz-run FUZZ_INI_SECONDS=$$ini FUZZ_INT_SECONDS=$$ints \
		FUZZ_EACH_PICTURE_SECONDS=$(FUZZ_PICTURE_SECONDS)

fuzz-ci: fuzz-build
	$(MAKE) --no-print-directory fuzz-run FUZZ_INI_SECONDS=$(FUZZ_CI_SECONDS) FUZZ_INT_SECONDS=$(FUZZ_CI_SECONDS) \
		FUZZ_EACH_PICTURE_SECONDS=$(FUZZ_CI_SECONDS)

fuzz-build:
	./scripts/install-packages.sh clang libclang-rt-14-dev pkg-config
	mkdir -p $(FUZZ_DIR)/corpus-ini $(FUZZ_DIR)/corpus-inttext $(PICTURE_FUZZ_TARGETS:%=$(FUZZ_DIR)/corpus-%)
	clang++ $(FUZZ_CXXFLAGS) tests/fuzz/fuzz_inidocument.cpp layout/IniDocument.cpp layout/IntText.cpp \
		-o $(FUZZ_DIR)/fuzz_inidocument
	clang++ $(FUZZ_CXXFLAGS) tests/fuzz/fuzz_inttext.cpp layout/IntText.cpp -o $(FUZZ_DIR)/fuzz_inttext
	for target in pictureheader decoderbytes runlength; do \
		clang++ $(FUZZ_CXXFLAGS) tests/fuzz/fuzz_$$target.cpp $(PICTURE_SOURCES) -o $(FUZZ_DIR)/fuzz_$$target || exit 1; \
	done
	clang++ $(FUZZ_CXXFLAGS) -fPIC -Iapp tests/fuzz/fuzz_floorplan.cpp app/FloorPlanDecode.cpp app/DecoderInput.cpp app/AreaScaling.cpp \
		app/ThreadCpuTime_posix.cpp $(PICTURE_SOURCES) $$(pkg-config --cflags --libs Qt6Gui) -o $(FUZZ_DIR)/fuzz_floorplan

fuzz-run:
	cd $(FUZZ_DIR) && \
	./fuzz_inidocument $(FUZZ_RUN) -max_total_time=$(FUZZ_INI_SECONDS) -dict=../tests/fuzz/ini.dict \
		-artifact_prefix=ini- corpus-ini ../tests/fuzz/seeds-ini && \
	./fuzz_inttext $(FUZZ_RUN) -max_total_time=$(FUZZ_INT_SECONDS) -artifact_prefix=inttext- \
		corpus-inttext ../tests/fuzz/seeds-inttext && \
	./fuzz_pictureheader $(FUZZ_PICTURE_RUN) -max_total_time=$(FUZZ_EACH_PICTURE_SECONDS) \
		-artifact_prefix=pictureheader- corpus-pictureheader ../tests/fuzz/seeds-picture && \
	./fuzz_decoderbytes $(FUZZ_PICTURE_RUN) -max_total_time=$(FUZZ_EACH_PICTURE_SECONDS) \
		-artifact_prefix=decoderbytes- corpus-decoderbytes ../tests/fuzz/seeds-picture && \
	./fuzz_runlength $(FUZZ_PICTURE_RUN) -max_total_time=$(FUZZ_EACH_PICTURE_SECONDS) \
		-artifact_prefix=runlength- corpus-runlength ../tests/fuzz/seeds-runlength && \
	$(FUZZ_DECODE_ENV) ./fuzz_floorplan $(FUZZ_DECODE_RUN) -max_total_time=$(FUZZ_EACH_PICTURE_SECONDS) \
		-artifact_prefix=floorplan- corpus-floorplan ../tests/fuzz/seeds-picture

# `make bench` builds the benchmarks (Release, in build-bench/, not part of
# the default build) and runs them all: start-up (times, and instructions
# counted by callgrind) and a mouse move of a drag under their own Xvfb, the
# message filter and the layout file on the offscreen platform. It prints one
# table of each figure beside its reference; single runs go to
# build-bench/bench/bench-details.log.
BENCH_DIR := build-bench

.PHONY: bench

bench: packages-test build
	./scripts/install-packages.sh valgrind
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) --target benchmarks -j 2
	./bench/run-all.sh $(BENCH_DIR)/bench

# Windows: `make windows` cross-compiles build-windows/cafelayout.exe with
# MinGW-w64 against a static Qt for Windows, built from Debian's source of the
# host's Qt on the first run and kept in a cache outside the build folders
# (scripts/qt-windows.sh; 31 minutes on 2 idle cores). The .exe runs alone:
# it needs no DLL beyond Windows' own, and carries the window's font.
# `make dist-windows` packs it into dist/ as a zip and adds it to
# dist/SHA256SUMS; `make test-windows` runs the tests built for Windows under
# Wine, and the program itself under Wine in Xvfb, then builds the zip again
# in build-windows-again/ and compares the bytes. First it checks the zip's
# listing and its guide (tests/dist/check_zip.py).
WINDOWS_DIR := build-windows
WINDOWS_TARGET :=
DIST_OUT := dist
WINDOWS_ZIP := dist/cafelayout-$(VERSION)-windows-x86_64.zip
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build dpkg-dev xz-utils \
	wine wine64 python3

.PHONY: windows dist-windows test-windows bench-windows

windows:
	./scripts/install-packages.sh $(WINDOWS_PACKAGES)
	qt=$$(./scripts/qt-windows.sh) && \
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake -DCAFELAYOUT_EMBED_FONT=ON
	cmake --build $(WINDOWS_DIR) -j $(JOBS) $(if $(WINDOWS_TARGET),--target $(WINDOWS_TARGET))

dist-windows: windows
	./scripts/dist-windows.sh $(WINDOWS_DIR) $(DIST_OUT)

# The Linux program is built too: a Windows test compares the two windows.
# Wine takes the code page 950 of the Big5 tests from the zh_TW locale.
test-windows: packages-test build dist-windows
	./tests/dist/check_zip.py $(WINDOWS_ZIP)
	./scripts/zh-tw-locale.sh
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)
	./tests/dist/same-bytes.sh $(WINDOWS_ZIP) build-windows-again \
		$(MAKE) dist-windows WINDOWS_DIR=build-windows-again WINDOWS_TARGET=cafelayout DIST_OUT=build-windows-again/out

# Start-up of the Windows build under Wine beside a minimal Qt window built the
# same way, and launch to a resting window and memory at rest beside a plain
# Win32 window (bench/wine-startup.sh).
bench-windows: windows
	cmake --build $(WINDOWS_DIR) --target benchmarks -j $(JOBS)
	./bench/wine-startup.sh $(WINDOWS_DIR) $(WINDOWS_DIR)/wine-bench
