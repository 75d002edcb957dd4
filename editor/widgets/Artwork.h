#pragma once
// Our own icons, cursors and pictures: the files under resources/artwork/, embedded in the program by
// the build (voxtrel_embed_artwork) and found by their file name, such as "sample.svg".

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Artwork
{
// The file's bytes, or an empty block when no artwork has that name.
juce::MemoryBlock getData(const juce::String& fileName);
// The SVG or PNG file as a drawable, or nullptr when no artwork has that name or it cannot be read.
std::unique_ptr<juce::Drawable> createDrawable(const juce::String& fileName);
// Every artwork file name.
juce::StringArray getFileNames();
} // namespace Artwork
