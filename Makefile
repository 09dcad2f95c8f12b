# make run   install what is missing, build, start the main program
# make test  the same set-up, then every test with the services they need
# make bench build the benchmarks (build/bench/<name>)
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	cd $(BUILD)/Frumento && ./Frumento

test: build
	./scripts/run-tests.sh $(BUILD)

bench: configure
	@cmake --build $(BUILD) --target benchmarks

clean:
	rm -rf $(BUILD)
