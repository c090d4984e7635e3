#pragma once

namespace calvetra {

// The built-in logo as standard Base64 text of a PNG picture.
const char *defaultLogoBase64();

} // namespace calvetra
