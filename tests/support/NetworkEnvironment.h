#pragma once

#include "service/Network.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <memory>

namespace talvik::test {

// Sets up the HTTP library for a test program the way main() does for the program: once, before
// any test starts a thread, and cleaned up after the last test. Local traffic bypasses proxies.
class NetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        StandInService::KeepOffProxies();
        Scope = std::make_unique<NetworkScope>();
        ASSERT_TRUE(Scope->Ready());
    }
    void TearDown() override { Scope.reset(); }

private:
    std::unique_ptr<NetworkScope> Scope;
};

// Including this header is all a test program needs: the environment registers itself once.
inline ::testing::Environment* const RegisteredNetworkEnvironment
    = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

} // namespace talvik::test
