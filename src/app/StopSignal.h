// Quitting on SIGTERM and SIGINT: the handler only raises a flag; the runner's loop sees it at
// the next frame, saves the progress and ends normally.
#pragma once

namespace fp::StopSignal {

// Lowers the flag and routes SIGTERM and SIGINT to it. A second signal of the same kind, while
// the first is being answered, ends the process at once (the default action again).
void Install();
// Gives SIGTERM and SIGINT back the handling they had before Install.
void Uninstall();
bool Requested();
// The signal that raised the flag (0 when it was raised by Request).
int Number();
// "SIGINT", "SIGTERM", or "request" when code raised the flag (the summaries' "stoppedBy").
const char* Name();
// Raises the flag from code, as a signal would.
void Request();
void Clear();

}  // namespace fp::StopSignal
