#pragma once

#include <optional>
#include <string_view>

namespace norvalis {

// The value of a text that is one decimal number (whole or with a fraction) within [low, high];
// nullopt for any other text, including a number with something after it.
std::optional<double> decimalWithin(std::string_view text, double low, double high);

} // namespace norvalis
