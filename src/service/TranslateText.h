#pragma once

#include "BuildSettings.h"
#include "app/AppSettings.h"
#include "service/HttpGet.h"
#include "service/ReplyReader.h"

#include <string>
#include <vector>

namespace talvik {

// What one translation request needs. A translation run takes its own copy when it starts, so
// settings saved while it runs never change under it.
struct ServiceAccess {
    std::string AppId;
    std::string AppKey;
    std::string FromLang;
    std::string ToLang;
    // The program always uses the built-in endpoint; tests point it at a local server.
    std::string Endpoint = TranslateEndpoint;
    // Time, redirect and size bounds: a misbehaving server can neither keep a worker busy
    // forever nor exhaust memory.
    HttpLimits Limits;

    static ServiceAccess From(const AppSettings& settings)
    {
        ServiceAccess access;
        access.AppId = settings.AppId;
        access.AppKey = settings.AppKey;
        access.FromLang = settings.FromLang;
        access.ToLang = settings.ToLang;
        return access;
    }
};

// Sends one block of text (UTF-8, every line ended by CR LF) to the translation service as one
// signed GET request. Empties results first. On success returns true with one text per element
// of the reply's "trans_result"; on failure returns false with exactly one message text appended.
// Safe to call from any thread; nothing is shared between calls. Never throws.
bool TranslateText(
    const ServiceAccess& access, const std::string& sourceText, std::vector<std::string>& results);

// TranslateText for a caller that has to know which line each translation answers: each entry
// carries the element's "src" beside its translation. Same request, checks and failures as
// TranslateText: on failure returns false with no lines and the one message in failure.
// Never throws.
bool TranslateLines(const ServiceAccess& access, const std::string& sourceText,
    std::vector<TranslatedLine>& lines, std::string& failure);

} // namespace talvik
