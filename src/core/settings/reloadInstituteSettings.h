#pragma once

namespace calvetra {

// Loads the stored settings row into the in-memory settings (after a save, and when the home
// screen starts). Returns false and leaves the settings as they were when there is no row or it
// cannot be read.
bool reloadInstituteSettings();

} // namespace calvetra
