#pragma once

#include <array>

#include "engine/convert_settings.h"
#include "engine/sprite_size.h"

class QCheckBox;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStyle;
class QWidget;

namespace ky {

class ButtonKeys;
class NameList;
class OutputBox;
class SheetView;

// The window's controls under their own names, each also its objectName. Frame1 and Label1 are
// arrays: their elements are named "Frame1_1", "Label1_0" and "Label1_1"; Frame1 has no element 0.
struct FormControls {
  QProgressBar* ProgressBar1 = nullptr;

  QGroupBox* Frame3 = nullptr;
  QPushButton* Command1 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QWidget* Picture = nullptr;
  QWidget* Picture2 = nullptr;
  SheetView* Picture1 = nullptr;
  QPushButton* Command2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text1 = nullptr;
  QRadioButton* Option4 = nullptr;
  QRadioButton* Option6 = nullptr;

  std::array<QGroupBox*, 2> Frame1{};
  std::array<QLabel*, 2> Label1{};
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text4 = nullptr;
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QLabel* Label2 = nullptr;
  NameList* Combo1 = nullptr;

  QGroupBox* Frame2 = nullptr;
  QRadioButton* Option3 = nullptr;
  QRadioButton* Option5 = nullptr;
  QCheckBox* Check1 = nullptr;

  QGroupBox* Frame5 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;

  QGroupBox* Frame4 = nullptr;
  OutputBox* text2 = nullptr;

  // The option groups, each button under an id: the sprite edge (Option4 32, Option6 16); the
  // NamingMode (Option1 General, Option2 PerSprite); the layout (Option3 kFirstLayout: Graphlib
  // or unmasked, Option5 kSecondLayout: Genlib or masked).
  QButtonGroup* sizeGroup = nullptr;
  QButtonGroup* namingGroup = nullptr;
  QButtonGroup* formatGroup = nullptr;
  static constexpr int kFirstLayout = 0;
  static constexpr int kSecondLayout = 1;

  // Creates every control on form in its start state, places them by hand, groups the option
  // buttons, sets the tab order, the keys and the names screen readers speak.
  void build(QWidget* form);

  // The mode: 32×32 exactly while Option4 is selected.
  SpriteSize spriteSize() const;
  // Option5 rather than Option3: Genlib in 32×32 mode, masked in 16×16 mode.
  bool secondLayout() const;
  NamingMode naming() const;

 private:
  void buildFileFrame(QWidget* form, QStyle* optionStyle);
  void buildDescriptionFrame(QWidget* form, QStyle* optionStyle);
  void buildFormatFrame(QWidget* form, QStyle* optionStyle);
  void buildOptionsAndOutput(QWidget* form);
  void groupOptions(QWidget* form);
  void setKeys(QWidget* form);
};

}  // namespace ky
