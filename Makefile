# The two commands: `make run` and `make test` (plus `make bench`).
# Each one first installs what is missing, configures and builds.

BUILD    ?= build
ASAN     ?= build-asan
BENCHDIR ?= build-bench
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup setup-run setup-web configure build build-dist web run test test-sanitize bench clean

all: build

# The packages of the run folder alone, or those and the tests' ones.
setup-run:
	@sh tools/setup-deps.sh run

setup:
	@sh tools/setup-deps.sh test

setup-web:
	@sh tools/setup-deps.sh web

# The tests are configured only where GoogleTest is installed, so that the
# run folder builds without it.
configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the run folder holds: the programs, the overlay, the course text.
build-dist: setup-run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target dist

# Starts the course in the run folder, where all its files lie side by side.
run: build-dist
	@cd $(BUILD)/dist && if [ -x ./course ]; then exec ./course; else exec ./Test.exe; fi

# The course for the browser in $(BUILD)/web/, with Debian's emscripten; the
# desktop build's tools make its glyphs, fonts and course text first.
web: setup-web build-dist
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(BUILD)/web-obj -DCMAKE_BUILD_TYPE=Release -DKELVATRO_NATIVE_BUILD=$(abspath $(BUILD)) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(BUILD)/web-obj -j $(JOBS)

test: build web
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# The web tests among them open the main build's page.
test-sanitize: setup web
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DKELVATRO_SANITIZE=ON -DKELVATRO_WEB_DIR=$(abspath $(BUILD))/web >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

bench: setup web
	@cmake -S . -B $(BENCHDIR) -DCMAKE_BUILD_TYPE=Release -DKELVATRO_BENCH=ON >/dev/null
	@cmake --build $(BENCHDIR) -j $(JOBS)
	@for b in $(BENCHDIR)/bench/*_bench; do [ -x "$$b" ] && "$$b" || exit 1; done
	@bash bench/delay_polls.sh $(BENCHDIR)/dist
	@node bench/web_bench.mjs $(BUILD)/web

clean:
	rm -rf $(BUILD) $(ASAN) $(BENCHDIR)
