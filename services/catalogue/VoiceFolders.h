#pragma once
// The folders a catalogue's voices live in, as absolute paths: the singing voices, the speaking voices
// and each kind's vocoders. A program that has no speaking voices leaves those two empty, and an empty
// folder holds no voice. Plain data; any thread.

#include <juce_core/juce_core.h>

struct VoiceFolders
{
    juce::String singingVoices;
    juce::String speakingVoices;
    juce::String singingVocoders;
    juce::String speakingVocoders;

    // The standalone program's set: the singers' folder and the "vocoder" folder inside it.
    static VoiceFolders forSingers(const juce::File& singerFolder)
    {
        VoiceFolders folders;
        folders.singingVoices = singerFolder.getFullPathName();
        folders.singingVocoders = singerFolder.getChildFile("vocoder").getFullPathName();
        return folders;
    }

    // The voices folder of kind 1 (singers) or 2 (talkers); an empty file for any other kind.
    juce::File voicesOfKind(int kind) const
    {
        const juce::String& path = kind == 1 ? singingVoices : kind == 2 ? speakingVoices : juce::String();
        return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    }
};
