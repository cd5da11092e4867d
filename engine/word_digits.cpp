#include "engine/word_digits.h"

namespace ky {
namespace {

// Each word's digits from the one before, counting up, cheaper than dividing each.
constexpr std::array<DecimalWord, 65536> makeDecimalWords() {
  std::array<DecimalWord, 65536> words{};
  DecimalWord word{{'0', ',', ',', ',', ',', ',', ','}, 1};
  for (DecimalWord& next : words) {
    next = word;
    int i = word.length - 1;
    while (i >= 0 && word.digits[static_cast<std::size_t>(i)] == '9')
      word.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++word.digits[static_cast<std::size_t>(i)];
    } else {
      word.digits[word.length] = '0';
      word.digits[0] = '1';
      ++word.length;
    }
  }
  return words;
}

constexpr std::array<std::array<char, 4>, 1000> makeDecimalTriples() {
  std::array<std::array<char, 4>, 1000> triples{};
  for (std::size_t v = 0; v < triples.size(); ++v)
    triples[v] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                  static_cast<char>('0' + v % 10), ','};
  return triples;
}

constexpr std::array<std::array<char, 4>, 65536> makeHexWords() {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::array<std::array<char, 4>, 65536> words{};
  for (std::size_t v = 0; v < words.size(); ++v)
    words[v] = {kHex[v >> 12], kHex[v >> 8 & 15], kHex[v >> 4 & 15], kHex[v & 15]};
  return words;
}

}  // namespace

// Not constexpr: clang's limit on a constant's evaluation is below these tables, so there they are
// made once as the program starts; where the compiler can, they are constants all the same.
const std::array<DecimalWord, 65536> kDecimalWords = makeDecimalWords();
const std::array<std::array<char, 4>, 1000> kDecimalTriples = makeDecimalTriples();
const std::array<std::array<char, 4>, 65536> kHexWords = makeHexWords();

}  // namespace ky
