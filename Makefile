# Entry points for a fresh Debian 12 machine.
#   make test        install what is missing, build (ASan + UBSan) and run every test
#   make tsan        the same suite under ThreadSanitizer
#   make bench       build the Release benchmarks (run them from build/release/bench)
#   make run         build Tulk and the stand-in, and run Tulk on the demo account
#                    (make run ARGS=--fresh starts the demo over)
#   make install     build Tulk (Release) and install it under PREFIX (default
#                    /usr/local), below DESTDIR when given

PRESET ?= debug-asan
PREFIX ?= /usr/local

.PHONY: deps test tsan build bench run install clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

test: deps
	./scripts/run-tests.sh $(PRESET)

tsan: deps
	./scripts/run-tests.sh tsan

bench: deps
	cmake --preset release
	cmake --build --preset release

run: deps
	cmake --preset release
	cmake --build --preset release --target tulk tulk-standin
	./scripts/run-demo.sh $(ARGS) build/release

install: deps
	cmake --preset release
	cmake --build --preset release --target tulk tulk-web-login tulk-icons
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
