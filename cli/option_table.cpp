/*
 * Holds the command line's options as one table, from which the values are checked, the
 * combinations refused and the help written. An argument is looked up with findOption, and
 * applyValue checks its value by the row's kind before the row's setter stores it in GivenOptions.
 * Once all are stored, misfit holds the given rows against the final state through the Conditions
 * they point to. The help and the usage line of --reverse walk the same rows, so a new row appears
 * there without other changes.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <variant>

#include "cli/shade_palette.h"
#include "engine/header_text.h"
#include "engine/quoting.h"
#include "picture/colours/colour_kind.h"

namespace ky {
namespace {

// More threads than this would only cost their start.
constexpr int kMaxJobs = 1024;

// A Condition pairs the words a message uses with a test on the options stored so far. The tests
// see only what the setters have already done, so they give the same answer for any order of
// arguments only after the last applyValue.
constexpr Condition kReverse{"--reverse", [](const GivenOptions& g) { return g.reverse; }};
constexpr Condition kGrid{"--grid", [](const GivenOptions& g) { return g.convert.sheet.grid; }};
constexpr Condition kDepfile{"-M FICHIER",
                             [](const GivenOptions& g) { return g.convert.depfile.has_value(); }};
constexpr Condition kLangC{"--lang c",
                           [](const GivenOptions& g) { return g.language == OutputKind::C; }};
constexpr Condition kBinary{"--binary", [](const GivenOptions& g) { return g.binary; }};
constexpr Condition kPreview{
    "--preview", [](const GivenOptions& g) { return g.convert.colour.preview.has_value(); }};
// Holds for a real file only: setOutput leaves convert.output empty for "-o -", so --watch, which
// needs this condition, is refused with standard output.
constexpr Condition kOutputFile{"-o FICHIER",
                                [](const GivenOptions& g) { return g.convert.output.has_value(); }};
constexpr Condition kColourTable{"--colours",
                                 [](const GivenOptions& g) { return g.convert.colours; }};
constexpr Condition kSpriteNames{"--sprite-name", [](const GivenOptions& g) {
                                   return g.convert.settings.naming == NamingMode::PerSprite;
                                 }};
// The assembler text's own options; the options --colours, which converts nothing, has no use
// for; one way of naming the sprites.
constexpr Exclusions kTextOnly{&kBinary, &kLangC};
// An Exclusions list has a fixed number of places; nullptr fills the unused ones and misfit skips
// it.
constexpr Exclusions kConverts{&kColourTable, nullptr};
// Only the --name-from-file row carries this list. One side is enough, since misfit tests the
// final options and so finds the pair whichever came first.
constexpr Exclusions kNamesOneWay{&kSpriteNames, nullptr};
// Named only: the size an option needs is settled apart, the way back's found from its options.
constexpr Condition kSize16{"--size 16", nullptr};
// Neither size condition may be a row's needs or stand in an Exclusions list: misfit calls holds
// on those, and here it is null. They serve only as words for appliesOnly.
constexpr Condition kSize32{"--size 32", nullptr};

// The one wording of an option that does not fit: "--frames ne s'applique qu'avec --grid".
std::string appliesOnly(const OptionRow& row, const Condition& other, bool with) {
  return std::string(displayName(row)) +
         (with ? " ne s'applique qu'avec " : " ne s'applique pas avec ") + std::string(other.text);
}

// The setters that are more than one assignment.
void setSize(GivenOptions& g, SpriteSize size) {
  g.convert.settings.size = size;
  // The size has a default, so its value alone cannot tell whether --size was given; this flag
  // can. formatGiven does the same for --format.
  g.sizeGiven = true;
}

void setFormat(GivenOptions& g, TargetFormat format) {
  g.convert.settings.format = format;
  g.formatGiven = true;
}

void addSpriteName(ConvertSettings& settings, std::string_view name) {
  // One --sprite-name is enough to switch the naming, and this value is also what kSpriteNames
  // tests. Each further use adds a name at the end, so the names keep the order of the command
  // line.
  settings.naming = NamingMode::PerSprite;
  settings.spriteNames.emplace_back(name);
}

void setOutput(GivenOptions& g, std::string_view file) {
  g.outputGiven = true;
  // "-o -" and no -o at all both leave convert.output empty; outputGiven and outputDash keep them
  // apart.
  g.outputDash = file == "-";
  if (g.outputDash) {
    // Drops the file of an earlier -o, so that the last one given wins: after "-o a -o -" no file
    // is left.
    g.convert.output.reset();
  } else {
    g.convert.output = std::string(file);
  }
}

// The palette file, when --shades named one, is a file the run reads.
void setShades(GivenOptions& g, const OptionValue& v) {
  g.convert.colour.matching.shades = v.shades;
  // Without this reset, a palette file named by an earlier --shades would still count as read
  // after a later --shades gave plain colours.
  g.convert.shadesFile.reset();
  if (paletteForm(v.text)) g.convert.shadesFile = std::string(v.text);
}

// The words' values, in the order of the row's metavar.
constexpr Radix kRadixes[] = {Radix::Binary, Radix::Hex, Radix::Decimal};
// Indexed by OptionValue::word, as are kRadixes and kOrders, so the order here and in the row's
// metavar must change together. With "motorola|gnu", "gnu" is word 1 and gives Syntax::Gnu.
constexpr Syntax kSyntaxes[] = {Syntax::Motorola, Syntax::Gnu};
constexpr CellOrder kOrders[] = {CellOrder::Rows, CellOrder::Columns};

// Our own parser rather than glibc's getopt_long: that one takes any unambiguous prefix of a long
// option (--mask for --masked) with no way to turn it off, keeps its place in global variables, and
// with opterr = 0 leaves the name of a faulty long option to be dug back out of argv for the French
// messages. The help lists the options in the table's order.
using enum ValueKind;
using enum Mode;
using enum Layout;
// The fields are: long name, short name, alias, kind, metavar, greatest number, mode, layout, the
// condition needed, the exclusions, the setter and the help. A Word row's metavar is also its list
// of accepted values, split at '|'. A Number row needs its greatest number, as 0 would refuse
// every value.
constexpr OptionRow kRows[] = {
    {"--reverse", "", "", Flag, "", 0, Reverse, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.reverse = true; },
     "sens inverse: lit TEXTE, source assembleur dans une disposition de Ky (même écrite à la "
     "main), et écrit ses sprites en bitmap 8 bits, de haut en bas. --size, --format, --masked "
     "fixent la disposition, sinon le texte la donne. Lit aussi la syntaxe GNU et les tableaux C; "
     "avec --binary, des octets bruts, disposition donnée (--size et --format ou --masked), nombre "
     "de sprites tiré de la longueur. Transparent: magenta (255,0,255), ou la première couleur "
     "pure (cyan, jaune, rouge, vert, bleu) loin de toutes les teintes de --shades. Sans masque "
     "(16×16 non "
     "masqué, Genlib), blanc et transparent se confondent: tout est blanc."},
    {"--size", "", "", Word, "16|32", 0, Both, Any, nullptr, nullptr,
     [](auto& g, auto& v) { setSize(g, v.word == 0 ? SpriteSize::Small : SpriteSize::Large); },
     "taille des sprites (défaut: 32)"},
    {"--format", "", "", Word, "graphlib|genlib", 0, Both, Size32, nullptr, nullptr,
     [](auto& g, auto& v) {
       // Word 0 is "graphlib", the first in the metavar; swapping the two there would swap the
       // formats without any error.
       setFormat(g, v.word == 0 ? TargetFormat::Graphlib : TargetFormat::Genlib);
     },
     "disposition (défaut: graphlib)"},
    {"--masked", "", "", Flag, "", 0, Both, Size16, nullptr, nullptr,
     [](auto& g, auto&) { g.convert.settings.masked = true; },
     "disposition masquée (défaut: non masquée)"},
    {"--size-lines", "", "", Flag, "", 0, Forward, Size32, nullptr, nullptr,
     [](auto& g, auto&) { g.convert.settings.sizeLines = true; },
     "une ligne de taille avant chaque sprite (« Taille »)"},
    {"--name", "", "", Text, "NOM", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.convert.settings.generalName = v.text; },
     "nom général (défaut: « sprite »; --name \"\" pour aucun)"},
    {"--sprite-name", "", "", Text, "NOM", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto& v) { addSpriteName(g.convert.settings, v.text); },
     "nomme le sprite suivant, dans l'ordre; répétable; choisit le nommage par sprite. Les "
     "sprites au-delà du dernier nom donné prennent le nom général (ou « sprite » s'il est vide) "
     "suivi de leur numéro."},
    {"--comment", "", "", Text, "TEXTE", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.convert.settings.comment = v.text; }, "commentaire (défaut: aucun)"},
    {"--radix", "", "", Word, "bin|hex|dec", 0, Forward, Any, nullptr, &kTextOnly,
     [](auto& g, auto& v) { g.convert.settings.notation.radix = kRadixes[v.word]; },
     "chiffres des mots: binaire %… (défaut), hexadécimal $… ou décimal; mêmes lignes, mêmes "
     "étiquettes"},
    {"--syntax", "", "", Word, "motorola|gnu", 0, Forward, Any, nullptr, &kTextOnly,
     [](auto& g, auto& v) { g.convert.settings.notation.syntax = kSyntaxes[v.word]; },
     "motorola (défaut): dc.w, « ; », pour A68k, et pour GNU as --mri sauf Graphlib (son titre "
     "mask: y est refusé); gnu: .word/.long, 0b…/0x…, « | », pour GNU as"},
    {"--binary", "", "", Flag, "", 0, Both, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.binary = true; },
     "les mots en octets bruts (gros-boutistes), ceux que l'assembleur fait du texte, sans "
     "étiquette: avec -o FICHIER, ou -o - (jamais vers un terminal)"},
    {"--lang", "", "", Word, "asm|c", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.language = v.word == 0 ? OutputKind::Assembler : OutputKind::C; },
     "c: source C, un tableau const par étiquette (les lignes sans étiquette suivent le tableau "
     "du dessus; Graphlib: un tableau par plan de sprite nommé)"},
    {"--header", "", "", File, "FICHIER.h", 0, Forward, Any, &kLangC, nullptr,
     [](auto& g, auto& v) { g.convert.header = std::string(v.text); },
     "les déclarations extern et le nombre de sprites"},
    {"--output", "-o", "", FileOrStream, "FICHIER", 0, Both, Any, nullptr, nullptr,
     [](auto& g, auto& v) { setOutput(g, v.text); },
     "écrit le texte (avec --reverse, le bitmap) dans FICHIER au lieu de la sortie standard; "
     "FICHIER n'est remplacé qu'une fois entièrement écrit. -o - écrit sur la sortie standard "
     "(sans -o, le bitmap n'est pas écrit sur un terminal)"},
    // --colors: the spelling of US users and of other tools.
    {"--colours", "", "--colors", Flag, "", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.convert.colours = true; },
     "au lieu de convertir, liste les couleurs des pixels lus: nombre, classe, teinte proche, "
     "premier pixel (--colors de même)"},
    {"--strict", "", "", Flag, "", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.convert.strict = true; }, "un avertissement est une erreur"},
    {"--jobs", "-j", "", Number, "N", kMaxJobs, Both, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.convert.jobs = v.number; },
     "fils d'exécution (défaut: un par processeur, 8 au plus; à partir de 128 Mio "
     "d'images, 12 au plus selon les processeurs libres)"},
    {"--grid", "", "", Flag, "", 0, Forward, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.convert.sheet.grid = true; },
     "planche en grille: cellules de la taille des sprites, de gauche à droite puis de haut en "
     "bas; une cellule coupée par le bord est transparente au-delà"},
    {"--order", "", "", Word, "rows|columns", 0, Forward, Any, &kGrid, nullptr,
     [](auto& g, auto& v) { g.convert.sheet.order = kOrders[v.word]; },
     "ordre des cellules (columns: de haut en bas puis de gauche à droite; défaut: "
     "rows)"},
    {"--frames", "", "", Number, "N", kMaxFrames, Forward, Any, &kGrid, nullptr,
     [](auto& g, auto& v) { g.convert.sheet.frames = v.number; },
     "garde les N premières cellules de chaque image"},
    {"--skip-empty", "", "", Flag, "", 0, Forward, Any, &kGrid, nullptr,
     [](auto& g, auto&) { g.convert.sheet.skipEmpty = true; },
     "laisse les cellules sans pixel visible, et les nomme sur une ligne"},
    {"--columns", "", "", Number, "N", kMaxGridColumns, Reverse, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.columns = v.number; },
     "écrit les sprites en grille de N colonnes (défaut: 1), que --grid relit à "
     "l'identique"},
    {"--name-from-file", "", "", Flag, "", 0, Forward, Any, nullptr, &kNamesOneWay,
     [](auto& g, auto&) { g.convert.nameFromFile = true; },
     "nomme les sprites de chaque image d'après son fichier et leur numéro dans l'image (ships1, "
     "ships2, hero1; sheet16_1 après un chiffre)"},
    // -M, -MT, -MP: the compilers' spellings, which Makefiles already use.
    {"--depfile", "-M", "", FileOrStream, "FICHIER", 0, Forward, Any, nullptr, &kConverts,
     [](auto& g, auto& v) { g.convert.depfile = std::string(v.text); },
     "écrit dans FICHIER la règle make « CIBLE: IMAGE... » une fois la conversion réussie; CIBLE "
     "est le -o"},
    {"--dep-target", "-MT", "", Target, "CIBLE", 0, Forward, Any, &kDepfile, nullptr,
     [](auto& g, auto& v) { g.convert.depTarget = std::string(v.text); },
     "une autre cible pour la règle"},
    {"--dep-phony", "-MP", "", Flag, "", 0, Forward, Any, &kDepfile, nullptr,
     [](auto& g, auto&) { g.convert.depPhony = true; },
     "une règle vide par image, pour que make continue sans elle"},
    {"--watch", "", "", Flag, "", 0, Forward, Any, &kOutputFile, &kConverts,
     [](auto& g, auto&) { g.convert.watch = true; },
     "convertit de nouveau à chaque enregistrement d'une image, une ligne par "
     "conversion sur la sortie d'erreur; Ctrl+C termine"},
    {"--shades", "", "", Colours, "COULEURS", 0, Both, Any, nullptr, nullptr,
     [](auto& g, auto& v) { setShades(g, v); },
     "les quatre teintes de la planche au lieu des gris de Ky: quatre couleurs #RRGGBB (ou "
     "RRGGBB) séparées par des virgules, ou une palette .gpl (GIMP), .pal (JASC) ou .hex (une "
     "couleur par ligne); de la plus claire à la plus foncée (luma 0,299 R + 0,587 G + 0,114 B): "
     "blanc, gris clair, gris foncé, noir. Toujours à l'identique; avec --reverse, les couleurs "
     "du bitmap"},
    {"--snap", "", "", Number, "N", kMaxSnap, Forward, Any, nullptr, nullptr,
     [](auto& g, auto& v) { g.convert.colour.matching.snap = v.number; },
     "une couleur à N près (1 à 64) sur chaque composante d'une seule teinte est lue comme elle, "
     "et signalée sur une ligne; à N près de deux teintes, elle reste transparente et fait un "
     "avertissement"},
    {"--preview", "", "", File, "FICHIER.png", 0, Forward, Any, nullptr, &kConverts,
     [](auto& g, auto& v) { g.convert.colour.preview = std::string(v.text); },
     "écrit aussi une image PNG des sprites tels que lus, 16 par rangée: agrandis, transparent en "
     "damier clair, pixels transparents proches d'une teinte en rouge (ou une couleur qu'aucune "
     "teinte n'a)"},
    {"--preview-scale", "", "", Number, "K", kMaxPreviewScale, Forward, Any, &kPreview, nullptr,
     [](auto& g, auto& v) { g.convert.colour.previewScale = v.number; },
     "agrandissement (1 à 16, défaut: 4)"},
    {"--help", "-h", "", Flag, "", 0, Alone, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.help = true; }, "affiche cette aide"},
    {"--version", "", "", Flag, "", 0, Alone, Any, nullptr, nullptr,
     [](auto& g, auto&) { g.version = true; }, "affiche la version"},
};

// A whole number from 1 to max, or nothing.
std::optional<int> wholeNumber(std::string_view value, int max) {
  long long n = 0;
  // Nine digits at most keep n at 999,999,999 or below, which fits an int, so the cast at the end
  // loses nothing. An empty value fails here too.
  bool digits = !value.empty() && value.size() <= 9;
  for (const char c : value) {
    // One character that is not a digit turns `digits` off for good, so "+5", "1.5" and "8x" are
    // all refused. Leading zeros pass: "08" gives 8.
    digits = digits && c >= '0' && c <= '9';
    if (digits) n = 10 * n + (c - '0');
  }
  // The zero case matters to the callers: "0" is made of digits but falls below 1, so no setter
  // ever receives it from the command line.
  if (!digits || n < 1 || n > max) return std::nullopt;
  return static_cast<int>(n);
}

// "16 ou 32", "bin, hex ou dec".
std::string wordList(const std::vector<std::string_view>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The last word gets " ou " and those between get a comma: for three words, i = 1 adds ", "
    // and i = 2 adds " ou ". A single word stands alone.
    if (i > 0) out += i + 1 == list.size() ? " ou " : ", ";
    out += list[i];
  }
  return out;
}

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points:
    // "é" is two bytes and one column. This supposes that each character is one column wide,
    // without combining marks or double-width signs.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The words of a text to wrap, « and » kept beside the word they enclose.
std::vector<std::string> wrapWords(std::string_view text) {
  std::vector<std::string> out;
  // Set after a word that ends with «, so that the next word joins it whatever it is.
  bool glue = false;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    // Two spaces in a row give an empty word; it is dropped and leaves glue as it was.
    if (word.empty()) continue;
    // "(« Taille »)" is split into three: "(«" sets glue, "Taille" joins it, and "»)" joins
    // because of how it starts. The result is one entry, which wrapped cannot break.
    if (!out.empty() && (glue || word.starts_with("»"))) {
      out.back() += " " + std::string(word);
    } else {
      out.emplace_back(word);
    }
    glue = word.ends_with("«");
  }
  return out;
}

// Words filled into lines of at most 80 columns: the first after `head`, the others after
// `indent` spaces.
std::string wrapped(std::string head, const std::vector<std::string>& list, std::size_t indent) {
  constexpr std::size_t kWidth = 80;
  std::string out;
  std::string line = std::move(head);
  // True until the first word is placed. That word stays beside the head even when it is too long,
  // since a break there would leave the head alone on its line.
  bool empty = true;
  for (const std::string& word : list) {
    // The head may itself hold a line break, as helpOptions makes for a long option, so only the
    // part after the last one counts towards the width. When there is none, rfind gives npos and
    // adding 1 wraps it to 0.
    const std::size_t lastLine = line.rfind('\n') + 1;  // 0 when none
    // The 1 is the space before the word. A line of 70 columns takes a word of 9, reaching 80, and
    // sends one of 10 to the next line. A word wider than the room after the indent still goes on
    // a line of its own and passes the limit.
    if (!empty && columns(std::string_view(line).substr(lastLine)) + 1 + columns(word) > kWidth) {
      out += line + "\n";
      line = std::string(indent, ' ');
    }
    // The indent and a padded head already end with a space; a second one would push the text out
    // of its column.
    if (!line.empty() && line.back() != ' ') line += ' ';
    line += word;
    empty = false;
  }
  return out + line + "\n";
}

// What the help says first of an option that applies only beside something: "--grid: ".
std::string helpPrefix(const OptionRow& row) {
  // The first case that fits gives the only prefix, so a row with both a layout and a needed
  // condition would show just the layout. --reverse itself is left out, as it would otherwise be
  // said to need itself.
  if (row.mode == Mode::Reverse && row.longName != kReverse.text) return "--reverse: ";
  if (row.layout == Layout::Size16) return "16×16: ";
  if (row.layout == Layout::Size32) return "32×32: ";
  if (row.needs != nullptr) return std::string(row.needs->text) + ": ";
  return "";
}

// How the usage line writes the row: its short name if it has one, and its value.
std::string usageItem(const OptionRow& row) {
  std::string item(row.shortName.empty() ? row.longName : row.shortName);
  if (row.kind != ValueKind::Flag) item += " " + std::string(row.metavar);
  return item;
}

}  // namespace

// The rows are constants that live for the whole run, so spans and pointers into them, such as
// findOption's result, stay valid.
std::span<const OptionRow> optionTable() {
  return kRows;
}

// Compares whole spellings, alias included, so a prefix such as --mask finds nothing and gives
// nullptr. The pointer is into kRows itself, which lets reverseUsage compare rows by address.
const OptionRow* findOption(std::string_view name) {
  for (const OptionRow& row : kRows) {
    const std::vector<std::string_view> names = spellings(row);
    if (std::find(names.begin(), names.end(), name) != names.end()) return &row;
  }
  return nullptr;
}

// The name used in misfit's messages: the short one where there is one, even if the user typed the
// long one. applyValue repeats the typed spelling instead.
std::string_view displayName(const OptionRow& row) {
  return row.shortName.empty() ? row.longName : row.shortName;
}

std::vector<std::string_view> spellings(const OptionRow& row) {
  std::vector<std::string_view> names{row.longName};
  if (!row.shortName.empty()) names.push_back(row.shortName);
  if (!row.alias.empty()) names.push_back(row.alias);
  return names;
}

// Gives the accepted values in metavar order, so a position in the result is the index the setters
// use. Rows of another kind give an empty list.
std::vector<std::string_view> words(const OptionRow& row) {
  std::vector<std::string_view> out;
  if (row.kind != ValueKind::Word) return out;
  for (std::size_t start = 0;;) {
    const std::size_t bar = row.metavar.find('|', start);
    // For the last word bar is npos, and the huge length is cut by substr at the end of the text.
    // In "16|32" the bar at 2 gives "16", then start is 3 and the rest gives "32".
    out.push_back(row.metavar.substr(start, bar - start));
    if (bar == std::string_view::npos) return out;
    start = bar + 1;
  }
}

// Returns the message for a refused value, or nothing once it is stored. Only the fields of v that
// belong to the row's kind are filled, beside text, so a setter must read no others. Nothing here
// looks at other options: that is left to misfit.
std::optional<std::string> applyValue(GivenOptions& given, const OptionRow& row,
                                      std::string_view name, std::string_view value) {
  const std::string said(name);
  OptionValue v;
  v.text = value;
  switch (row.kind) {
    case ValueKind::Flag:
      break;
    case ValueKind::Word: {
      const std::vector<std::string_view> list = words(row);
      const auto found = std::find(list.begin(), list.end(), value);
      if (found == list.end())
        return said + ": valeur invalide " + quoted(value) + " (" + wordList(list) + ")";
      // The position stands for the word from here on: "--size 32" gives 1, which the row's setter
      // turns into SpriteSize::Large.
      v.word = static_cast<std::size_t>(found - list.begin());
      break;
    }
    case ValueKind::Number:
      // The bound comes from the row, and so does the range in the message: "-j 1025" is refused
      // with "(1 à 1024)".
      if (const auto n = wholeNumber(value, row.max)) {
        v.number = *n;
      } else {
        return said + ": valeur invalide " + quoted(value) + " (1 à " + std::to_string(row.max) +
               ")";
      }
      break;
    case ValueKind::File:
      if (value == "-")
        return said + " écrit dans un fichier, pas sur la sortie standard: indiquez " + said + " " +
               std::string(row.metavar);
      // A File is a FileOrStream that refuses "-"; the check for an empty name holds for both.
      [[fallthrough]];
    case ValueKind::FileOrStream:
      if (value.empty()) return said + ": nom de fichier vide";
      break;
    case ValueKind::Target:
      if (value.empty()) return said + ": cible vide";
      break;
    case ValueKind::Text:
      if (const auto problem = headerTextProblem(value)) return said + ": " + *problem;
      break;
    case ValueKind::Colours: {
      // parseShades gives either a message or the four shades. The text is kept in v beside them,
      // because setShades needs it to tell a palette file from a list of colours.
      auto shades = parseShades(value);
      if (auto* error = std::get_if<std::string>(&shades)) return said + ": " + *error;
      v.shades = std::get<ShadeSet>(shades);
      break;
    }
  }
  // Reached only with a value that passed, so a refused one leaves `given` untouched.
  row.set(given, v);
  return std::nullopt;
}

// Returns the first combination that does not fit, in three passes: direction, then size, then the
// conditions between options. A wrong direction is thus reported before anything that may only
// follow from it. Within a pass, the order of `given` decides.
std::optional<std::string> misfit(const GivenOptions& options,
                                  std::span<const OptionRow* const> given,
                                  std::optional<SpriteSize> size) {
  for (const OptionRow* row : given) {
    // Looks for the direction not in use; rows marked Both or Alone never match. With --reverse,
    // --frames is said not to apply with it; without --reverse, --columns is said to apply only
    // with it.
    if (row->mode == (options.reverse ? Mode::Forward : Mode::Reverse))
      return appliesOnly(*row, kReverse, !options.reverse);
  }
  for (const OptionRow* row : given) {
    // An empty `size` equals neither value, so both layout tests pass when the size is not known.
    if (row->layout == Layout::Size16 && size == SpriteSize::Large)
      return appliesOnly(*row, kSize16, true);
    if (row->layout == Layout::Size32 && size == SpriteSize::Small)
      return appliesOnly(*row, kSize32, true);
  }
  for (const OptionRow* row : given) {
    // Exclusions come before needs: "--watch --colours" without -o is told that --watch does not
    // go with --colours, not that -o is missing. A row without a list loops over an empty one,
    // whose null places are skipped.
    for (const Condition* other : row->excludedBy != nullptr ? *row->excludedBy : Exclusions{}) {
      if (other != nullptr && other->holds(options)) return appliesOnly(*row, *other, false);
    }
    if (row->needs != nullptr && !row->needs->holds(options))
      return appliesOnly(*row, *row->needs, true);
  }
  return std::nullopt;
}

std::string reverseUsage() {
  const OptionRow* head = findOption("--reverse");  // the line's own first word
  std::vector<std::string> items;
  for (const OptionRow& row : kRows) {
    // The row's mode alone decides, so forward-only options, --help and --version stay out of this
    // line. Each item is passed whole, brackets included, so wrapped never splits an option from
    // its value.
    if (&row != head && (row.mode == Mode::Reverse || row.mode == Mode::Both))
      items.push_back("[" + usageItem(row) + "]");
  }
  items.emplace_back("TEXTE");
  // 18 is the seven spaces, "ky-convert" and one space, so the following lines start under
  // "--reverse".
  return wrapped("       ky-convert --reverse", items, 18);
}

std::string helpOptions() {
  constexpr std::size_t kHelpColumn = 28;
  std::string out;
  for (const OptionRow& row : kRows) {
    std::string left = "  ";
    if (!row.shortName.empty()) left += std::string(row.shortName) + ", ";
    left += row.longName;
    if (row.kind != ValueKind::Flag) left += " " + std::string(row.metavar);
    // Keeps at least two spaces between the option and its help. "  --format graphlib|genlib"
    // takes 26 columns, the widest that still fits, and gets two spaces; from 27 on, the help
    // starts on the next line.
    if (columns(left) + 1 < kHelpColumn) {
      left.append(kHelpColumn - columns(left), ' ');
    } else {
      left += "\n" + std::string(kHelpColumn, ' ');
    }
    // `left` always ends at kHelpColumn, by padding or by a fresh indented line, so the first line
    // of the help lines up with those wrapped adds.
    out += wrapped(left, wrapWords(helpPrefix(row) + std::string(row.help)), kHelpColumn);
  }
  return out;
}

}  // namespace ky
