#include "picture/formats/qt_image_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <string>

#include "picture/formats/image_structure.h"
#include "picture/formats/quiet_qt_messages.h"
#include "picture/model/picture_builder.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

// Qt's reasons are English and vary by plugin; what they mean to a user is one of these.
std::string readFailure(const QByteArray& format, QImageReader::ImageReaderError error) {
  const std::string reason = error == QImageReader::UnsupportedFormatError
                                 ? "variante non prise en charge"
                                 : "données endommagées ou incomplètes";
  return unreadableImage(format.toStdString(), reason);
}

// A header may declare a size no file of this length could hold; refuse it before the reader
// allocates for it.
void checkDeclaredSize(QImageReader& reader, std::span<const std::uint8_t> bytes) {
  const QSize declared = reader.size();
  if (!declared.isValid()) return;
  if (declared.width() <= 0 || declared.height() <= 0)
    throw PictureError("largeur ou hauteur nulle");
  if (std::int64_t{declared.width()} * declared.height() > Picture::kMaxPixels) {
    throw PictureError(imageTooLarge(declared.width(), declared.height()));
  }
  checkDeclaredData(bytes, reader.format().toLower().toStdString(), declared.width(),
                    declared.height());
}

// Converted a band of rows at a time: a converted copy of a whole large picture would double
// what reading it costs.
Picture pictureFrom(const QImage& image) {
  // Alpha counts only where the format has an alpha channel.
  const QImage::Format wanted =
      image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  const bool direct = image.format() == wanted;
  constexpr int kBand = 64;
  PictureBuilder builder(image.width(), image.height());
  for (int top = 0; top < image.height(); top += kBand) {
    const int rows = std::min(kBand, image.height() - top);
    const QImage band =
        direct ? image : image.copy(0, top, image.width(), rows).convertToFormat(wanted);
    for (int y = top; y < top + rows; ++y) {
      const auto* src = reinterpret_cast<const QRgb*>(band.constScanLine(direct ? y : y - top));
      std::uint8_t* out = builder.row(y);
      for (int x = 0; x < builder.keptWidth(); ++x) out[x] = builder.intern(src[x]);
      // Past a full palette the folded pixels keep their own colour beside it.
      if (std::uint32_t* exact = builder.exactRow(y)) {
        for (int x = 0; x < builder.keptWidth(); ++x)
          if (out[x] == Picture::kPaletteSize - 1) exact[x] = src[x];
      }
    }
  }
  return std::move(builder).finish();
}

}  // namespace

Picture readQtImage(std::span<const std::uint8_t> bytes) {
  if (const char* lossy = lossyFormat(bytes)) {
    throw PictureError("image " + std::string(lossy) +
                       " refusée : un format avec perte ne garde pas quatre couleurs exactes, "
                       "enregistrez-la en PNG ou en BMP");
  }
  checkContainer(bytes);
  const QuietQtMessages quiet;
  // Qt's limit is process-wide; it is set to the same value on every load, before the first look
  // at a header (some readers check it there already).
  QImageReader::setAllocationLimit(static_cast<int>(Picture::kMaxPixels * 4 / (1024 * 1024)));
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  if (bytes.empty() || !reader.canRead()) throw PictureError("ce fichier n'est pas une image");
  const QByteArray format = reader.format().toUpper();
  checkDeclaredSize(reader, bytes);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw PictureError(readFailure(format, reader.error()));
  if (std::int64_t{image.width()} * image.height() > Picture::kMaxPixels) {
    throw PictureError(imageTooLarge(image.width(), image.height()));
  }
  return pictureFrom(image);
}

}  // namespace ky
