#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace talvik::test {

// Sets an environment variable, or removes it for nullptr, for as long as the object lives, then
// puts back what was there.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value)
        : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

} // namespace talvik::test
