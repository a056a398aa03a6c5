// Reads any bytes as the body of a translation reply and checks that the outcome is one of the
// two a reply can have: translations and no failure text, or one failure text and no lines.

#include "FuzzRequire.h"
#include "service/ReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const talvik::TranslationReply reply = talvik::ReadReply(body);
    Require(!reply.IsCancelled());
    if (reply.IsTranslated()) {
        Require(reply.Failure.empty());
        Require(reply.ServiceCode == 0);
    } else {
        Require(reply.Lines.empty());
        Require(!reply.Failure.empty());
    }
    return 0;
}
