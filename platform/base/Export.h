#pragma once

// The library is compiled with every symbol hidden; what a merchant's app may call carries this
// mark, and only what the public headers (cmake/public-headers.txt) declare carries it. Mark a
// class as a whole (its members, vtable and type information) or a function at namespace scope:
//
//   class QUOR_EXPORT Window : public View { ... };
//   QUOR_EXPORT bool isMainThread();
//
// scripts/test-merchant-builds compares what the installed library exports with
// cmake/exported-symbols.txt.
#define QUOR_EXPORT __attribute__((visibility("default")))
