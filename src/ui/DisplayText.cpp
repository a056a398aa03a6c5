#include "ui/DisplayText.h"

QString DisplayText(std::string_view bytes)
{
    // TODO: switch to the core's name decoding (GB18030 where valid) once it is available; until
    // then invalid sequences become U+FFFD, which fromUtf8 does by itself.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string TextBytes(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
