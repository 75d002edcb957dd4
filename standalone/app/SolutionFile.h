#pragma once
// The solution file: one "HVSolution" property tree in JUCE's binary tree form, nothing before or after
// it. The program's Save and the voxtrel-solution tool build and write it here, and Open reads it here,
// so that a file one of them writes the other reads back byte for byte.
//
// Message thread for Build (the controller's own rule); the rest on any thread.

#include <juce_data_structures/juce_data_structures.h>

class AudioController;

namespace SolutionFile
{

// The version written into every file, and the program's own.
inline constexpr const char* kVersion = "1.12.2.1";
inline constexpr const char* kExtension = ".hvsln";

// The root of a project: the version, the controller's transport and tracks (event paths relative to
// `folder` when it is not empty) and `guiStatus` (a "GUIStatus" tree, appended even when empty).
juce::ValueTree Build(const AudioController* controller, const juce::String& folder, const juce::ValueTree& guiStatus);
// The view a new project has: "ScaleX" 100, "ScaleY" 0.5, "GridMode" 1.
juce::ValueTree DefaultGUIStatus();

juce::MemoryBlock Encode(const juce::ValueTree& root);
// The checked tree of a file's bytes, or an invalid tree when the bytes are damaged: a tree the
// reader refuses, bytes after it, another root type, or a song track whose "PluginData" is not a
// song-track state.
juce::ValueTree Decode(const void* data, size_t size);
// The checked tree of a file; invalid when it cannot be read or is damaged.
juce::ValueTree Read(const juce::File& file);
// Writes the whole file or nothing (the atomic writer); false when nothing was written.
bool Write(const juce::File& target, const juce::ValueTree& root);

// The extension test of Open, case-sensitive.
bool HasExtension(const juce::File& file);
// A name chosen for Save As with the extension appended when it has not exactly this one.
juce::File WithExtension(const juce::File& chosen);

} // namespace SolutionFile
