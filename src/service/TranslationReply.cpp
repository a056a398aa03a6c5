#include "service/TranslationReply.h"

namespace talvik {

bool TranslationReply::MayPass() const
{
    // Request timed out, system error, access frequency limited.
    return Outcome == ReplyOutcome::Failed
        && (ServiceCode == 52001 || ServiceCode == 52002 || ServiceCode == 54003);
}

} // namespace talvik
