# make run   install what is missing, build the three programs, start the main one
# make test  the same set-up, then build and run every test with the services they need
# make bench build the benchmarks (build/bench/<name>)
# make format  format the C++ files with the .clang-format at the root
BUILD ?= build
# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# CI (CI=true) builds with warnings as errors, and without debug information:
# nobody debugs its build, and writing it costs a third of each compile.
IS_CI := $(filter true 1 yes,$(CI))
WERROR := $(if $(IS_CI),ON,OFF)
CI_FLAGS := $(if $(IS_CI),"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")

.PHONY: all setup configure build run test bench format check-format clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DFRUMENTO_WERROR=$(WERROR) $(CI_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	cd $(BUILD)/Frumento && ./Frumento

test: build
	@cmake --build $(BUILD) --target tests
	./scripts/run-tests.sh $(BUILD)

bench: configure
	@cmake --build $(BUILD) --target benchmarks

format: setup
	@./scripts/format.sh

check-format: setup
	@./scripts/format.sh --check

clean:
	rm -rf $(BUILD)
