# Entry points for a fresh Debian 12 machine.
#   make test        install what is missing, build (ASan + UBSan) and run every test
#   make tsan        the same suite under ThreadSanitizer
#   make bench       build the Release benchmarks (run them from build/release/bench)

PRESET ?= debug-asan

.PHONY: deps test tsan build bench clean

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

clean:
	rm -rf build
