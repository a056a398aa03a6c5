#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace talvik {

// The platform layer reports failures as std::error_code in the system category, so that the
// errno value (the number a row shows after "失败:") is its value().
[[nodiscard]] inline std::error_code SystemError(int errnoValue)
{
    return { errnoValue, std::system_category() };
}

// The error of the last failed system call.
[[nodiscard]] inline std::error_code LastSystemError()
{
    return SystemError(errno);
}

// Above the platform layer, an operation that can fail gives either its value or the text of
// why it has none. Result<void> carries only the outcome. Where "nothing there" is an outcome of
// its own and not a failure (a file that does not exist yet), T is a std::optional.
template <typename T> class [[nodiscard]] Result {
public:
    // Anything T can be made from is a value: a Result<std::optional<X>> takes std::nullopt.
    template <typename Value = T>
    requires(
        std::is_constructible_v<T, Value&&> && !std::is_same_v<std::remove_cvref_t<Value>, Result>)
        Result(Value&& value)
        : Outcome(std::in_place_index<0>, std::forward<Value>(value))
    {
    }

    static Result Failure(std::string error)
    {
        return Result(std::in_place_index<1>, std::move(error));
    }

    bool Ok() const { return Outcome.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Only for a result that is Ok.
    const T& Value() const& { return std::get<0>(Outcome); }
    T& Value() & { return std::get<0>(Outcome); }
    T&& Value() && { return std::get<0>(std::move(Outcome)); }

    // Why there is no value; empty for a result that is Ok.
    const std::string& Error() const
    {
        static const std::string none;
        const std::string* error = std::get_if<1>(&Outcome);
        return error != nullptr ? *error : none;
    }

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
    // Why it failed; empty for a result that is Ok.
    const std::string& Error() const { return Text; }

private:
    bool Failed = false;
    std::string Text;
};

} // namespace talvik
