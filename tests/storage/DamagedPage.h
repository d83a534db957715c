#pragma once

#include <filesystem>

namespace norvalis::test {

// Overwrites the last page of a closed SQLite file with bytes that are no b-tree page. Rows
// appended last live there, so a read of that table fails part-way, after the earlier pages.
void damageLastPage(const std::filesystem::path& file);

} // namespace norvalis::test
