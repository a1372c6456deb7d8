# Thin entry points; the work lives in scripts/.
.PHONY: build run test bench bootstrap windows package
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

# The Windows installer, from what make windows builds (signed when QUOREL_SIGN_PFX is set).
package: windows
	bash scripts/package
