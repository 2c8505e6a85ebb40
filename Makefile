# `make run` and `make test` do all the set-up: missing Debian packages are
# installed, the project is configured and built in build/.
BUILD_DIR := build
JOBS := $(shell nproc)

.PHONY: run test build packages

packages:
	./scripts/install-packages.sh

build: packages
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/cafelayout

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
