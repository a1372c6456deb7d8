# Thin entry points; the work lives in scripts/.
.PHONY: build run test bench bootstrap windows
PROFILE ?=

bootstrap:
	bash scripts/bootstrap

build:
	bash scripts/build

run:
	bash scripts/run $(PROFILE)

test:
	bash scripts/test

bench:
	bash scripts/bench

windows:
	bash scripts/windows
