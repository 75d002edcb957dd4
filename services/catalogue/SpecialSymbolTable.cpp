#include "services/catalogue/SpecialSymbolTable.h"

const std::vector<std::pair<juce::Identifier, juce::String>>& getSpecialSymbolTable()
{
    static const std::vector<std::pair<juce::Identifier, juce::String>> table{
        {"SpecialSymbolBreathy", "Breathy"},    {"SpecialSymbolEdgeVoice", "Edge voice"},
        {"SpecialSymbolExhale", "Exhale"},      {"SpecialSymbolFalsetto", "Falsetto"},
        {"SpecialSymbolHeadFall", "Head fall"}, {"SpecialSymbolPitchFlipUp", "Pitch flip up"},
        {"SpecialSymbolRaspy", "Raspy"},        {"SpecialSymbolRolledRs", "Rolled Rs"},
        {"SpecialSymbolShakey", "Shakey"},      {"SpecialSymbolSoft", "Soft"},
        {"SpecialSymbolStrained", "Strained"},  {"SpecialSymbolTailFall", "Tail fall"},
        {"SpecialSymbolWeary", "Weary"},        {"SpecialSymbolWhisper", "Whisper"},
    };
    return table;
}
