/*
 * Writes file names into make rules and tells which names cannot go there. Both public writers run
 * the same loop in escaped and differ only in the Role they pass, which backslashed consults for
 * '|' and '%'. The writers check nothing themselves, so makeNameProblem has to come first.
 */
#include "cli/make_escape.h"

#include "engine/quoting.h"

namespace ky {
namespace {

enum class Role { Prerequisite, Target };

bool backslashed(char c, Role role) {
  switch (c) {
    case ' ':
    case '\t':
    case '#':
    case ':':
      return true;
    case '|':
      return role == Role::Prerequisite;
    case '%':
      return role == Role::Target;
    default:
      return false;
  }
}

std::string escaped(std::string_view name, Role role) {
  std::string out;
  out.reserve(name.size() + 8);
  std::size_t backslashes = 0;
  for (const char c : name) {
    if (backslashed(c, role)) {
      out.append(backslashes + 1, '\\');
    } else if (c == '$') {
      out += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out;
}

std::string refusal(std::string_view name, std::string_view what) {
  return "le nom " + quoted(name) + " " + std::string(what) +
         ", que make ne sait pas lire: renommez le fichier";
}

}  // namespace

std::string makePrerequisite(std::string_view name) {
  return escaped(name, Role::Prerequisite);
}

std::string makeTarget(std::string_view name) {
  return escaped(name, Role::Target);
}

// The first test that matches decides the message, so a name with several problems is refused for
// one of them only.
std::optional<std::string> makeNameProblem(std::string_view name) {
  if (name.find_first_of("\n\r") != std::string_view::npos)
    return refusal(name, "contient un saut de ligne");
  if (name.find(';') != std::string_view::npos)
    return refusal(name, "contient « ; », le début d'une commande pour make");
  if (name.find('=') != std::string_view::npos)
    return refusal(name, "contient « = », une variable pour make");
  if (name.find('\t') != std::string_view::npos) return refusal(name, "contient une tabulation");
  if (const std::size_t glob = name.find_first_of("*?["); glob != std::string_view::npos)
    return refusal(name, "contient « " + std::string(1, name[glob]) + " », un motif pour make");
  if (name.starts_with('~'))
    return refusal(name, "commence par « ~ », un dossier personnel pour make");
  if (name.ends_with('\\')) return refusal(name, "finit par « \\ »");
  if (name.ends_with(' ') || name.ends_with('\t')) return refusal(name, "finit par une espace");
  // The '(' may stand anywhere before the final ')': "a(b)" is refused, "a)" is not.
  if (name.ends_with(')') && name.find('(') != std::string_view::npos)
    return refusal(name, "finit par « ) » après « ( », un membre d'archive pour make");
  return std::nullopt;
}

}  // namespace ky
