#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace talvik {

// The platform layer reports failures as std::error_code in the system category, so that the
// errno value (the number a row shows after "失败:") is its value().
inline std::error_code SystemError(int errnoValue)
{
    return { errnoValue, std::system_category() };
}

// The error of the last failed system call.
inline std::error_code LastSystemError()
{
    return SystemError(errno);
}

// Above the platform layer, an operation that can fail gives either its value or the text of
// why it has none. Result<void> carries only the outcome.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : Outcome(std::in_place_index<0>, std::move(value))
    {
    }

    static Result Failure(std::string error)
    {
        return Result(std::in_place_index<1>, std::move(error));
    }

    bool Ok() const { return Outcome.index() == 0; }
    explicit operator bool() const { return Ok(); }

    const T& Value() const& { return std::get<0>(Outcome); }
    T& Value() & { return std::get<0>(Outcome); }
    T&& Value() && { return std::get<0>(std::move(Outcome)); }
    const std::string& Error() const { return std::get<1>(Outcome); }

private:
    template <std::size_t Index, typename Argument>
    Result(std::in_place_index_t<Index> index, Argument&& argument)
        : Outcome(index, std::forward<Argument>(argument))
    {
    }

    std::variant<T, std::string> Outcome;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;

    static Result Failure(std::string error)
    {
        Result result;
        result.Failed = true;
        result.Text = std::move(error);
        return result;
    }

    bool Ok() const { return !Failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return Text; }

private:
    bool Failed = false;
    std::string Text;
};

} // namespace talvik
