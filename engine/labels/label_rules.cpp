#include "engine/labels/label_rules.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/ascii.h"

namespace ky {
namespace {

// As GNU as 2.40 for m68k answers "symbol `…' is already defined" in MRI mode; sorted.
constexpr std::array<std::string_view, 208> kMriReservedNames = {
    ".bss",    ".data",   ".text",    "a0",       "a0l",      "a0u",     "a1",     "a1l",
    "a1u",     "a2",      "a2l",      "a2u",      "a3",       "a3l",     "a3u",    "a4",
    "a4l",     "a4u",     "a5",       "a5l",      "a5u",      "a6",      "a6l",    "a6u",
    "a7",      "a7l",     "a7u",      "ac",       "ac0",      "ac1",     "acc",    "acc0",
    "acc1",    "acc2",    "acc3",     "accext01", "accext23", "acr0",    "acr1",   "acr2",
    "acr3",    "acr4",    "acr5",     "acr6",     "acr7",     "acusr",   "asid",   "bac0",
    "bac1",    "bac2",    "bac3",     "bac4",     "bac5",     "bac6",    "bac7",   "bad0",
    "bad1",    "bad2",    "bad3",     "bad4",     "bad5",     "bad6",    "bad7",   "bc",
    "buscr",   "caar",    "cac",      "cacr",     "cal",      "cc",      "ccr",    "control",
    "cop0",    "cop1",    "cop2",     "cop3",     "cop4",     "cop5",    "cop6",   "cop7",
    "cpucr",   "crp",     "d0",       "d0l",      "d0u",      "d1",      "d1l",    "d1u",
    "d2",      "d2l",     "d2u",      "d3",       "d3l",      "d3u",     "d4",     "d4l",
    "d4u",     "d5",      "d5l",      "d5u",      "d6",       "d6l",     "d6u",    "d7",
    "d7l",     "d7u",     "dacr0",    "dacr1",    "dc",       "dfc",     "dfcr",   "drp",
    "dtt0",    "dtt1",    "edrambar", "flashbar", "fp",       "fp0",     "fp1",    "fp2",
    "fp3",     "fp4",     "fp5",      "fp6",      "fp7",      "fpc",     "fpcr",   "fpi",
    "fpiar",   "fps",     "fpsr",     "iacr0",    "iacr1",    "iaddr",   "ic",     "isp",
    "itt0",    "itt1",    "macsr",    "mask",     "mbar",     "mbar0",   "mbar1",  "mbar2",
    "mbb",     "mbo",     "mmubar",   "mmusr",    "mpcr",     "msp",     "nc",     "pc",
    "pcr",     "pcr1l0",  "pcr1l1",   "pcr1u0",   "pcr1u1",   "pcr2l0",  "pcr2l1", "pcr2u0",
    "pcr2u1",  "pcr3l0",  "pcr3l1",   "pcr3u0",   "pcr3u1",   "pcsr",    "psr",    "rambar",
    "rambar0", "rambar1", "rgpiobar", "rombar",   "rombar0",  "rombar1", "scc",    "secmbar",
    "sfc",     "sfcr",    "sp",       "sr",       "srp",      "ssp",     "status", "tc",
    "tcr",     "tt0",     "tt1",      "urp",      "usp",      "val",     "vbr",    "za0",
    "za1",     "za2",     "za3",      "za4",      "za5",      "za6",     "za7",    "zd0",
    "zd1",     "zd2",     "zd3",      "zd4",      "zd5",      "zd6",     "zd7",    "zpc",
};
constexpr std::size_t kLongestReserved = 8;

bool canStart(char c) {
  return isAsciiLetter(c) || c == '_' || c == '.' || c == '$' || c == '?' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool canFollow(char c) {
  return canStart(c) || (c >= '0' && c <= '9');
}

}  // namespace

bool isMriReservedName(std::string_view label) {
  if (label.size() > kLongestReserved) return false;
  std::string lower(label);
  for (char& c : lower) c = asciiLower(c);
  return std::binary_search(kMriReservedNames.begin(), kMriReservedNames.end(), lower);
}

char badFirstCharacter(std::string_view label) {
  return label.empty() || canStart(label.front()) ? char{0} : label.front();
}

char labelBreaker(std::string_view label) {
  const auto at = std::find_if_not(label.begin(), label.end(), canFollow);
  return at == label.end() ? char{0} : *at;
}

}  // namespace ky
