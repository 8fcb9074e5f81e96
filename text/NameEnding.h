// SPDX-License-Identifier: MIT
// The ending of a file name, compared without regard to letter case (A-Z
// only), for the outputs chosen by the name the user types (".csv", ".pdf").
#pragma once

#include <string_view>

namespace text {

// True when `name` ends in `ending` (given in small letters), in any case.
bool EndsWithNoCase(std::string_view name, std::string_view ending);

}  // namespace text
