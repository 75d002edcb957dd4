#pragma once
// The two marker values every stage knows, compared bit for bit: "no value here" (an unvoiced log F0,
// a missing element, no limit) and "not overwritten here" in user curves.

namespace hvsinger2
{

constexpr double kUnsetValue = -1e10;
constexpr double kNoOverrideValue = -2e10;

} // namespace hvsinger2
