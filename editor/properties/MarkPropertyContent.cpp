/*
 * Gives the mark pages their title, their size and their way back to the track: a page edits
 * `mark`, and `commit` hands it over under the page's index.
 */
#include "editor/properties/MarkPropertyContent.h"

#include "editor/widgets/StatusBarContainer.h"

#include <algorithm>

MarkPropertyContent::MarkPropertyContent(IMusicalMark* marks_, const juce::ValueTree& mark_, int index_,
                                         const char* title_)
    : mark(mark_), marks(marks_), index(index_), title(title_)
{
    titleLabel.setText(TRANS(title), juce::dontSendNotification);
}

void MarkPropertyContent::finishConstruction()
{
    addAndMakeVisible(titleLabel);
    setSize(pageWidth, pageHeight);
}

void MarkPropertyContent::lookAndFeelChanged()
{
    titleLabel.setText(TRANS(title), juce::dontSendNotification);
}

// At 270 x 90 this gives w = 260, h = 80 and l = 20; below a height of 30 the title shrinks with
// the page.
void MarkPropertyContent::layOutTitle(int& w, int& h, int& l)
{
    w = std::max(0, getWidth() - 10);
    h = std::max(0, getHeight() - 10);
    l = std::min(h, 20);
    titleLabel.setBounds(5, 5, w, l);
}

bool MarkPropertyContent::commit(bool adjust, const char* failure)
{
    if (!mark.isValid())
        return false;
    // The owner may replace the page while the document changes.
    const juce::Component::SafePointer<juce::Component> alive(this);
    notifyBeforeChange();
    const bool ok = marks != nullptr && marks->ChangeMark(index, mark, adjust);
    // Only a page that still exists can look for its status bar, so a refusal after its deletion
    // goes unreported.
    if (!ok && alive != nullptr)
        StatusBarContainer::report(*this, 1, failure);
    return ok && alive != nullptr;
}
