/*
 * Reads the page size from an SQLite file's header and fills the last page with 0xFF bytes.
 */
#include "tests/storage/DamagedPage.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace norvalis::test {

void damageLastPage(const std::filesystem::path& file)
{
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    char header[18] = {};
    if (!io.read(header, sizeof header))
        throw std::runtime_error("no SQLite header in " + file.string());
    // Big-endian page size at offset 16; 1 stands for 65536.
    unsigned pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const auto size = std::filesystem::file_size(file);
    // Two pages are the minimum because page 1 holds the header and must survive. With 4096-byte
    // pages, an 8192-byte file is overwritten from offset 4096.
    if (size < 2 * pageSize)
        throw std::runtime_error("too few pages in " + file.string());
    io.seekp(static_cast<std::streamoff>(size - pageSize));
    io.write(std::string(pageSize, '\xff').data(), pageSize);
}

} // namespace norvalis::test
