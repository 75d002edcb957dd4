#pragma once
// The fourteen singing expressions a voice may support, as (note property, English display name)
// pairs in their fixed order: the order of the piano roll's icons and of the note property page.
// Built once on first use, then only read; any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

const std::vector<std::pair<juce::Identifier, juce::String>>& getSpecialSymbolTable();
