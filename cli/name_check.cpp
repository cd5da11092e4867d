/*
 * Runs the general sprite name check, then, for assembler text in GNU syntax only, replaces its
 * badNames with gnuBadNames' result.
 */
#include "cli/name_check.h"

#include "engine/labels/gnu_label_check.h"

namespace ky {

SpriteNameCheck spriteNameCheck(const ConvertSettings& settings, int count) {
  SpriteNameCheck names = checkSpriteNames(settings, count);
  const Notation& notation = settings.notation;
  if (notation.kind == OutputKind::Assembler && notation.syntax == Syntax::Gnu)
    names.badNames = gnuBadNames(settings, count);
  return names;
}

}  // namespace ky
