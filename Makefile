# The two commands of the README: `make run` builds and plays, `make test` builds and tests.
# Both first install the Debian packages the build needs, when any is missing.
# `make install` (PREFIX, default /usr/local; DESTDIR honoured) and `make uninstall` install the game and its
# desktop files; `make deb` builds a Debian package, leaper_*.deb, here.

# What the game needs to build, and what the tests and benchmarks need besides.
GAME_PACKAGES := g++ cmake make pkg-config libsdl2-dev libpulse-dev libx11-dev libpng-dev libcli11-dev
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream groff-base man-db pulseaudio
# The learning environment's Python module and its tests, for Debian's /usr/bin/python3.
PYTHON_PACKAGES := pybind11-dev python3-dev python3-numpy python3-pytest
# The agents' training and their report (make agents-report): PyTorch and Matplotlib, Debian's, for
# /usr/bin/python3, and OpenBLAS, which takes the place of the reference BLAS that PyTorch would otherwise
# multiply with (some thirty times slower); not needed by `make test`.
AGENT_PACKAGES := python3-torch python3-matplotlib libopenblas0-pthread
# What `make deb` needs besides the game's: dpkg-shlibdeps reads the package's dependencies from the binary, and
# lintian checks the package as Debian checks its own.
DEB_PACKAGES  := dpkg-dev lintian
# The score board: its HTTP library and its storages, SQLite and PostgreSQL's client library, and PostgreSQL's
# server, which the tests of the board start privately (make board, and the tests of the board).
BOARD_PACKAGES := libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
# The fuzz targets need clang and its sanitizer and fuzzer runtime besides.
FUZZ_PACKAGES := clang libclang-rt-14-dev
BUILD    := build
JOBS     := $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local

# The browser build: emscripten from Debian (its optimiser needs acorn from Debian's node modules), served on the
# loopback address for a browser on the same machine; its tests drive Debian's Chromium from node.
WEB_PACKAGES := emscripten node-acorn chromium
WEB_BUILD    := build-web
WEB_PORT     ?= 8080
export NODE_PATH := /usr/share/nodejs

.PHONY: run test python bench agents-deps agents-report env-speed-report fuzz screenshot build build-tests deps test-deps install-packages clean install uninstall deb web web-serve web-test web-deps board

# Closing the window (status 3, cut from outside) is a normal way to end a game: make says nothing of it.
run: build
	@./$(BUILD)/leaper; status=$$?; if [ $$status -eq 3 ]; then exit 0; fi; exit $$status

test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Python module leaper_env into build/python/ (PYTHONPATH=build/python /usr/bin/python3 -c "import leaper_env").
python: test-deps
	cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target leaper_env_python leaper_env_package leaper_env

bench: test-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLEAPER_WERROR=ON -DLEAPER_BUILD_BENCH=ON -DLEAPER_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/*_bench; do echo "== $$b"; $$b; done

# The learning environment's speed table in docs/agents.md, measured by env_bench and python/bench.py with the
# machine's load beside each figure.
env-speed-report: test-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLEAPER_WERROR=ON -DLEAPER_BUILD_BENCH=ON -DLEAPER_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target env_bench leaper_env_python leaper_env_package
	PYTHONPATH=build-bench/python:examples /usr/bin/python3 python/speed_report.py build-bench/env_bench docs/agents.md

agents-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(AGENT_PACKAGES)"

# Trains the PPO agent on the pool (AGENT_MINUTES of CPU time, default 30) unless build-agents/ holds one already,
# then plays every agent on the held-out games and writes the results table and the learning curve into docs/.
AGENT_MINUTES ?= 30
agents-report: agents-deps test-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLEAPER_WERROR=ON -DLEAPER_BUILD_BENCH=ON -DLEAPER_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target leaper_env_python leaper_env_package
	@test -f build-agents/ppo.pt || PYTHONPATH=build-bench/python /usr/bin/python3 examples/train_ppo.py \
	  --minutes $(AGENT_MINUTES) --out build-agents
	PYTHONPATH=build-bench/python /usr/bin/python3 examples/agents_report.py --agents build-agents --doc docs/agents.md \
	  --curve docs/agents_learning_curve.png

# Each fuzz target for FUZZ_SECONDS on a scratch copy of its seed corpus (needs clang and its runtime).
FUZZ_SECONDS := 60
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(GAME_PACKAGES) $(FUZZ_PACKAGES) $(BOARD_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DLEAPER_WERROR=ON -DLEAPER_BUILD_FUZZ=ON -DLEAPER_BUILD_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  corpus=$$(mktemp -d); cp fuzz/corpus/$$t/* $$corpus/; \
	  echo "== $$t"; build-fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) $$corpus || exit 1; rm -rf $$corpus; \
	done

# The README's screenshot, made by the game itself (a headless run's png dump); a test compares the committed
# picture with a fresh one, so a change of the playfield's pixels asks for a new `make screenshot`.
screenshot: build
	scripts/screenshot.sh $(BUILD)/leaper docs/playfield.png

# Builds what is installed (the game and its icons), not the tests.
install: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target leaper leaper_icons leaper_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last `make install` from this build folder put in place, as its manifest lists it (give the
# same DESTDIR).
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/uninstall.cmake

# An optimised build of its own, without the tests, with Debian's build flags and all of its hardening, packaged
# for /usr (the program in /usr/games, as Debian keeps its games); the package lands in this folder, once lintian
# finds no error and no warning in it.
deb:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(GAME_PACKAGES) $(DEB_PACKAGES)"
	flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $$1; }; \
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DLEAPER_BUILD_TESTS=OFF -DCMAKE_INSTALL_BINDIR=games \
	  -DCMAKE_C_FLAGS="$$(flags CPPFLAGS) $$(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$$(flags CPPFLAGS) $$(flags CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(flags LDFLAGS)"
	cmake --build build-deb -j $(JOBS)
	rm -f build-deb/leaper_*.deb
	cd build-deb && cpack -G DEB
	lintian --fail-on error,warning build-deb/leaper_*.deb
	cp build-deb/leaper_*.deb .

# The game alone: a player's first `make run` compiles no test.
# A first build leaves the tests out; a folder that `make test` has set up keeps them, so that its test binary is
# never left behind by a later `make run` or `make web-test`.
build: deps
	cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DLEAPER_BUILD_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target leaper

build-tests: test-deps
	cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON -DLEAPER_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The page's icons are drawn by the native build's frog_icon, as the Linux build's are.
web: web-deps deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON -DLEAPER_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target frog_icon
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DLEAPER_WERROR=ON \
	  -DLEAPER_FROG_ICON=$(abspath $(BUILD))/frog_icon
	cmake --build $(WEB_BUILD) -j $(JOBS)

# WEB_PORT=N serves on another port, WEB_PORT=0 on any free one; the address is printed once it is bound.
web-serve: web
	@python3 scripts/serve_web.py $(WEB_BUILD) $(WEB_PORT)

# The browser tests need the native build too: they compare the page with a headless run, and serve the page
# from the score board.
web-test: web build
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(BOARD_PACKAGES)"
	cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON -DLEAPER_BUILD_BOARD=ON
	cmake --build $(BUILD) -j $(JOBS) --target leaper-board
	cd web/test && npm ci --no-audit --no-fund
	cd web/test && node --test numbers.test.mjs page.test.mjs players.test.mjs board.test.mjs timing.test.mjs

# The page and the score board from one address (BOARD_LISTEN:BOARD_PORT, default 127.0.0.1:8090), so that they
# share an origin; the board's database is leaper-board.sqlite in the player's data folder unless BOARD_ARGS
# says otherwise (e.g. BOARD_ARGS="--database /tmp/b.sqlite"). Ctrl+C stops it.
BOARD_LISTEN ?= 127.0.0.1
BOARD_PORT   ?= 8090
board: web
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(BOARD_PACKAGES)"
	cmake -S . -B $(BUILD) -DLEAPER_WERROR=ON -DLEAPER_BUILD_BOARD=ON
	cmake --build $(BUILD) -j $(JOBS) --target leaper-board
	./$(BUILD)/leaper-board --listen $(BOARD_LISTEN) --port $(BOARD_PORT) --page $(WEB_BUILD) $(BOARD_ARGS)

# Node and npm as the machine has them; Debian's when there are none.
web-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(WEB_PACKAGES) python3 $$(command -v npm >/dev/null || echo nodejs npm)"

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(GAME_PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(GAME_PACKAGES) $(TEST_PACKAGES) $(PYTHON_PACKAGES) $(BOARD_PACKAGES)"

# Installs whichever of PACKAGES is missing (Debian's packages), through sudo when not root.
install-packages:
	@missing=""; \
	for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else echo "Please install the missing packages:"; echo "  sudo apt-get install$$missing"; exit 1; fi; \
	fi

clean:
	rm -rf $(BUILD) build-bench build-agents build-release build-asan build-tsan build-fuzz build-deb leaper_*.deb $(WEB_BUILD) web/test/node_modules
