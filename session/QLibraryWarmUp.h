#pragma once

namespace quor::QLibraryWarmUp {

// Once per process, when the session controller is first made (the checkout button's set-up or a
// checkout's start, whichever comes first): prepares on a global-queue worker what the first
// checkout would otherwise prepare on the main thread, screen by screen: the libraries' first-use
// set-up (platform::warmUpLibraries) and the bundle's layout files. Later calls do nothing.
void start();

}  // namespace quor::QLibraryWarmUp
