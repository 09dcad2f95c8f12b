# make run   install what is missing, build the three programs, start the main one
# make test  the same set-up, then build and run every test with the services they need
# make bench build the benchmarks (build/bench/<name>)
# make format  format the C++ files with the .clang-format at the root
# make sanitize  build in build-sanitize with AddressSanitizer and
#            UndefinedBehaviorSanitizer and run the tests that show no window
#            (TEST_JOBS=3 runs at most three tests at once)
# make sanitize-thread  build in build-tsan with ThreadSanitizer the tests
#            of the program's threads (label tsan: reports read and laid
#            out off the screen's thread, the lists' reads and counts, the
#            PDF packer, the server watch, the keyboard keeper and its grab
#            watch, the sound capture of the plug-in and the line monitor)
#            and run them; a report fails the test. Left out:
#            plugin_tonavi_tst_framing, which forks after its threads have
#            started. About 10 minutes to build at -j4 and 4 to run.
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

.PHONY: all setup configure build run test bench format check-format sanitize sanitize-thread clean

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

# A finding ends the test that made it, with its stack. A finding in a
# program that a test starts aborts that program: a crash no test takes for
# an error exit. The build runs the layout tool, whose exit is no test:
# leaks are looked for in the tests only.
SANITIZE_BUILD ?= build-sanitize
sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRUMENTO_SANITIZE=ON \
	  -DFRUMENTO_WERROR=$(WERROR) "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" >/dev/null
	@ASAN_OPTIONS=detect_leaks=0 cmake --build $(SANITIZE_BUILD) --target all nowindow_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
	  ./scripts/run-tests.sh $(SANITIZE_BUILD) -L 'nowindow|sanitize' $(if $(TEST_JOBS),-j $(TEST_JOBS))

# What the tests need under ThreadSanitizer (the options, the suppressions
# and what is loaded into them) goes with the tests: see
# frumento_tsan_tests in cmake/Frumento.cmake. gcc 12's runtime cannot
# start among the wider address randomisation of newer kernels: the run
# goes without it.
TSAN_BUILD ?= build-tsan
sanitize-thread: setup
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRUMENTO_SANITIZE=thread \
	  -DFRUMENTO_WERROR=$(WERROR) "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" >/dev/null
	@cmake --build $(TSAN_BUILD) --target tsan_tests
	setarch -R ./scripts/run-tests.sh $(TSAN_BUILD) -L tsan $(if $(TEST_JOBS),-j $(TEST_JOBS))

clean:
	rm -rf $(BUILD)
