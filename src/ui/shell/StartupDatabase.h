#pragma once

namespace calvetra {

// Opens the database file (creating or upgrading it) before any window exists. When that fails it
// shows why in a box and answers false: start-up ends there and the file stays as it was.
bool openDatabaseAtStartUp();

} // namespace calvetra
