/*
 * Builds the names DNN models are found by from a numeric kind and an optional language; kind 4
 * without a language gives "DURNN", and kind 7 falls back to "UNKNOWN".
 */
#include "engine/voicemodel/ModelName.h"

#include "engine/score/ScoreElements.h"

#include <iterator>

namespace hvsinger2
{

const std::string& GetDnnModelKindName(uint32_t kind)
{
    static const std::string kNames[] = {"UNKNOWN", "FFNN", "CNN1", "CNN2", "DURNN", "UNIQUE_CTXNN", "COMMON_CTXNN"};
    return kind < std::size(kNames) ? kNames[kind] : kNames[0];
}

std::string BuildModelName(uint32_t kind, uint32_t language)
{
    std::string name;
    if (language != 0)
        name = LanguageCodeToString(language) + "_";
    return name + GetDnnModelKindName(kind);
}

} // namespace hvsinger2
