#include "signals/environment.hpp"

#include "signals/capture_hidden.hpp"
#include "signals/displays.hpp"
#include "signals/remote_session.hpp"
#include "signals/virtual_machine.hpp"

namespace quorel::signals {

EnvironmentSignals read_environment() {
    // Processor and firmware do not change while the program runs; the rest may at any time.
    static const VirtualMachineSignal virtual_machine =
        assess_virtual_machine(read_virtual_machine_facts());
    return {virtual_machine, read_remote_session(), read_displays(), read_capture_hidden_windows()};
}

}  // namespace quorel::signals
