#pragma once

#include <string>

namespace talvik {

// The host of an http or https address as a Host header names it: the host, with ":port" when
// the port is not the scheme's own ("example.com", "127.0.0.1:8080"), without any user name.
// Empty when the address is not of that form.
std::string HostOfUrl(const std::string& url);

// Whether the address starts with http:// or https:// (in any letter case) and names a host.
bool IsWebAddress(const std::string& url);

// The address without the slashes it ends with.
std::string WithoutTrailingSlashes(std::string url);

} // namespace talvik
