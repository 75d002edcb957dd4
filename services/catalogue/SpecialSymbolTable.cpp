#include "services/catalogue/SpecialSymbolTable.h"

namespace
{

const std::vector<std::pair<juce::Identifier, juce::String>>& Table()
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

} // namespace

std::vector<std::pair<juce::Identifier, juce::String>> getSpecialSymbolTable()
{
    return Table();
}

juce::String getSpecialSymbolName(const juce::Identifier& identifier)
{
    for (const auto& [id, name] : Table())
        if (id == identifier)
            return name;
    return {};
}

juce::Identifier getSpecialSymbolIdentifier(const juce::String& name)
{
    for (const auto& [id, displayName] : Table())
        if (displayName == name)
            return id;
    return {};
}
