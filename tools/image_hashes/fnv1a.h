// fnv1a.h -- the 64-bit FNV-1a hash of a byte string, the same on every machine
#pragma once
#include <cstdint>
#include <string_view>

namespace imagehashes {

inline std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

} // namespace imagehashes
