#pragma once
// Private-profile (.ini) reads with the Windows semantics the modules rely on: section and key names match
// without regard to case, a missing file or key gives the default, an empty value is "" and not the default,
// and an integer is the value's leading decimal number (0 when there is none).
#include <string>

namespace os {

int GetPrivateProfileInt(const std::string& section, const std::string& key, int default_value,
                         const std::string& module_path);

// Copies at most size - 1 characters; returns the number copied. Surrounding blanks and one pair of matching
// quotes are removed from the value.
unsigned GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& default_value, char* buffer, unsigned size,
                                 const std::string& module_path);

// The same, as a string.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& default_value, const std::string& module_path);

}  // namespace os
