// A stand-in for a catalogued tool: an executable whose version resource says what it is, which
// the tests copy under an innocent name and start. It only waits to be ended.
#include <windows.h>

int main() {
    Sleep(120000);  // ended by the test long before; the bound keeps a failed test from leaking it
    return 0;
}
