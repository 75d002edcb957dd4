#pragma once
// The fourteen singing expressions a voice may support, as (note property, English display name)
// pairs in their fixed order: the order of the piano roll's icons and of the note property page.
// Built once on first use, then only read; any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// A copy of the table, in table order.
std::vector<std::pair<juce::Identifier, juce::String>> getSpecialSymbolTable();
// The display name of `identifier`; empty when the table does not hold it.
juce::String getSpecialSymbolName(const juce::Identifier& identifier);
// The identifier whose display name is exactly `name`; an empty identifier when none is.
juce::Identifier getSpecialSymbolIdentifier(const juce::String& name);
