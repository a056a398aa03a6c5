/*
 * Interns texts: each distinct text is stored once as a map key, and its number indexes a vector
 * of pointers to those keys. Clear empties both, so numbering restarts at 0.
 */
#include "engine/store/TextPool.h"

namespace talvik {

std::uint32_t TextPool::Intern(std::string_view text)
{
    if (const auto found = Ids.find(text); found != Ids.end())
        return found->second;
    const auto id = static_cast<std::uint32_t>(Texts.size());
    const auto inserted = Ids.emplace(std::string(text), id).first;
    Texts.push_back(&inserted->first);
    return id;
}

void TextPool::Clear()
{
    Ids.clear();
    Texts.clear();
}

} // namespace talvik
