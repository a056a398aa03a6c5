#pragma once

#include "BuildSettings.h"
#include "service/HttpClient.h"

#include <string>

namespace talvik {

// What a translation run needs to reach the service, and the pace its plan allows. A run takes
// its own copy when it starts, so settings saved while it runs never change under it.
struct ServiceAccess {
    std::string AppId;
    std::string AppKey;
    std::string FromLang;
    std::string ToLang;
    // Requests per second and characters per request that the service's plan allows: the entry
    // plan 1 and 1,000, higher plans up to 100 and 6,000. The job keeps them within those bounds.
    int RequestsPerSecond = 1;
    int CharactersPerRequest = 1000;
    // The program always uses the built-in endpoint; tests point it at a local server.
    std::string Endpoint = TranslateEndpoint;
    // The proxy to go through; empty for the one the environment names, if any.
    std::string Proxy;
    // Time, redirect and size bounds: a misbehaving server can neither keep a worker busy
    // forever nor exhaust memory.
    HttpLimits Limits;
};

} // namespace talvik
