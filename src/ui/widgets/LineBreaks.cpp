#include "ui/widgets/LineBreaks.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Positions (in UTF-16 code units, as QString and ICU count them) where a line may end.
using Places = std::vector<qsizetype>;

Places LineOpportunities(const QString& text)
{
    Places places;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype at = finder.toNextBoundary();
    for (qsizetype next = 1; next < text.size(); ++next) {
        while (at >= 0 && at < next)
            at = finder.toNextBoundary();
        // Qt keeps a date and a time ("2024-05-12 06:23:01") together; the rules break after
        // any blank.
        const bool afterBlank = text.at(next - 1).isSpace() && !text.at(next).isSpace();
        if (afterBlank
            || (at == next && (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)))
            places.push_back(next);
    }
    return places;
}

Places CharacterBoundaries(const QString& text)
{
    Places places;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary())
        places.push_back(at);
    return places;
}

// The boundaries of words; empty when ICU cannot tell them, which leaves every line opportunity.
Places WordBoundaries(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // The Chinese dictionary also holds the kanji words of Japanese text.
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status) || !words)
        return {};
    const icu::UnicodeString alias(
        false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    words->setText(alias);
    Places places;
    for (int32_t at = words->first(); at != icu::BreakIterator::DONE; at = words->next())
        places.push_back(at);
    return places;
}

Places Intersection(const Places& first, const Places& second)
{
    Places both;
    std::set_intersection(
        first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
    return both;
}

// A break after a blank or a punctuation mark falls between words to any reader.
bool IsClearBreak(const QString& text, qsizetype at)
{
    const QChar before = text.at(at - 1);
    return before.isSpace() || before.isPunct();
}

class LineBreaker {
public:
    LineBreaker(const QString& text, const QFontMetrics& metrics, int width)
        : Text(text)
        , Metrics(metrics)
        , Width(width)
    {
    }

    QStringList Lines()
    {
        const Places lineOpportunities = LineOpportunities(Text);
        const Places words = WordBoundaries(Text);
        const Places betweenWords
            = words.empty() ? lineOpportunities : Intersection(lineOpportunities, words);
        qsizetype start = 0;
        while (start < Text.size()) {
            qsizetype end = Fill(start, betweenWords, true);
            // A word wider than a whole line is broken inside.
            if (end <= start)
                end = Fill(start, lineOpportunities, false);
            if (end <= start)
                end = Fill(start, CharacterBoundaries(Text), false);
            // Not even one character fits: it goes alone.
            if (end <= start)
                end = FirstAfter(start, CharacterBoundaries(Text));
            Result.append(Line(start, end));
            start = end;
            while (start < Text.size() && Text.at(start).isSpace())
                ++start;
        }
        return Result;
    }

private:
    QString Line(qsizetype start, qsizetype end) const
    {
        QString line = Text.mid(start, end - start);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        return line;
    }

    qsizetype FirstAfter(qsizetype start, const Places& places) const
    {
        const auto next = std::upper_bound(places.begin(), places.end(), start);
        return next == places.end() ? Text.size() : *next;
    }

    bool Fits(qsizetype start, qsizetype end) const
    {
        return Metrics.horizontalAdvance(Line(start, end)) <= Width;
    }

    // The end of the line that starts at `start`, at one of `places`: the whole rest when it fits,
    // else the last place that fits (a clear break when that leaves the line at least half full,
    // if `preferClear`). `start` when no place fits.
    qsizetype Fill(qsizetype start, const Places& places, bool preferClear) const
    {
        if (Fits(start, Text.size()))
            return Text.size();
        qsizetype last = start;
        qsizetype lastClear = start;
        for (const qsizetype at : places) {
            if (at <= start)
                continue;
            if (!Fits(start, at))
                break;
            last = at;
            if (IsClearBreak(Text, at))
                lastClear = at;
        }
        const bool clearIsFull
            = lastClear > start && 2 * Metrics.horizontalAdvance(Line(start, lastClear)) >= Width;
        return preferClear && clearIsFull ? lastClear : last;
    }

    const QString& Text;
    const QFontMetrics& Metrics;
    const int Width;
    QStringList Result;
};

} // namespace

QString BreakBetweenWords(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines += paragraph.isEmpty() ? QStringList { QString() }
                                     : LineBreaker(paragraph, metrics, width).Lines();
    return lines.join(QLatin1Char('\n'));
}
