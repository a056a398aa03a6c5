// Builds the table of word readings that the romanisation reads Chinese with, from two Debian
// packages of the Rime input method:
//
// - rime-data-pinyin-simp: pinyin_simp.dict.yaml, simplified words and characters with their
//   toneless readings and how often each reading is met; the reading met most often is a word's.
// - rime-data-terra-pinyin: build/terra_pinyin.table.txt, traditional words and characters with
//   toned readings; it gives each syllable of the words above its tone.
//
// OpenCC turns the traditional words into simplified ones to find their tones, and gives every
// simplified word its traditional form too, so that names in either script are read by words.
// Characters that only the toned table knows get their most common reading from it.
//
// Usage: MakePinyinTable <pinyin_simp.dict.yaml> <terra_pinyin.table.txt> <opencc folder>
//        <output.cpp>. The output defines PinyinTableParts (see PinyinTable_p.h): one line per
// entry, "<word>\t<syllables with tone digits, apart>\t<weight>\n", sorted by word.
#include <opencc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Syllables = std::vector<std::string>;

struct Converter {
    explicit Converter(const std::string& configuration)
        : Handle(opencc_open(configuration.c_str()))
    {
    }
    ~Converter()
    {
        if (Valid())
            opencc_close(Handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return Handle != reinterpret_cast<opencc_t>(-1); }

    std::string Convert(const std::string& text) const
    {
        char* converted = opencc_convert_utf8(Handle, text.data(), text.size());
        if (converted == nullptr)
            return text;
        std::string result(converted);
        opencc_convert_utf8_free(converted);
        return result;
    }

    opencc_t Handle;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

std::size_t CharacterCount(const std::string& utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> Characters(const std::string& utf8)
{
    std::vector<std::string> characters;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || characters.empty())
            characters.emplace_back();
        characters.back() += c;
    }
    return characters;
}

// Words of Han characters only: no Latin letters, digits, punctuation or quotes.
bool IsWord(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    });
}

bool IsToneless(const std::string& syllable)
{
    return !syllable.empty() && std::all_of(syllable.begin(), syllable.end(), [](char c) {
        return c >= 'a' && c <= 'z';
    });
}

// The simplified table writes ü as v except in lue and nue; the toned one always as v.
std::string Spelling(const std::string& syllable)
{
    if (syllable == "lue" || syllable == "nue")
        return syllable.substr(0, 1) + "ve";
    return syllable;
}

std::string Toneless(const std::string& toned)
{
    return toned.substr(0, toned.size() - 1);
}

// A word's toned readings, best first, and the tones each character takes with a syllable.
struct TonedReadings {
    std::unordered_map<std::string, std::vector<std::pair<Syllables, double>>> Words;
    // character + "\t" + toneless syllable -> weight of each tone 1 to 5
    std::unordered_map<std::string, std::array<double, 6>> CharacterTones;

    void Add(const std::string& word, const Syllables& toned, double weight)
    {
        auto& readings = Words[word];
        const auto same = std::find_if(readings.begin(), readings.end(),
            [&toned](const auto& reading) { return reading.first == toned; });
        if (same == readings.end())
            readings.emplace_back(toned, weight);
        else
            same->second = std::max(same->second, weight);
        const std::vector<std::string> characters = Characters(word);
        for (std::size_t at = 0; at < characters.size(); ++at) {
            const int tone = toned[at].back() - '0';
            CharacterTones[characters[at] + "\t" + Toneless(toned[at])]
                          [static_cast<std::size_t>(tone)]
                += weight + 1;
        }
    }

    // The toned form of a toneless reading of the word: the word's own when the table has it,
    // else each syllable with the tone its character most often has with it (5 when unknown).
    Syllables Tones(const std::string& word, const Syllables& toneless) const
    {
        // Of the word's own readings that fit, the one met most often; between two met as
        // often, the one whose tones its characters have most often.
        const Syllables* best = nullptr;
        double bestWeight = 0;
        double bestEvidence = 0;
        if (const auto found = Words.find(word); found != Words.end()) {
            for (const auto& [toned, weight] : found->second) {
                if (!Fits(toned, toneless))
                    continue;
                const double evidence = Evidence(word, toned);
                if (best == nullptr || weight > bestWeight
                    || (weight == bestWeight && evidence > bestEvidence)) {
                    best = &toned;
                    bestWeight = weight;
                    bestEvidence = evidence;
                }
            }
        }
        if (best != nullptr)
            return *best;
        const std::vector<std::string> characters = Characters(word);
        Syllables toned;
        for (std::size_t at = 0; at < toneless.size(); ++at) {
            std::size_t tone = 5;
            if (const auto tones = CharacterTones.find(characters[at] + "\t" + toneless[at]);
                tones != CharacterTones.end()) {
                for (std::size_t other = 1; other <= 5; ++other) {
                    if (tones->second[other] > tones->second[tone])
                        tone = other;
                }
            }
            toned.push_back(toneless[at] + std::to_string(tone));
        }
        return toned;
    }

    // Whether the word has this toneless reading among its toned ones.
    bool Knows(const std::string& word, const Syllables& toneless) const
    {
        const auto found = Words.find(word);
        return found != Words.end()
            && std::any_of(found->second.begin(), found->second.end(),
                [&toneless](const auto& reading) { return Fits(reading.first, toneless); });
    }

private:
    static bool Fits(const Syllables& toned, const Syllables& toneless)
    {
        bool same = toned.size() == toneless.size();
        for (std::size_t at = 0; same && at < toned.size(); ++at)
            same = Toneless(toned[at]) == toneless[at];
        return same;
    }

    // How often, over the whole table, the word's characters have the tones of this reading.
    double Evidence(const std::string& word, const Syllables& toned) const
    {
        const std::vector<std::string> characters = Characters(word);
        double evidence = 0;
        for (std::size_t at = 0; at < toned.size(); ++at) {
            const auto tones = CharacterTones.find(characters[at] + "\t" + Toneless(toned[at]));
            if (tones != CharacterTones.end())
                evidence += tones->second[static_cast<std::size_t>(toned[at].back() - '0')];
        }
        return evidence;
    }
};

struct Entry {
    Syllables Reading; // toned
    double Weight = 0;
};

bool ReadTonedTable(const std::string& path, const Converter& toSimplified, TonedReadings& toned,
    std::map<std::string, Entry>& bestCharacters)
{
    std::ifstream file(path);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> fields = Split(line, '\t');
        if (line.starts_with("#") || fields.size() != 3 || !IsWord(fields[0]))
            continue;
        const Syllables syllables = Split(fields[1], ' ');
        const bool wellFormed
            = std::all_of(syllables.begin(), syllables.end(), [](const std::string& s) {
                  return s.size() >= 2 && s.back() >= '1' && s.back() <= '5'
                      && IsToneless(s.substr(0, s.size() - 1));
              });
        if (!wellFormed || syllables.size() != CharacterCount(fields[0]))
            continue;
        const double weight = std::atof(fields[2].c_str());
        toned.Add(fields[0], syllables, weight);
        const std::string simplified = toSimplified.Convert(fields[0]);
        if (simplified != fields[0] && CharacterCount(simplified) == syllables.size())
            toned.Add(simplified, syllables, weight);
        if (syllables.size() == 1) {
            Entry& best = bestCharacters[fields[0]];
            if (best.Reading.empty() || weight > best.Weight)
                best = { syllables, weight };
        }
    }
    return true;
}

// Every reading of every word, with how often it is met.
using WordReadings = std::map<std::string, std::vector<std::pair<Syllables, double>>>;

bool ReadWordTable(const std::string& path, WordReadings& words)
{
    std::ifstream file(path);
    if (!file)
        return false;
    bool body = false;
    for (std::string line; std::getline(file, line);) {
        if (line == "...") {
            body = true;
            continue;
        }
        const std::vector<std::string> fields = Split(line, '\t');
        if (!body || fields.size() != 3 || !IsWord(fields[0]))
            continue;
        Syllables syllables = Split(fields[1], ' ');
        if (syllables.size() != CharacterCount(fields[0])
            || !std::all_of(syllables.begin(), syllables.end(), IsToneless))
            continue;
        for (std::string& syllable : syllables)
            syllable = Spelling(syllable);
        words[fields[0]].emplace_back(std::move(syllables), std::atof(fields[2].c_str()));
    }
    return true;
}

// A word's reading: the one met most often; between two met as often, one the toned table has
// for the word.
std::pair<Syllables, double> BestReading(const std::string& word,
    const std::vector<std::pair<Syllables, double>>& readings, const TonedReadings& toned)
{
    const std::pair<Syllables, double>* best = &readings.front();
    for (const auto& reading : readings) {
        if (reading.second > best->second
            || (reading.second == best->second && !toned.Knows(word, best->first)
                && toned.Knows(word, reading.first)))
            best = &reading;
    }
    return *best;
}

std::string Joined(const Syllables& syllables)
{
    std::string text;
    for (const std::string& syllable : syllables)
        text += (text.empty() ? "" : " ") + syllable;
    return text;
}

// The table as C++ string literals of at most 60,000 bytes each, cut between lines.
bool WriteTable(const std::string& path, const std::map<std::string, Entry>& table)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "// Made by tools/pinyin_table/MakePinyinTable.cpp at build time; not to be edited.\n"
           "#include \"engine/conversion/PinyinTable_p.h\"\n\n"
           "namespace talvik {\n\n"
           "const std::vector<std::string_view>& PinyinTableParts()\n{\n"
           "    static const std::vector<std::string_view> parts = {\n        \"";
    std::size_t partBytes = 0;
    for (const auto& [word, entry] : table) {
        const std::string line = word + "\\t" + Joined(entry.Reading) + "\\t"
            + std::to_string(static_cast<long long>(std::llround(entry.Weight))) + "\\n";
        if (partBytes + line.size() > 60000) {
            out << "\",\n        \"";
            partBytes = 0;
        }
        out << line;
        partBytes += line.size();
    }
    out << "\",\n    };\n    return parts;\n}\n\n} // namespace talvik\n";
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: MakePinyinTable <pinyin_simp.dict.yaml> <terra_pinyin.table.txt> "
                     "<opencc folder> <output.cpp>\n";
        return 2;
    }
    const std::string openccFolder = argv[3];
    const Converter toSimplified(openccFolder + "/t2s.json");
    const Converter toTraditional(openccFolder + "/s2t.json");
    if (!toSimplified.Valid() || !toTraditional.Valid()) {
        std::cerr << "cannot open OpenCC's t2s.json and s2t.json in " << openccFolder << "\n";
        return 1;
    }
    TonedReadings toned;
    std::map<std::string, Entry> table;
    if (!ReadTonedTable(argv[2], toSimplified, toned, table)) {
        std::cerr << "cannot read " << argv[2] << " (Debian package rime-data-terra-pinyin)\n";
        return 1;
    }
    WordReadings readings;
    if (!ReadWordTable(argv[1], readings)) {
        std::cerr << "cannot read " << argv[1] << " (Debian package rime-data-pinyin-simp)\n";
        return 1;
    }
    std::map<std::string, std::pair<Syllables, double>> words;
    for (const auto& [word, candidates] : readings)
        words[word] = BestReading(word, candidates, toned);
    // The toned table's characters were only a fallback: the simplified table's words and
    // characters come first, then their traditional forms where these have no reading yet.
    std::size_t traditionalForms = 0;
    for (const auto& [word, reading] : words)
        table[word] = { toned.Tones(word, reading.first), reading.second };
    for (const auto& [word, reading] : words) {
        const std::string traditional = toTraditional.Convert(word);
        if (traditional == word || CharacterCount(traditional) != reading.first.size()
            || words.contains(traditional))
            continue;
        table[traditional] = { toned.Tones(traditional, reading.first), reading.second };
        ++traditionalForms;
    }
    if (!WriteTable(argv[4], table)) {
        std::cerr << "cannot write " << argv[4] << "\n";
        return 1;
    }
    std::cout << "pinyin table: " << table.size() << " entries (" << words.size()
              << " simplified words and characters, " << traditionalForms
              << " traditional forms)\n";
    return 0;
}
