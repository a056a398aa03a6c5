/*
 * Builds the converter for one local target and maps target-list positions and codes to local
 * targets. Make fills exactly one of Script or Latin, and Convert uses whichever is set once the
 * name passes the UTF-8 check.
 */
#include "engine/conversion/LocalConversion.h"

#include "engine/conversion/LatinConversion_p.h"
#include "engine/conversion/ScriptConversion_p.h"
#include "platform/TextEncoding.h"
#include "service/ServiceVocabularies.h"

namespace talvik {

std::string DefaultOpenccFolder()
{
    return TALVIK_OPENCC_DATA;
}

Result<LocalConverter> LocalConverter::Make(LocalTarget target, const LocalSetup& setup)
{
    if (target == LocalTarget::Latin) {
        auto latin = LatinConversion::Make(setup.Style, setup.MecabFolder);
        if (!latin)
            return Result<LocalConverter>::Failure(latin.Error());
        return LocalConverter(std::make_unique<LatinConversion>(std::move(latin).Value()));
    }
    // Any target other than Simplified that reaches here is Traditional, so it opens s2t.json.
    auto script = ScriptConversion::Open(
        setup.OpenccFolder, target == LocalTarget::Simplified ? "t2s.json" : "s2t.json");
    if (!script)
        return Result<LocalConverter>::Failure(script.Error());
    return LocalConverter(std::make_unique<ScriptConversion>(std::move(script).Value()));
}

LocalConverter::LocalConverter(std::unique_ptr<ScriptConversion> script)
    : Script(std::move(script))
{
}

LocalConverter::LocalConverter(std::unique_ptr<LatinConversion> latin)
    : Latin(std::move(latin))
{
}

// These are defaulted here rather than in the header because the unique_ptr members need
// ScriptConversion and LatinConversion to be complete types where they are moved and destroyed.
LocalConverter::LocalConverter(LocalConverter&&) noexcept = default;
LocalConverter& LocalConverter::operator=(LocalConverter&&) noexcept = default;
LocalConverter::~LocalConverter() = default;

std::optional<std::string> LocalConverter::Convert(std::string_view name)
{
    // Bytes that are not valid UTF-8 are handed back to the caller as no result instead of being
    // converted.
    if (!IsValidUtf8(name))
        return std::nullopt;
    return Script ? Script->Convert(name) : Latin->Convert(name);
}

std::optional<LocalTarget> LocalTargetOf(std::string_view code)
{
    for (const LocalTargetEntry& entry : LocalTargets)
        if (code == entry.Code)
            return entry.Target;
    return std::nullopt;
}

std::string TargetCodeAt(int position)
{
    const auto services = static_cast<int>(TargetLanguages.size());
    // Positions after the service languages index LocalTargets. With N service languages, position
    // N gives "local-zh-hans" and N+2 gives "local-latin"; every other position goes to
    // TargetLanguageCode.
    if (position >= services && position - services < static_cast<int>(LocalTargets.size()))
        return LocalTargets[static_cast<std::size_t>(position - services)].Code;
    return TargetLanguageCode(position);
}

} // namespace talvik
