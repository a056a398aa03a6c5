/*
 * Converts between the core's name bytes and QString: NameToUtf8 decides the text to show, and
 * typed text goes back as UTF-8.
 */
#include "ui/widgets/DisplayText.h"

#include "platform/TextEncoding.h"

QString DisplayText(std::string_view bytes)
{
    const std::string text = talvik::NameToUtf8(bytes);
    return QString::fromUtf8(text.c_str(), static_cast<qsizetype>(text.size()));
}

std::string TextBytes(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
