/*
 * Shows the global rows of a static table and a varying number of emotion sliders in one scrolling
 * content. A global slider writes to the parameter object when a gesture ends, and changes of the
 * parameter tree come back to it by property name. Emotion sliders share their numbers with a list
 * of juce::Value objects: a change rebalances that list, and the end of a gesture commits it.
 * Table rows, sliders and labels are matched by position, so their order must agree.
 */
#include "editor/properties/GlobalParameterPanel.h"

#include "editor/properties/SidePanelFrame.h"

#include <algorithm>
#include <cmath>

// JUCE places a value at its fraction of the range raised to the skew factor, so solving
// fraction^skew = 0.5 gives this quotient of logarithms. For 0 to 10 with default 1 the fraction
// is 0.1 and the factor about 0.301; for -1 to 1 with default 0 the factor is 1, a linear slider.
// The default must lie strictly between minimum and maximum.
double GlobalParameterSliderRow::skewFactor() const
{
    if (explicitSkew)
        return skew;
    return std::log(0.5) / std::log((defaultValue - minimum) / (maximum - minimum));
}

const std::vector<GlobalParameterSliderRow>& GlobalParameterSliderInfo()
{
    // Values follow the field order of the struct. An interval of 0 leaves a slider continuous,
    // while 0.05 gives fixed steps. The table must outlive each content, which keeps a pointer to
    // it.
    static const std::vector<GlobalParameterSliderRow> rows{
        {0, -1.0, 1.0, 0.0, 0.0, false, 0.0, "TUNE", "GlobalTune", false, 10, "Edit Pitch Variation"},
        {1, 0.0, 10.0, 0.0, 1.0, false, 0.0, "VIA", "GlobalVibAmp", false, 11, "Edit Vibrato Amplitude"},
        {2, 0.0, 2.0, 0.0, 1.0, false, 0.0, "VIF", "GlobalVibFrq", false, 12, "Edit Vibrato Frequency"},
        {3, -1.0, 1.0, 0.05, 0.0, false, 0.0, "ALP", "GlobalAlpha", true, 13, "Edit Alpha Details"},
        {4, -10.0, 10.0, 0.0, 0.0, true, 0.5, "HUS", "GlobalHusky", false, 14, "Edit Huskiness"},
    };
    return rows;
}

void GlobalParamSlider::paint(juce::Graphics& g)
{
    bool enabled = true;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();
    if (!enabled)
        g.beginTransparencyLayer(0.5f);
    auto& lf = getLookAndFeel();
    // These bounds leave out the text box, so the mark sits at the middle of the track and not of
    // the component. It is drawn first so that the thumb can cover it.
    const auto track = lf.getSliderLayout(*this).sliderBounds.toFloat();
    const float r = static_cast<float>(lf.getSliderThumbRadius(*this));
    g.setColour(findColour(21));
    g.fillRect(juce::Rectangle<float>(2.0f * r, 2.0f).withCentre(track.getCentre()));
    juce::Slider::paint(g);
    if (!enabled)
        g.endTransparencyLayer();
}

namespace
{

juce::Font labelFont()
{
    return juce::Font("Arial", 15.0f, juce::Font::plain);
}

void setUpLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(labelFont());
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(false);
}

void setUpVerticalSlider(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::LinearVertical);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 50, 20);
    slider.setNumDecimalPlacesToDisplay(2);
}

// A voice file's ratio as a share: finite and within 0..1.
double shareOf(const juce::var& ratio)
{
    const double value = static_cast<double>(ratio);
    // The finite check is needed because clamp would let NaN through. So 1.7 becomes 1, -0.2
    // becomes 0, and NaN or infinity becomes 0.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

GlobalParameterPanel::Content::Content(IGlobalParameter& parameters_)
    : parameters(parameters_), rows(&GlobalParameterSliderInfo())
{
    for (const auto& row : *rows)
    {
        auto slider = std::make_unique<GlobalParamSlider>();
        setUpVerticalSlider(*slider);
        slider->setRange(row.minimum, row.maximum, row.interval);
        slider->setSkewFactor(row.skewFactor());
        slider->setDoubleClickReturnValue(true, row.defaultValue, juce::ModifierKeys::ctrlModifier);
        slider->setValue(parameters.IsReady() ? parameters.GetGlobalParameter(row.index) : row.defaultValue,
                         juce::dontSendNotification);
        // The raw pointer stays good after the unique_ptr moves into the list, since the slider
        // object itself does not move.
        auto* s = slider.get();
        const int index = row.index;
        slider->onDragEnd = [this, s, index]
        {
            // A gesture that ends where it began changes nothing. Values set from the tree do not
            // end a gesture, so they are not written back from here.
            if (parameters.IsReady() && s->getValue() != parameters.GetGlobalParameter(index))
                parameters.ChangeGlobalParameter(index, s->getValue());
        };
        auto label = std::make_unique<juce::Label>();
        setUpLabel(*label, row.name);
        addAndMakeVisible(*slider);
        addAndMakeVisible(*label);
        globalSliders.push_back(std::move(slider));
        globalLabels.push_back(std::move(label));
    }
    // Needs the slider and label of each row in place, as it indexes both lists; registering as
    // listener comes last for the same reason.
    lookAndFeelChanged();
    parameters.AddGlobalParameterListener(this);
}

GlobalParameterPanel::Content::~Content()
{
    parameters.RemoveGlobalParameterListener(this);
}

void GlobalParameterPanel::Content::lookAndFeelChanged()
{
    for (size_t i = 0; i < rows->size(); ++i)
    {
        globalSliders[i]->setColour(juce::Slider::trackColourId, findColour((*rows)[i].colourId));
        globalLabels[i]->setTooltip(TRANS((*rows)[i].description));
    }
}

void GlobalParameterPanel::Content::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    for (size_t i = 0; i < rows->size(); ++i)
        if ((*rows)[i].property == property)
            globalSliders[i]->setValue(static_cast<double>(tree[property]), juce::sendNotificationAsync);
}

void GlobalParameterPanel::Content::updateEmotions(const juce::ValueTree& list)
{
    const int n = list.getNumChildren();
    std::vector<double> shares;
    for (int i = 0; i < n; ++i)
        shares.push_back(shareOf(list.getChild(i)["Ratio"]));
    double total = 0.0;
    for (double share : shares)
        total += share;
    // The shares must add up to 1: 0.5, 0.5 and 1.0 total 2 and become 0.25, 0.25 and 0.5, while
    // four zeros become 0.25 each. An empty list skips both divisions.
    if (n > 0 && total <= 0.0)
        std::fill(shares.begin(), shares.end(), 1.0 / n);
    else if (n > 0 && std::abs(total - 1.0) > 1e-9)
        for (double& share : shares)
            share /= total;

    const juce::ScopedValueSetter<bool> quiet(settingEmotions, true);
    // The string is read as hexadecimal and the top byte forced to full opacity: "3366cc" gives
    // ff3366cc.
    auto colourOf = [](const juce::ValueTree& emotion)
    { return juce::Colour(static_cast<juce::uint32>(emotion["Color"].toString().getHexValue32()) | 0xff000000u); };
    // With an unchanged count the sliders survive. Writing emotionValues is enough to move them,
    // since their value objects refer to the same sources; an emotion without a colour leaves its
    // slider's colour alone.
    if (static_cast<int>(emotionValues.size()) == n)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto emotion = list.getChild(i);
            const auto k = static_cast<size_t>(i);
            emotionValues[k] = shares[k];
            emotionLabels[k]->setText(emotion["Label"].toString(), juce::dontSendNotification);
            if (emotion.hasProperty("Color"))
                emotionSliders[k]->setColour(juce::Slider::trackColourId, colourOf(emotion));
        }
        return;
    }

    for (auto& slider : emotionSliders)
        removeChildComponent(slider.get());
    for (auto& label : emotionLabels)
        removeChildComponent(label.get());
    emotionSliders.clear();
    emotionLabels.clear();
    emotionValues.clear();
    emotionValues.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto emotion = list.getChild(i);
        const auto k = static_cast<size_t>(i);
        emotionValues.emplace_back(juce::var(0.0));
        auto slider = std::make_unique<juce::Slider>();
        setUpVerticalSlider(*slider);
        slider->setRange(0.0, 1.0, 0.0);
        slider->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::ctrlModifier);
        // From here the slider and emotionValues[k] share one source: a drag writes straight into
        // the list, and a write to the list moves the slider.
        slider->getValueObject().referTo(emotionValues[k]);
        emotionValues[k] = shares[k];
        auto* s = slider.get();
        slider->onValueChange = [this, s] { rebalance(s); };
        slider->onDragEnd = [this] { commitEmotions(); };
        if (emotion.hasProperty("Color"))
            slider->setColour(juce::Slider::trackColourId, colourOf(emotion));
        auto label = std::make_unique<juce::Label>();
        setUpLabel(*label, emotion["Label"].toString());
        addAndMakeVisible(*slider);
        addAndMakeVisible(*label);
        emotionSliders.push_back(std::move(slider));
        emotionLabels.push_back(std::move(label));
    }
    resized();
}

// Spreads the difference from 1 equally over the other sliders, then scales all values, as
// clamping can spoil the sum. With 0.5, 0.3, 0.2 and the first dragged to 0.7, d is -0.1 and the
// result 0.7, 0.2, 0.1. With 0.5, 0.5, 0 and the first dragged to 0.9, d is -0.2, the others
// become 0.3 and 0, and dividing by 1.2 gives 0.75, 0.25, 0: the dragged slider gives way too.
void GlobalParameterPanel::Content::rebalance(juce::Slider* changed)
{
    // Only a user's change of one slider: the values set here must not rebalance again.
    if (settingEmotions)
        return;
    const auto found = std::find_if(emotionSliders.begin(), emotionSliders.end(),
                                    [changed](const auto& s) { return s.get() == changed; });
    if (found == emotionSliders.end())
        return;
    const juce::ScopedValueSetter<bool> quiet(settingEmotions, true);
    const size_t n = emotionValues.size();
    const auto s = static_cast<size_t>(found - emotionSliders.begin());
    // A lone emotion is held at 1; going on would divide by n - 1 = 0.
    if (n == 1)
    {
        emotionValues[0] = 1.0;
        return;
    }
    std::vector<double> values(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += values[i] = shareOf(emotionValues[i].getValue());
    const double d = (1.0 - sum) / static_cast<double>(n - 1);
    double total = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (i != s)
            values[i] = std::clamp(values[i] + d, 0.0, 1.0);
        total += values[i];
    }
    for (size_t i = 0; i < n; ++i)
        emotionValues[i] = total > 0.0 ? values[i] / total : 1.0 / static_cast<double>(n);
}

void GlobalParameterPanel::Content::commitEmotions()
{
    if (!parameters.IsReady())
        return;
    std::vector<double> ratios;
    for (const auto& value : emotionValues)
        ratios.push_back(value.getValue());
    parameters.SetGlobalInterpolationRatio(ratios);
}

void GlobalParameterPanel::Content::resized()
{
    const int h = getHeight();
    const int emotions = static_cast<int>(emotionValues.size());
    // Below a height of 250, three emotions give 8 columns, 432 pixels; from 250 on they share 5
    // columns, 270 pixels, in two rows. A single emotion gets no column in the low layout. If
    // setSize changes the width it calls resized again, where the same height gives the same
    // width, so the nesting ends there.
    const int columns = h < 250 ? 5 + (emotions == 1 ? 0 : emotions) : std::max(5, emotions);
    setSize(columns * columnWidth, h);
    const int w = getWidth();

    juce::Rectangle<int> globalArea, emotionArea;
    if (h < 250)
    {
        globalArea = {0, 0, std::min(w, 270), h};
        emotionArea = {std::min(w, 270), 0, w - std::min(w, 270), h};
    }
    else
    {
        globalArea = {0, 0, w, h / 2};
        emotionArea = {0, h / 2, w, h - h / 2};
    }
    auto fill = [](juce::Rectangle<int> area, auto& labels, auto& sliders)
    {
        const int inner = std::max(0, area.getHeight() - 4);
        int x = area.getX();
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            // Cut to what is left of the area; once that is used up, further columns get zero
            // width.
            const int c = std::max(0, std::min(columnWidth, area.getRight() - x));
            const int labelHeight = std::min(24, inner);
            labels[i]->setBounds(x + 2, area.getY() + 2, std::max(0, c - 4), labelHeight);
            sliders[i]->setBounds(x + 2, area.getY() + 2 + labelHeight, std::max(0, c - 4), inner - labelHeight);
            x += c;
        }
    };
    fill(globalArea, globalLabels, globalSliders);
    fill(emotionArea, emotionLabels, emotionSliders);
}

GlobalParameterPanel::GlobalParameterPanel(IGlobalParameter& parameters)
{
    viewport.setScrollBarsShown(false, true, false, false);
    viewport.setScrollBarPosition(true, true);
    viewport.setScrollBarThickness(12);
    viewport.setViewedComponent(new Content(parameters), true);
    addAndMakeVisible(viewport);
}

void GlobalParameterPanel::setParametersEnabled(bool enabled, bool effectMode)
{
    auto* content = getContent();
    if (content == nullptr)
        return;
    // Emotion sliders follow this flag through their parent, so ones built later need no state of
    // their own; the effect mode restricts just the global rows.
    content->setEnabled(enabled);
    const auto& rows = GlobalParameterSliderInfo();
    for (size_t i = 0; i < rows.size(); ++i)
        content->getGlobalSlider(static_cast<int>(i)).setEnabled(enabled && (!effectMode || rows[i].effectMode));
}

void GlobalParameterPanel::updateContent(const juce::ValueTree& emotionList)
{
    if (auto* content = getContent())
        content->updateEmotions(emotionList);
}

void GlobalParameterPanel::resized()
{
    const int top = getHeight() > 160 ? 40 : 0;
    viewport.setBounds(0, top, getWidth(), getHeight() - top);
    // The 12 pixels are the scroll bar's thickness. A panel 300 high leaves 300 - 12 - 40 = 248,
    // the low layout; from 302 on the content has 250 and puts the emotions below.
    if (auto* content = getContent())
        content->setSize(content->getWidth(), getHeight() - 12 - top);
}

void GlobalParameterPanel::paint(juce::Graphics& g)
{
    paintSidePanelFrame(g, *this, TRANS("Global Parameters"), getHeight() > 160);
}
