#include "engine/conversion/JapaneseReading.h"

#include <map>
#include <mecab.h>
#include <mutex>
#include <sys/stat.h>

namespace talvik {

namespace {

constexpr const char* DictionaryPackage = "mecab-ipadic-utf8";

bool IsRegularFile(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The models loaded so far, by folder: loaded once, shared by every reader of the process.
// MeCab keeps the text of its last error in one place, so loading is serialised.
Result<std::shared_ptr<mecab_model_t>> SharedModel(const std::string& folder)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<mecab_model_t>> models;
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto found = models.find(folder); found != models.end())
        return found->second;
    // The dictionary's own dicrc serves as MeCab's settings, so that no mecabrc of the system or
    // the user (nor MECABRC) changes what is read. A relative folder would be looked for in the
    // working directory.
    const std::string settings = folder + "/dicrc";
    if (!folder.starts_with("/") || !IsRegularFile(folder + "/sys.dic") || !IsRegularFile(settings))
        return Result<std::shared_ptr<mecab_model_t>>::Failure(
            "找不到 MeCab 的日语词典 " + folder + ": 请安装 Debian 软件包 " + DictionaryPackage);
    const char* arguments[] = { "mecab", "-r", settings.c_str(), "-d", folder.c_str() };
    mecab_model_t* model = mecab_model_new(5, const_cast<char**>(arguments));
    if (model == nullptr) {
        const char* why = mecab_strerror(nullptr);
        return Result<std::shared_ptr<mecab_model_t>>::Failure("无法载入 MeCab 的日语词典 " + folder
            + " (" + (why != nullptr ? why : "") + "): 请安装 Debian 软件包 " + DictionaryPackage);
    }
    std::shared_ptr<mecab_model_t> shared(model, mecab_model_destroy);
    models.emplace(folder, shared);
    return shared;
}

// Field `index` of MeCab's comma-separated features: part of speech, its three subdivisions,
// conjugation type and form, base form, reading, pronunciation.
std::string_view Feature(std::string_view features, std::size_t index)
{
    for (; index > 0; --index) {
        const std::size_t comma = features.find(',');
        if (comma == std::string_view::npos)
            return {};
        features.remove_prefix(comma + 1);
    }
    return features.substr(0, features.find(','));
}

bool StartsWith(std::string_view text, const char* start)
{
    return text.starts_with(start);
}

} // namespace

std::string DefaultMecabFolder()
{
    return TALVIK_MECAB_DICTIONARY;
}

void JapaneseReading::TaggerCloser::operator()(mecab_t* tagger) const
{
    mecab_destroy(tagger);
}

void JapaneseReading::LatticeCloser::operator()(mecab_lattice_t* lattice) const
{
    mecab_lattice_destroy(lattice);
}

JapaneseReading::JapaneseReading(JapaneseReading&&) noexcept = default;
JapaneseReading& JapaneseReading::operator=(JapaneseReading&&) noexcept = default;
JapaneseReading::~JapaneseReading() = default;

Result<JapaneseReading> JapaneseReading::Make(const std::string& folder)
{
    auto model = SharedModel(folder);
    if (!model)
        return Result<JapaneseReading>::Failure(model.Error());
    JapaneseReading reading;
    reading.Model = std::move(model).Value();
    reading.Tagger.reset(mecab_model_new_tagger(reading.Model.get()));
    reading.Lattice.reset(mecab_model_new_lattice(reading.Model.get()));
    if (!reading.Tagger || !reading.Lattice)
        return Result<JapaneseReading>::Failure(
            "无法使用 MeCab 的日语词典 " + folder + ": 请安装 Debian 软件包 " + DictionaryPackage);
    return reading;
}

const std::vector<JapaneseWord>& JapaneseReading::Read(std::string_view utf8)
{
    Words.clear();
    mecab_lattice_set_sentence2(Lattice.get(), utf8.data(), utf8.size());
    if (mecab_parse_lattice(Tagger.get(), Lattice.get()) == 0)
        return Words;
    bool afterInflecting = false;
    for (const mecab_node_t* node = mecab_lattice_get_bos_node(Lattice.get())->next;
         node != nullptr && node->stat != MECAB_EOS_NODE; node = node->next) {
        const std::string_view features(node->feature);
        const std::string_view part = Feature(features, 0);
        const std::string_view kind = Feature(features, 1);
        JapaneseWord word;
        word.Text = std::string_view(node->surface, node->length);
        word.SpaceBefore = node->rlength > node->length;
        if (const std::string_view reading = Feature(features, 7); reading != "*")
            word.Reading = reading;
        word.Particle = StartsWith(part, "助詞");
        // Auxiliary verbs and the particles that join clauses belong to the verb or adjective
        // before them: 食べました, 食べて.
        word.Ending = afterInflecting && !word.SpaceBefore
            && (StartsWith(part, "助動詞") || (word.Particle && StartsWith(kind, "接続助詞")));
        afterInflecting
            = StartsWith(part, "動詞") || StartsWith(part, "形容詞") || StartsWith(part, "助動詞");
        Words.push_back(word);
    }
    return Words;
}

} // namespace talvik
