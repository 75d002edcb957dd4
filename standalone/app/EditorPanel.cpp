/*
 * Replaces the shown editor in a fixed order: the old one is detached, reported to its processor
 * and freed while its node is still held, then the new node's editor is taken over and sized to
 * the panel.
 */
#include "standalone/app/EditorPanel.h"

EditorPanel::~EditorPanel()
{
    // deleteEditor() reads currentNode, so the node is released after it.
    deleteEditor();
    currentNode = nullptr;
}

void EditorPanel::deleteEditor()
{
    if (currentEditor == nullptr)
        return;
    removeChildComponent(currentEditor.get());
    // The processor keeps a pointer to its active editor; without this call it would go on
    // pointing at the freed one.
    if (currentNode != nullptr && currentNode->getProcessor() != nullptr)
        currentNode->getProcessor()->editorBeingDeleted(currentEditor.get());
    currentEditor.reset();
}

void EditorPanel::showProcessorEditor(Node* node, bool& changed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (node == currentNode.get())
    {
        changed = false;
        return;
    }
    changed = true;
    deleteEditor();
    currentNode = node;
    if (node != nullptr)
        if (auto* processor = node->getProcessor())
        {
            // Takes the active editor under the callback lock, or creates and registers one.
            if (auto* editor = processor->createEditorIfNeeded())
            {
                currentEditor.reset(editor);
                currentEditor->setVisible(true);
                addAndMakeVisible(*currentEditor);
            }
        }
    resized();
}

void EditorPanel::resized()
{
    if (currentEditor != nullptr)
        currentEditor->setBounds(getLocalBounds());
}

void EditorPanel::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(15));
}
