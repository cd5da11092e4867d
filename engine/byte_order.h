#pragma once

#include <cstdint>

// Words as files store them, read and written a byte at a time so that any alignment will do:
// little-endian for bitmaps and RIFF chunks, big-endian for PNG chunks and the 68000's own words.
namespace ky {

inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (unsigned{p[1]} << 8));
}

inline std::uint32_t le24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t le32(const std::uint8_t* p) {
  return le24(p) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t le64(const std::uint8_t* p) {
  return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32;
}

inline std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Writers that move p past what they wrote.
template <typename Byte>
void putLe16(Byte*& p, std::uint32_t v) {
  *p++ = static_cast<Byte>(v & 0xFF);
  *p++ = static_cast<Byte>((v >> 8) & 0xFF);
}

template <typename Byte>
void putLe32(Byte*& p, std::uint32_t v) {
  putLe16(p, v & 0xFFFF);
  putLe16(p, v >> 16);
}

}  // namespace ky
