#pragma once

#include "service/TranslationProvider.h"
#include "support/StandInHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace talvik::test {

// Names with the ids 10, 20, 30..., so that an id is never mistaken for a position.
inline std::vector<ProviderName> NamesOf(const std::vector<std::string>& texts)
{
    std::vector<ProviderName> names;
    for (std::size_t i = 0; i < texts.size(); ++i)
        names.push_back({ 10 * (i + 1), texts[i] });
    return names;
}

// The result of each name, in order; fails the test when the ids came back other than sent.
inline std::vector<std::optional<std::string>> TextsOf(
    const ProviderReply& reply, const std::vector<ProviderName>& names)
{
    std::vector<std::optional<std::string>> texts;
    EXPECT_EQ(reply.Names.size(), names.size());
    for (std::size_t i = 0; i < reply.Names.size() && i < names.size(); ++i) {
        EXPECT_EQ(reply.Names[i].Id, names[i].Id);
        texts.push_back(reply.Names[i].Text);
    }
    return texts;
}

// The translations the stand-ins give: "译:" + the name.
inline std::vector<std::optional<std::string>> StandInTranslations(
    const std::vector<std::string>& texts)
{
    std::vector<std::optional<std::string>> translations;
    for (const std::string& text : texts)
        translations.push_back("译:" + text);
    return translations;
}

// How a cancel during a request the stand-in holds went.
struct CancelOutcome {
    ProviderReply Reply;
    bool Held = false;
    std::size_t StillHeld = 0;
    std::chrono::milliseconds Took { 0 };
};

// Sends the names on another thread, waits until the stand-in holds the request, sets the
// cancel event and measures how long the call takes to come back.
inline CancelOutcome CancelWhileHeld(const TranslationProvider& provider,
    const std::vector<ProviderName>& names, const LanguagePair& languages,
    const std::function<bool(std::chrono::milliseconds)>& waitForHeld,
    const std::function<std::size_t()>& heldCount)
{
    CancelOutcome outcome;
    ManualResetEvent cancel;
    ManualResetEvent returned;
    std::thread client([&] {
        outcome.Reply = provider.Translate(names, languages, &cancel);
        returned.Set();
    });
    outcome.Held = waitForHeld(std::chrono::seconds(60));
    const auto cancelledAt = std::chrono::steady_clock::now();
    cancel.Set();
    returned.Wait();
    outcome.Took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - cancelledAt);
    outcome.StillHeld = heldCount();
    client.join();
    return outcome;
}

// The same against a stand-in of StandInHost.
inline CancelOutcome CancelWhileHeld(const TranslationProvider& provider,
    const std::vector<ProviderName>& names, const LanguagePair& languages, StandInHost& host)
{
    return CancelWhileHeld(
        provider, names, languages,
        [&](std::chrono::milliseconds limit) { return host.WaitForHeld(1, limit); },
        [&] { return host.HeldCount(); });
}

// Checks what every provider must do when cancelled during a held request: come back cancelled
// while the stand-in still holds the request, so that only the cancel can have ended it. The time
// is printed and held to a bound far above the 0.1 s it takes, so a loaded machine never fails it.
inline void ExpectCancelledPromptly(const CancelOutcome& outcome)
{
    EXPECT_TRUE(outcome.Held);
    EXPECT_TRUE(outcome.Reply.IsCancelled());
    EXPECT_TRUE(outcome.Reply.Names.empty());
    EXPECT_EQ(outcome.StillHeld, 1u);
    EXPECT_LT(outcome.Took, std::chrono::seconds(10));
    std::cout << "cancel returned after " << outcome.Took.count() << " ms\n";
}

} // namespace talvik::test
