#pragma once

#include <cstdint>
#include <string>

#include "picture/files/input_bytes.h"
#include "picture/formats/banded_decoding.h"
#include "picture/formats/picture_format.h"
#include "picture/model/picture.h"

namespace ky {

// Reads the file (mapped) or the descriptor (a stream), up to InputBytes::kMaxStreamBytes, and
// decodes it. Every failure, I/O and lack of memory included, is a PictureError whose what() is
// one French line without the file name; so is a file that changed while it was read.
Picture readPictureFile(const std::string& path, const DecodeOptions& options = {},
                        FileKinds kinds = FileKinds::Any);
Picture readPictureDescriptor(int fd, const DecodeOptions& options = {});

}  // namespace ky
