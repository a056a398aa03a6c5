#pragma once

namespace talvik {

// Process-wide set-up of the HTTP library. Call once on the main thread at start, before any
// thread that sends requests exists; the matching clean-up runs when the returned guard ends.
class NetworkScope {
public:
    NetworkScope();
    ~NetworkScope();
    NetworkScope(const NetworkScope&) = delete;
    NetworkScope& operator=(const NetworkScope&) = delete;

    bool Ready() const { return IsReady; }

private:
    bool IsReady = false;
};

} // namespace talvik
