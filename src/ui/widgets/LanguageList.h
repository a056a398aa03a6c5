#pragma once

#include "service/ServiceVocabularies.h"

#include <QComboBox>

#include <span>

// Fills a language list with the captions of a vocabulary, in order, each entry's item data 0,
// and leaves it without a selection. Its opened list shows every caption whole, on entries a
// little taller than the style's own.
void FillLanguageList(QComboBox* list, std::span<const talvik::LanguageEntry> languages);
