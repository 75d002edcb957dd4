/*
 * Fills one combo box with the major and minor keys and writes the chosen one into the mark. Item
 * ids encode the key: the constructor turns "Mode" and "Fifths" into an id, and the change handler
 * reverses that, so both must agree with the order in which addKeys adds items.
 */
#include "editor/properties/KeySignaturePropertyContent.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"

#include <algorithm>

namespace
{

// Fifteen items from `names` (index = Fifths + 7): flats, the plain key, sharps.
void addKeys(juce::ComboBox& box, const juce::StringArray& names, bool minor, int firstId)
{
    // The minor names end in "m", which is dropped before " minor" is added: "Am" becomes "A
    // minor".
    auto name = [&](int i) { return minor ? names[i].dropLastCharacters(1) : names[i]; };
    const juce::String kind = minor ? " minor" : " Major";
    int id = firstId;
    for (int n = 7; n >= 1; --n)
        box.addItem(name(7 - n) + kind + " (b x " + juce::String(n) + ")", id++);
    box.addItem(name(7) + kind, id++);
    for (int n = 1; n <= 7; ++n)
        box.addItem(name(7 + n) + kind + " (# x " + juce::String(n) + ")", id++);
}

} // namespace

KeySignaturePropertyContent::KeySignaturePropertyContent(IMusicalMark* marks, const juce::ValueTree& mark_, int index)
    : MarkPropertyContent(marks, mark_, index, "Key signature")
{
    if (!hasMark())
        return;
    // A negative index starts the mark as C major.
    if (index < 0)
    {
        mark.setProperty("Mode", 0, nullptr);
        mark.setProperty("Fifths", 0, nullptr);
    }
    keyBox.setEditableText(false);
    keyBox.setJustificationType(juce::Justification::centred);
    const int majors = MajorKeyNames().size();
    addKeys(keyBox, MajorKeyNames(), false, 1);
    keyBox.getRootMenu()->addColumnBreak();
    addKeys(keyBox, MinorKeyNames(), true, majors + 1);

    const int fifths = mark["Fifths"];
    // With 15 majors, fifths 0 is id 8 in major and 23 in minor; the handler takes 23 back to k =
    // 22 and 22 - 15 - 7 = 0. Fifths outside -7 to 7 leave the box without a selection.
    if (fifths >= -7 && fifths <= 7)
        keyBox.setSelectedId(static_cast<int>(mark["Mode"]) == 1 ? fifths + majors + 8 : fifths + 8,
                             juce::dontSendNotification);
    addAndMakeVisible(keyBox);
    keyBox.onChange = [this, majors]
    {
        const int k = keyBox.getSelectedId() - 1;
        if (k < 0)
            return;
        const bool major = k < majors;
        mark.setProperty("Mode", major ? 0 : 1, nullptr);
        mark.setProperty("Fifths", major ? k - 7 : k - majors - 7, nullptr);
        commit(Config::getInstance().getAdjustBackgroundAndLyrics(), "Failed to change key mark.");
    };
    finishConstruction();
}

void KeySignaturePropertyContent::resized()
{
    int w, h, l;
    layOutTitle(w, h, l);
    keyBox.setBounds(10, l + 5, std::max(0, w - 10), std::max(0, std::min(h - l, 25)));
}
