#pragma once
// Shows the editor of one audio-graph node's processor (the selected song track's) below the track
// list. The panel owns the editor it shows and always tells the processor before deleting it.
//
// Message thread.

#include <juce_audio_processors/juce_audio_processors.h>

class EditorPanel : public juce::Component
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    EditorPanel() = default;
    ~EditorPanel() override;

    // Shows the node's editor (the processor's active one, or a new one), nothing for null. `changed`
    // is false when the node is the one already shown.
    void showProcessorEditor(Node* node, bool& changed);

    Node* getCurrentNode() const { return currentNode.get(); }
    juce::AudioProcessorEditor* getCurrentEditor() const { return currentEditor.get(); }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void deleteEditor();

    Node::Ptr currentNode;
    std::unique_ptr<juce::AudioProcessorEditor> currentEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditorPanel)
};
