#pragma once

namespace ky {

// How the words of a layout are written: the window's assembler text, the same for GNU as, raw
// bytes or a C source.
enum class OutputKind { Assembler, Binary, C };
enum class Syntax { Motorola, Gnu };        // dc.w "%…" ";" or .word "0b…" "|"
enum class Radix { Binary, Hex, Decimal };  // assembler words; C is always hex

struct Notation {
  OutputKind kind = OutputKind::Assembler;
  Syntax syntax = Syntax::Motorola;
  Radix radix = Radix::Binary;
  friend bool operator==(const Notation&, const Notation&) = default;
};

}  // namespace ky
