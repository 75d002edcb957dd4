#pragma once
// Names of a voice's DNN models: the model kind, prefixed by the language's folder code for models
// of one language ("FFNN", "en_US_DURNN"). Model managers and graph builders find models by them.

#include <cstdint>
#include <string>

namespace hvsinger2
{

constexpr uint32_t kDnnModelFfnn = 1;
constexpr uint32_t kDnnModelCnn1 = 2;
constexpr uint32_t kDnnModelCnn2 = 3;
constexpr uint32_t kDnnModelDurnn = 4;
constexpr uint32_t kDnnModelUniqueContext = 5;
constexpr uint32_t kDnnModelCommonContext = 6;

// "FFNN", "CNN1", "CNN2", "DURNN", "UNIQUE_CTXNN", "COMMON_CTXNN"; "UNKNOWN" for any other kind.
const std::string& GetDnnModelKindName(uint32_t kind);

// Language 0 gives the kind name alone; any other language its folder code ("ja_JP"), "_" and the
// kind name.
std::string BuildModelName(uint32_t kind, uint32_t language);

} // namespace hvsinger2
