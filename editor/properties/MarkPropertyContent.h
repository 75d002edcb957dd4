#pragma once
// What the four mark property pages (tempo, time signature, key signature, dynamics) share: the
// track's mark interface, the mark's index and the page's own copy of the mark tree, the title label,
// and the commit that writes the copy back through IMusicalMark::ChangeMark as one undo step,
// reporting a refusal at level 1 in the enclosing status bar. A page keeps its copy, so a later
// change compares against the document again. Pages are 270 x 90.
//
// Message thread only.

#include "editor/properties/AbstractPropertyContent.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MarkPropertyContent : public AbstractPropertyContent
{
public:
    static constexpr int pageWidth = 270;
    static constexpr int pageHeight = 90;

    const juce::ValueTree& getMark() const { return mark; }
    juce::Label& getTitleLabel() { return titleLabel; }

    void lookAndFeelChanged() override;

protected:
    // `marks` (not owned) must outlive the page; `mark` is the page's own copy; a negative index
    // stands for a mark not yet in its track.
    MarkPropertyContent(IMusicalMark* marks, const juce::ValueTree& mark, int index, const char* title);

    // Whether the tree can be edited (the page stays empty otherwise).
    bool hasMark() const { return mark.isValid(); }
    // Adds the title, sets the page size.
    void finishConstruction();
    // The title at (5, 5, W, L); gives W, H and L of the page's layout.
    void layOutTitle(int& w, int& h, int& l);
    // Calls onBeforeChange, then ChangeMark; a refusal shows `failure` (as it is) at level 1. Returns
    // what ChangeMark returned (false without a tree, or when the page was deleted meanwhile).
    bool commit(bool adjust, const char* failure);

    juce::ValueTree mark;

private:
    IMusicalMark* marks;
    int index;
    const char* title;
    juce::Label titleLabel{"Label"};
};
