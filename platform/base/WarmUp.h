#pragma once

namespace quor::platform {

// Libraries that set themselves up on their first use make whichever thread uses them first pay
// for it, several milliseconds at a time: OpenSSL builds its algorithm tables at the first digest,
// ICU its regular-expression sets at the first pattern and its date and number parsing data at the
// first date read. On the main thread that is a stall in the middle of the first checkout.
// `warmUpLibraries` makes those first uses once per process on a global-queue worker; later calls
// do nothing, and a thread that needs a library meanwhile waits for its set-up at most.
void warmUpLibraries();

}  // namespace quor::platform
