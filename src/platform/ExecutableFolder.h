#pragma once

#include <string>

namespace talvik {

// The folder that holds the running program's executable, without a trailing "/" (except for
// the root itself). Empty when the path cannot be read.
std::string ExecutableFolder();

} // namespace talvik
