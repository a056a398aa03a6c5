#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct mecab_model_t;
struct mecab_t;
struct mecab_lattice_t;

namespace talvik {

// Where the UTF-8 IPA dictionary of MeCab (Debian's mecab-ipadic-utf8) is installed.
std::string DefaultMecabFolder();

// One word of a Japanese text, as MeCab's dictionary knows it.
struct JapaneseWord {
    std::string_view Text;
    // The word's reading in katakana; empty for a word the dictionary does not know (Latin
    // letters, digits, punctuation, an unknown name).
    std::string_view Reading;
    bool SpaceBefore = false; // blanks stood before it in the text
    bool Particle = false; // は, へ and を are read wa, e and o as particles
    // An ending that belongs to the word before it (the ました of 食べました).
    bool Ending = false;
};

// Reads Japanese text (kanji and kana) word by word with MeCab and its IPA dictionary. The
// dictionary is mapped into memory once per process, at the first reader made; each reader has
// its own parser and is used by one thread at a time.
class JapaneseReading {
public:
    // Fails with a text naming the Debian package to install when the dictionary is missing.
    [[nodiscard]] static Result<JapaneseReading> Make(const std::string& folder);

    JapaneseReading(JapaneseReading&&) noexcept;
    JapaneseReading& operator=(JapaneseReading&&) noexcept;
    ~JapaneseReading();

    // The words of a valid UTF-8 text; they point into the text and stay valid while it does and
    // until the next call.
    const std::vector<JapaneseWord>& Read(std::string_view utf8);

private:
    struct TaggerCloser {
        void operator()(mecab_t* tagger) const;
    };
    struct LatticeCloser {
        void operator()(mecab_lattice_t* lattice) const;
    };

    JapaneseReading() = default;

    std::shared_ptr<mecab_model_t> Model;
    std::unique_ptr<mecab_t, TaggerCloser> Tagger;
    std::unique_ptr<mecab_lattice_t, LatticeCloser> Lattice;
    std::vector<JapaneseWord> Words;
};

} // namespace talvik
