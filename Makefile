# `make run` and `make test` set up a fresh Debian 12 machine themselves.
BUILD ?= build
JOBS ?= 2

.PHONY: deps configure build run test bench clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DQUELVORA_TESTS=ON

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/quelvora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DQUELVORA_TESTS=OFF -DQUELVORA_BENCH=ON
	cmake --build $(BUILD)-bench -j$(JOBS)
	bash bench/run-all $(BUILD)-bench
	bash bench/cpu-vs-mpv $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
