# `make run` and `make test` set up a fresh Debian 12 machine themselves.
BUILD ?= build
JOBS ?= 2

# ccache, when the machine has it, with paths taken relative to the tree so clones share it.
export CCACHE_BASEDIR := $(CURDIR)
LAUNCHER = $$(command -v ccache >/dev/null 2>&1 && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: deps configure build run test bench package check-package clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DQUELVORA_TESTS=ON $(LAUNCHER)

# Only the program: the test programs are built by `make test`.
build: configure
	cmake --build $(BUILD) -j$(JOBS) --target quelvora

run: build
	./$(BUILD)/quelvora

test: configure
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DQUELVORA_TESTS=OFF -DQUELVORA_BENCH=ON $(LAUNCHER)
	cmake --build $(BUILD)-bench -j$(JOBS)
	bash bench/run-all $(BUILD)-bench
	bash bench/cpu-vs-mpv $(BUILD)-bench

# The Debian package in $(BUILD)-package/ (Release, without tests).
package: deps
	bash scripts/make-package $(BUILD)-package

# Builds the package, installs it on this machine, tries the installed program and removes
# it again: a system package goes in and out, so it is not part of `make test`.
check-package: deps
	bash scripts/check-package $(BUILD)-package

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-package
