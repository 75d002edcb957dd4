/*
 * Keeps one clip as a tree plus values, copying the tree on the way in and out so that later edits
 * on either side don't reach the other.
 */
#include "document/Clipboard.h"

namespace
{
const juce::Identifier kClipboard{"Clipboard"};
const juce::Identifier kClippedSource{"ClippedSource"};
} // namespace

void Clipboard::Clear()
{
    tree_ = juce::ValueTree(kClipboard);
    values_.clear();
}

void Clipboard::Set(int sourceKind, const juce::ValueTree& tree, const Values& values)
{
    // Starts from a fresh tree: a child left from an earlier clip would stay at index 0, the one
    // Get reads.
    Clear();
    tree_.setProperty(kClippedSource, sourceKind, nullptr);
    if (tree.isValid())
        tree_.appendChild(tree.createCopy(), nullptr);
    values_ = values;
}

void Clipboard::Get(int& sourceKind, juce::ValueTree& tree, Values& values) const
{
    if (!tree_.isValid())
        return;
    sourceKind = SourceKind();
    tree = tree_.getNumChildren() > 0 ? tree_.getChild(0).createCopy() : juce::ValueTree();
    values = values_;
}

int Clipboard::SourceKind() const
{
    // After Clear the property is absent, so this gives -1 and IsSource(-1) is true.
    return tree_.getProperty(kClippedSource, -1);
}

bool Clipboard::IsSource(int sourceKind) const
{
    return tree_.isValid() && SourceKind() == sourceKind;
}

bool Clipboard::HoldsMarks() const
{
    return IsSource(10) || IsSource(11) || IsSource(12) || IsSource(13);
}
