#pragma once

#include <filesystem>

namespace norvalis::test {

// Makes a file read-only even for root: the immutable attribute when root may set it, the
// permission bits otherwise. Returns false when the file can still be opened for writing
// (or, when clearing, still cannot).
bool setReadOnly(const std::filesystem::path& file, bool readOnly);

} // namespace norvalis::test
