#include "qt_image_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <string>

#include "picture_builder.h"
#include "picture_error.h"
#include "refusal_messages.h"

namespace ky {

Picture readQtImage(std::span<const std::uint8_t> bytes) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  if (bytes.empty() || !reader.canRead()) throw PictureError("ce fichier n'est pas une image");
  const QByteArray format = reader.format().toUpper();

  // A header may declare a size no file of this length could hold; refuse it before the reader
  // allocates for it.
  const QSize declared = reader.size();
  if (declared.isValid()) {
    if (declared.width() <= 0 || declared.height() <= 0) {
      throw PictureError("largeur ou hauteur nulle");
    }
    if (std::int64_t{declared.width()} * declared.height() > Picture::kMaxPixels) {
      throw PictureError(imageTooLarge(declared.width(), declared.height()));
    }
  }
  // Qt's limit is process-wide; it is set to the same value on every load.
  QImageReader::setAllocationLimit(static_cast<int>(Picture::kMaxPixels * 4 / (1024 * 1024)));

  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    throw PictureError("image " + format.toStdString() + " illisible : " +
                       reader.errorString().toStdString());
  }
  if (std::int64_t{image.width()} * image.height() > Picture::kMaxPixels) {
    throw PictureError(imageTooLarge(image.width(), image.height()));
  }
  // Alpha counts only where the format has an alpha channel.
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                        : QImage::Format_RGB32);
  PictureBuilder builder(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint8_t* out = builder.row(y);
    for (int x = 0; x < image.width(); ++x) out[x] = builder.intern(src[x]);
    // Past a full palette the folded pixels keep their own colour beside it.
    if (std::uint32_t* exact = builder.exactRow(y)) {
      for (int x = 0; x < image.width(); ++x)
        if (out[x] == Picture::kPaletteSize - 1) exact[x] = src[x];
    }
  }
  return std::move(builder).finish();
}

}  // namespace ky
