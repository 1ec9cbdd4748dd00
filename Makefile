# SPDX-License-Identifier: GPL-3.0-or-later
# make run   installs what is missing, builds, and starts Orvanite
# make test  installs what is missing, builds, and runs every test through CTest
# make package  installs what is missing, builds, and makes the Debian package in $(BUILD_DIR)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test package clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./scripts/run.sh $(BUILD_DIR)/bin/orvanite

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

package: build
	cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR)
