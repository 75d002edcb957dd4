/*
 * Lists the units of type 1 whose data can be read, and turns the ticked one into the dialog's
 * result. The constructor builds everything, including the size; the two button handlers run the
 * owner's callback first and end the modal dialog last. unitButtons and unitIndices grow together,
 * so position k means the same unit in both.
 */
#include "editor/widgets/ZQXImportSettingComponent.h"

#include "data/HVSingerData.h"

ZQXImportSettingComponent::ZQXImportSettingComponent(hvsynthesisdata::HVSynthesisDataManager& data_,
                                                     bool tempoBoxEnabled_)
    : data(data_), tempoBoxEnabled(tempoBoxEnabled_)
{
    const uint64_t count = data.GetUnitCount();
    for (uint64_t i = 0; i < count; ++i)
    {
        if (data.GetUnitType(i) != 1)
            continue;
        hvsynthesisdata::HVSingerData singer;
        hvsynthesisdata::GroupInformation group;
        if (data.GetSingerData(i, singer) != 0 || data.GetGroupInformation(i, group) != 0)
            continue;
        auto* button = unitButtons.add(new juce::ToggleButton(juce::String::fromUTF8(group.name.c_str())));
        button->setRadioGroupId(radioGroupId);
        list.add(*button);
        // Skipped units leave gaps: if only units 1 and 3 are listed, the indices are {1, 3}, and
        // ticking the second button gives the result 4.
        unitIndices.push_back(static_cast<int64_t>(i));
    }
    addAndMakeVisible(list);
    if (!unitButtons.isEmpty())
        unitButtons.getLast()->setToggleState(true, juce::dontSendNotification);

    ImportDialogSupport::addTempoBox(*this, tempoBox, TRANS("Load tempo, time signature and key signature"),
                                     tempoBoxEnabled);
    ImportDialogSupport::addImportAndCancel(*this, importButton, cancelButton);
    // With no unit to choose, there is nothing to import.
    importButton.setEnabled(!unitButtons.isEmpty());
    importButton.onClick = [this]
    {
        const int result = getImportResult();
        if (onImport)
            onImport(result);
        ImportDialogSupport::endModal(*this, result);
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
        ImportDialogSupport::endModal(*this, 0);
    };

    const int n = unitButtons.size();
    // With 10 units and the tempo box, wanted is 15 * 30 = 450. If the fitted height is 400,
    // overflow is 50 and the list shrinks from 300 to 250. The cap of n * 30 - 30 leaves a
    // non-empty list at least one row.
    const int wanted = tempoBoxEnabled ? (n + 5) * 30 : n * 30 + 105;
    const int height = ImportDialogSupport::fittedHeight(wanted);
    overflow = std::min(wanted - height, std::max(n * 30 - 30, 0));
    // Comes last, because setSize leads to resized, which reads overflow and the number of
    // buttons.
    setSize(400, wanted - overflow);
}

ZQXImportSettingComponent::~ZQXImportSettingComponent() = default;

bool ZQXImportSettingComponent::shouldLoadTempoAndMarks() const
{
    return !tempoBoxEnabled || tempoBox.getToggleState();
}

int ZQXImportSettingComponent::getImportResult() const
{
    // The + 1 keeps unit 0 apart from the 0 that Cancel gives.
    for (int k = 0; k < unitButtons.size(); ++k)
        if (unitButtons[k]->getToggleState())
            return static_cast<int>(unitIndices[static_cast<size_t>(k)] + 1);
    return 0;
}

void ZQXImportSettingComponent::fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title,
                                                  juce::Component* centreAround)
{
    ImportDialogSupport::fillLaunchOptions(options, title, *this, centreAround);
}

void ZQXImportSettingComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int n = unitButtons.size();
    list.layOut({30, 45, w - 60, n * 30 - overflow});
    // The list ends at y 45 + n * 30 - overflow, so the box, 15 pixels below it, has to move up by
    // the same overflow.
    tempoBox.setBounds(30, (n + 2) * 30 - overflow, w - 60, 30);
    importButton.setBounds(w - 190, h - 45, 80, 30);
    cancelButton.setBounds(w - 95, h - 45, 80, 30);
}

void ZQXImportSettingComponent::paint(juce::Graphics& g)
{
    g.setFont(juce::Font(17.0f, juce::Font::bold));
    g.setColour(getLookAndFeel().findColour(juce::Label::textColourId));
    g.drawText(TRANS("Track to load"), juce::Rectangle<int>(15, 15, std::max(0, getWidth() - 30), 30),
               juce::Justification::topLeft, true);
}
