#pragma once

namespace ky {

// The roles Qt's own accessible interfaces get wrong for Ky, put right for every window made
// afterwards: Form1, a plain QWidget that Qt reports as a filler, is a frame; the announcer is a
// notification; the name list is named after its label (on Linux Qt names a combo box after its
// current text). Installing again changes nothing.
void installAccessibleRoles();

}  // namespace ky
