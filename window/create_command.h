#pragma once

#include <functional>
#include <string>

#include <QString>

#include "engine/conversion_observer.h"
#include "engine/convert_settings.h"
#include "engine/pixel_source.h"
#include "engine/sprite_size.h"

namespace ky {

struct FormControls;

// The conversion "Créer" runs: ky::convertSheet, or a stand-in from a test.
using Converter = std::function<std::string(const PixelSource&, int, const ConvertSettings&,
                                            ConversionObserver&)>;

// The settings the conversion reads, as the controls stand now.
ConvertSettings readSettings(const FormControls& form);

// "Création de 3 sprites 32*32" CR LF "format Graphlib...", and the other three layouts.
QString createStatusText(SpriteSize size, int count, bool secondFormat);

inline constexpr const char* kNoFileText = "Aucun fichier s\u00E9lectionn\u00E9...";

// "3 sprites créés", "1 sprite créé": what a screen reader says once "Créer" has made its text.
QString createdText(int count);

// "Créer": converts the opened sheet into the output box, with busy cursor (the mode's icon at
// iconPath), status text and progress; each sprite the conversion starts goes to followSprite.
// Returns the result in one line for a screen reader.
QString runCreate(FormControls& form, const QString& iconPath, const Converter& convert,
                  const std::function<void(int)>& followSprite);

}  // namespace ky
