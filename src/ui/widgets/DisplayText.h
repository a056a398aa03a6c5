#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one border between the core's texts and Qt's. The core keeps names as the bytes the file
// system gave; the windows show them as text and hand typed text back as bytes. Every conversion
// of the front goes through these two, so the rule for names that are not UTF-8 lives in one place.

// Text to show for a core text: UTF-8 as it is, else GB18030 where the whole text is that, else
// UTF-8 with U+FFFD for every ill-formed part (the core's rule for names).
QString DisplayText(std::string_view bytes);

// The bytes the core keeps for a text typed or chosen in a window (UTF-8).
std::string TextBytes(const QString& text);
