#include "window/accessible_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <utility>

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

// What each control does, for those whose caption or name does not say it all.
void describe(FormControls& form) {
  const std::pair<QWidget*, const char*> descriptions[] = {
      {form.Command1, "Choisit l'image des sprites et la v\u00E9rifie (Ctrl+O)"},
      {form.Command2,
       "Convertit les sprites en source assembleur dans \u00AB Texte produit \u00BB"},
      {form.Text3, "Nombre de sprites de l'image ouverte"},
      {form.Text1, "Chemin de l'image ouverte"},
      {form.Option4, "Sprites de 32 sur 32 pixels, pour Graphlib ou Genlib"},
      {form.Option6, "Sprites de 16 sur 16 pixels, masqu\u00E9s ou non"},
      {form.Text5, "Nom mis avant les donn\u00E9es de chaque sprite, suivi de son num\u00E9ro"},
      {form.Text4, "Commentaire mis juste avant les donn\u00E9es"},
      {form.Option1, "Chaque sprite prend le nom g\u00E9n\u00E9ral suivi de son num\u00E9ro"},
      {form.Option2, "Chaque sprite prend son nom dans la liste \u00AB Nom par sprite \u00BB"},
      {form.Combo1, "Nom du sprite montr\u00E9; Entr\u00E9e garde le nom tap\u00E9"},
      {form.Option3, "Disposition du texte produit"},
      {form.Option5, "Disposition du texte produit"},
      {form.Check1, "Une ligne de taille avant chaque sprite 32x32"},
      {form.Command3, "Affiche l'aide du mode dans \u00AB Texte produit \u00BB (F1)"},
      {form.Command4, "Ferme Ky (Ctrl+Q)"},
      {form.Command5, "Copie \u00AB Texte produit \u00BB dans le presse-papiers"},
      {form.text2, "Ce qu'Ouvrir, Cr\u00E9er et Aide donnent; Copier le copie"},
  };
  for (const auto& [widget, text] : descriptions)
    widget->setAccessibleDescription(QString::fromUtf8(text));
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
  // The option buttons say what they choose: "Nom général" and "Nom par sprite" already name
  // the field and the list beside them.
  form.Option1->setAccessibleName(QStringLiteral("Nommer par le nom g\u00E9n\u00E9ral"));
  form.Option2->setAccessibleName(QStringLiteral("Nommer sprite par sprite"));

  describe(form);

  form.ProgressBar1->setAccessibleName(QStringLiteral("Progression"));
  form.ProgressBar1->setAccessibleDescription(
      QStringLiteral("Avance d'un pas par pixel lu pendant la cr\u00E9ation"));
}

}  // namespace ky
