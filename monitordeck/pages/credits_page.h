#pragma once
// The lines of the credits page: two heading lines, an empty line and the entries.
#include <string>
#include <vector>

namespace monitordeck::pages {

constexpr int kCreditEntries = 19;
std::vector<std::string> CreditLines();

}  // namespace monitordeck::pages
