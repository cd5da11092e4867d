#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/files/input_bytes.h"
#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"

namespace ky {

// How a program reads the formats that are not Windows bitmaps: the window through Qt's image
// readers, ky-convert through the module it loads only then. Throws PictureError.
using OtherFormatReader = Picture (*)(std::span<const std::uint8_t> bytes);

// The one format choice, by content and never by file name: bitmaps through the strict decoder,
// anything else through readOther. Throws PictureError naming the reason. Bitmaps are decoded in
// bands on bands.threads threads where that pays.
Picture decodePicture(std::span<const std::uint8_t> bytes, OtherFormatReader readOther,
                      const DecodeOptions& bands = {});

// Reads the file (mapped) or the descriptor (a stream), up to InputBytes::kMaxStreamBytes, and
// decodes it. Every failure, I/O and lack of memory included, is a PictureError whose what() is
// one French line without the file name; so is a file that changed while it was read.
Picture readPictureFile(const std::string& path, OtherFormatReader readOther,
                        const DecodeOptions& bands = {}, FileKinds kinds = FileKinds::Any);
Picture readPictureDescriptor(int fd, OtherFormatReader readOther, const DecodeOptions& bands = {});

}  // namespace ky
