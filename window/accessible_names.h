#pragma once

namespace ky {

struct FormControls;

// Names for screen readers. Buttons, frames, labels and the check box speak their own captions
// (which follow the mode); each text box and the name list is named after its label, and is that
// label's buddy; the controls without a caption get a name, and the preview, the progress bar and
// the scroll bar a description of what they show.
void nameForScreenReaders(FormControls& form);

}  // namespace ky
