#pragma once

namespace ky::platform {

// Whether a FolderWatch holds Ctrl+C and the console's closing back for the end of its run.
bool interruptionsHeld();

// Whether a console event is one that ends a program: Ctrl+C, Ctrl+Break, the console closed,
// the session ending.
bool endsProgram(unsigned long event);

}  // namespace ky::platform
