/*
 * Ties each row's description to the document functions that read and write its text and, for
 * three rows, to a chooser component wrapped as a menu item. Each description is a function-local
 * static, built on the first call and handed out by const reference, so callers share one
 * instance.
 */
#include "editor/properties/MusicalSymbolRowInfo.h"

#include "editor/properties/DynamicsPopupComponent.h"
#include "editor/properties/KeySignaturePopupComponent.h"
#include "editor/properties/TimeSignaturePopupComponent.h"

#include "document/MarkTexts.h"

namespace
{

template <class Chooser>
void fillWith(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
              std::function<void()> onDone)
{
    // The menu item takes over the chooser. The id is not 0 because JUCE reports 0 for a menu
    // dismissed without a choice.
    menu.addCustomItem(-1, std::make_unique<Chooser>(&marks, mark, index, std::move(onDone)), nullptr, {});
}

} // namespace

void fillTimeSignaturePopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                            std::function<void()> onDone)
{
    fillWith<TimeSignaturePopupComponent>(menu, marks, mark, index, std::move(onDone));
}

void fillKeySignaturePopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                           std::function<void()> onDone)
{
    fillWith<KeySignaturePopupComponent>(menu, marks, mark, index, std::move(onDone));
}

void fillDynamicsPopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                       std::function<void()> onDone)
{
    fillWith<DynamicsPopupComponent>(menu, marks, mark, index, std::move(onDone));
}

const MusicalSymbolRowInfo& MusicalSymbolRowInfo::tempo()
{
    // The empty last value is the missing popup filler; calling it would throw, so test it first.
    static const MusicalSymbolRowInfo info{GetTempoText, 10, false, false, true, SetTempoValue, {}};
    return info;
}

const MusicalSymbolRowInfo& MusicalSymbolRowInfo::beat()
{
    // The values are positional: the three flags are createAtMeasureStart, moveByMeasures and
    // followsCollectiveRange, and swapping two still compiles.
    static const MusicalSymbolRowInfo info{GetTimeSignatureText,  12, true, true, false, SetTimeSignatureByText,
                                           fillTimeSignaturePopup};
    return info;
}

const MusicalSymbolRowInfo& MusicalSymbolRowInfo::key()
{
    static const MusicalSymbolRowInfo info{GetKeyName, 11, true, false, true, SetKeyByName, fillKeySignaturePopup};
    return info;
}

const MusicalSymbolRowInfo& MusicalSymbolRowInfo::dynamics()
{
    static const MusicalSymbolRowInfo info{GetDynamicsName,  13, false, false, true, SetDynamicsByName,
                                           fillDynamicsPopup};
    return info;
}
