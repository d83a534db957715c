/*
 * Hashes bytes with libcrypto's one-call digest when both of its functions were found, and with Qt
 * otherwise. The lookup happens once, on the first hash, and both paths end in the same hex
 * writer.
 */
#include "team/Sha256.h"

#include <QCryptographicHash>

#include <dlfcn.h>

#include <cstddef>

namespace norvalis {

namespace {

// libcrypto's EVP_Digest and EVP_sha256, with their types opaque.
using Digest = int (*)(const void* data, std::size_t count, unsigned char* digest, unsigned int* size,
                       const void* type, void* engine);
using Type = const void* (*)();

struct Crypto {
    Digest digest = nullptr;
    Type sha256 = nullptr;

    Crypto()
    {
        // The handle is never closed, since the function pointers must stay valid until the
        // program ends.
        void* library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        digest = reinterpret_cast<Digest>(::dlsym(library, "EVP_Digest"));
        sha256 = reinterpret_cast<Type>(::dlsym(library, "EVP_sha256"));
    }
};

std::string hexOf(const unsigned char* digest, unsigned int size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: byte 0xa5 gives 'a', then '5'.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xf]);
    }
    return hex;
}

} // namespace

std::string Sha256::hex(std::string_view bytes)
{
    static const Crypto crypto;
    unsigned char digest[32];
    unsigned int size = 0;
    // EVP_Digest returns 1 on success. A missing function, a failed call or a size other than 32
    // falls through to Qt below.
    if (crypto.digest && crypto.sha256 && crypto.digest(bytes.data(), bytes.size(), digest, &size, crypto.sha256(), nullptr) == 1 &&
        size == sizeof digest)
        return hexOf(digest, size);
    const QByteArray qt = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                   QCryptographicHash::Sha256);
    return hexOf(reinterpret_cast<const unsigned char*>(qt.constData()), static_cast<unsigned int>(qt.size()));
}

} // namespace norvalis
