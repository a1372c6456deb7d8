# The host's C++ sources that follow .clang-format: every committed .cpp/.hpp under host/ except the
# generated case tables (regenerated from Unicode data, never edited by hand).
host_sources() {
  git ls-files 'host/*.cpp' 'host/*.hpp' 'host/*.h' | grep -v '^host/src/text/case_tables\.cpp$'
}
