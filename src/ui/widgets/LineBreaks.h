#pragma once

#include <QFontMetrics>
#include <QString>

// Breaks a text into lines no wider than `width` pixels in the metrics' font, between words or at
// punctuation. A break falls only where Unicode's line-breaking rules allow one (so a closing
// bracket or a full stop never starts a line), and never inside a word: Chinese and Japanese have
// no blanks between words, so their words come from ICU's dictionary. Of those places, one after
// a blank or a punctuation mark is taken when it leaves the line at least half full. Line breaks
// already in the text stay, and blanks where a line is broken are dropped. Only a word wider than
// a whole line is broken inside, where the line-breaking rules allow, else between characters.
QString BreakBetweenWords(const QString& text, const QFontMetrics& metrics, int width);
