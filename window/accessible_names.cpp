#include "window/accessible_names.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>

#include "window/form_controls.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/sheet_view.h"

namespace ky {

namespace {

// "Nom général:" names its box "Nom général".
void nameAfter(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  QString name = label->text();
  if (name.endsWith(u':')) name.chop(1);
  field->setAccessibleName(name.trimmed());
}

}  // namespace

void nameForScreenReaders(FormControls& form) {
  nameAfter(form.Label1[1], form.Text5);
  nameAfter(form.Label1[0], form.Text4);
  nameAfter(form.Label2, form.Combo1);
  // On Linux Qt names a combo box by its text and leaves the label to the buddy relation; the
  // edit field inside it carries the name as well.
  form.Combo1->lineEdit()->setAccessibleName(form.Combo1->accessibleName());

  form.Text3->setAccessibleName(QStringLiteral("Nombre de sprites"));
  form.Text1->setAccessibleName(QStringLiteral("Nom du fichier"));
  form.text2->setAccessibleName(QStringLiteral("Texte produit"));

  form.Picture->setAccessibleName(QStringLiteral("Aper\u00E7u"));
  form.Picture->setAccessibleDescription(
      QStringLiteral("Le sprite choisi avec la barre de d\u00E9filement, en taille r\u00E9elle"));
  form.Picture2->setAccessibleName(QStringLiteral("Fen\u00EAtre de l'aper\u00E7u"));
  form.Picture1->setAccessibleName(QStringLiteral("Planche de sprites"));

  form.HScroll1->setAccessibleName(QStringLiteral("Sprite montr\u00E9"));
  form.HScroll1->setAccessibleDescription(QStringLiteral(
      "Num\u00E9ro du sprite montr\u00E9 dans l'aper\u00E7u et choisi dans la liste"));
  form.ProgressBar1->setAccessibleName(QStringLiteral("Progression"));
  form.ProgressBar1->setAccessibleDescription(
      QStringLiteral("Avance d'un pas par pixel lu pendant la cr\u00E9ation"));
}

}  // namespace ky
