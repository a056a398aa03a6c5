#include "engine/conversion/LocalConversion.h"

#include "engine/conversion/Romanisation.h"
#include "engine/conversion/ScriptConversion.h"
#include "platform/TextEncoding.h"

namespace talvik {

std::string DefaultOpenccFolder()
{
    return TALVIK_OPENCC_DATA;
}

Result<LocalConverter> LocalConverter::Make(LocalTarget target)
{
    return Make(target, DefaultOpenccFolder());
}

Result<LocalConverter> LocalConverter::Make(LocalTarget target, const std::string& openccFolder)
{
    if (target == LocalTarget::Latin) {
        auto latin = Romanisation::Make();
        if (!latin)
            return Result<LocalConverter>::Failure(latin.Error());
        return LocalConverter(std::make_unique<Romanisation>(std::move(latin).Value()));
    }
    auto script = ScriptConversion::Open(
        openccFolder, target == LocalTarget::Simplified ? "t2s.json" : "s2t.json");
    if (!script)
        return Result<LocalConverter>::Failure(script.Error());
    return LocalConverter(std::make_unique<ScriptConversion>(std::move(script).Value()));
}

LocalConverter::LocalConverter(std::unique_ptr<ScriptConversion> script)
    : Script(std::move(script))
{
}

LocalConverter::LocalConverter(std::unique_ptr<Romanisation> latin)
    : Latin(std::move(latin))
{
}

LocalConverter::LocalConverter(LocalConverter&&) noexcept = default;
LocalConverter& LocalConverter::operator=(LocalConverter&&) noexcept = default;
LocalConverter::~LocalConverter() = default;

std::string LocalConverter::Convert(std::string_view name)
{
    std::string repaired;
    if (!IsValidUtf8(name)) {
        repaired = NameToUtf8(name);
        name = repaired;
    }
    return Script ? Script->Convert(name) : Latin->Convert(name);
}

std::optional<LocalTarget> LocalTargetOf(std::string_view code)
{
    for (const LocalTargetEntry& entry : LocalTargets)
        if (code == entry.Code)
            return entry.Target;
    return std::nullopt;
}

} // namespace talvik
