#pragma once
#include <cstdint>
#include <span>
#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"
namespace ky {
bool looksLikeGif(std::span<const std::uint8_t> bytes);
Picture decodeGif(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});
}  // namespace ky
