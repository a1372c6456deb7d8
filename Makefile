# Thin entry points; the work lives in scripts/.
.PHONY: build run test bench bootstrap windows package format
PROFILE ?=

bootstrap:
	bash scripts/bootstrap

# Installs what is missing first, as run and test do, so a fresh clone builds.
build:
	bash scripts/bootstrap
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

# Fixes formatting (Prettier, clang-format) and what ESLint can fix.
format:
	bash scripts/format
