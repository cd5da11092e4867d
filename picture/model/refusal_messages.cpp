#include "picture/model/refusal_messages.h"

#include <cerrno>

#include "picture/model/picture.h"
#include "platform/error_codes.h"
#include "platform/file_calls.h"

namespace ky {
namespace {

// The codes a reading or writing of files meets; nullptr for the others.
const char* knownErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
      return "permission refusée";
    case EISDIR:
      return "c'est un dossier";
    case ENOTDIR:
      return "un élément du chemin n'est pas un dossier";
    case ENAMETOOLONG:
      return "nom de fichier trop long";
    case ELOOP:
      return "trop de liens symboliques";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case ENOMEM:
      return "mémoire insuffisante";
    case EIO:
      return "erreur d'entrée-sortie";
    case ENOSPC:
      return "plus de place sur le disque";
    case platform::kQuotaExceeded:
      return "quota de disque dépassé";
    case EROFS:
      return "système de fichiers en lecture seule";
    case EPIPE:
      return "le lecteur a fermé le tube";
    case EFBIG:
    case EOVERFLOW:
      return "fichier trop gros";
    case EINTR:
      return "appel système interrompu";
    case EBADF:
      return "descripteur fermé";
    case EEXIST:
      return "le fichier existe déjà";
    case ETXTBSY:
      return "fichier occupé";
    case ENXIO:
    case ENODEV:
      return "périphérique absent";
    case EAGAIN:
      return "ressource momentanément indisponible";
    case EINVAL:
      return "argument invalide";
    case EBUSY:
      return "ressource occupée";
    case EXDEV:
      return "lien entre systèmes de fichiers impossible";
    case ENOTEMPTY:
      return "dossier non vide";
    case EMLINK:
      return "trop de liens";
    case ESPIPE:
      return "positionnement impossible";
    case EOPNOTSUPP:
      return "opération non prise en charge";
    case ECONNRESET:
      return "connexion fermée par l'autre bout";
    case ENOTCONN:
      return "pas de connexion";
    case ETIMEDOUT:
      return "délai dépassé";
    case platform::kStaleFile:
      return "fichier distant périmé";
    default:
      return nullptr;
  }
}

}  // namespace

std::string systemErrorText(int error) {
  if (const char* known = knownErrorText(error)) return known;
  return "erreur système " + std::to_string(error);
}

std::string imageTooLarge(std::int64_t width, std::int64_t height) {
  return "image trop grande: " + std::to_string(width) + " × " + std::to_string(height) +
         " pixels (au plus " + std::to_string(Picture::kMaxPixels) +
         "); découpez-la en planches plus petites";
}

std::string unreadableImage(std::string_view format, std::string_view reason,
                            std::string_view advice) {
  return "image " + std::string(format) + " illisible: " + std::string(reason) + "; " +
         std::string(advice);
}

std::string damagedImage(std::string_view reason) {
  return std::string(reason) + "; " + std::string(kSaveAgain);
}

std::string paletteIndexOutside(unsigned long index, std::size_t colours) {
  return "index de palette " + std::to_string(index) + " hors de la palette (" +
         std::to_string(colours) + (colours > 1 ? " couleurs)" : " couleur)");
}

std::string notRegularFile(platform::FileType type) {
  using platform::FileType;
  if (type == FileType::Fifo) return "c'est un tube nommé, pas un fichier";
  if (type == FileType::CharacterDevice || type == FileType::BlockDevice)
    return "c'est un périphérique, pas un fichier";
  if (type == FileType::Socket) return "c'est une socket, pas un fichier";
  return "ce n'est pas un fichier ordinaire";
}

std::string inputTooLarge(std::size_t maxBytes) {
  return "entrée trop grande (plus de " + std::to_string(maxBytes >> 20) +
         " Mio); donnez un fichier plus petit";
}

}  // namespace ky
