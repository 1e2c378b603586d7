#pragma once

namespace platform {
// The release number alone, such as "1.1.0".
const char* VersionNumber();
// The release number with the commit it was built from when known, such as "1.1.0 (3f2a9c1d0)".
const char* VersionText();
}  // namespace platform
