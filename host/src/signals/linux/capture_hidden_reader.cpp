#include "signals/capture_hidden.hpp"

namespace quorel::signals {

// X11 and Wayland have no per-window "keep out of captures" setting a program could query.
CaptureHiddenSignal read_capture_hidden_windows() { return {}; }

}  // namespace quorel::signals
