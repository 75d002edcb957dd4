#include "editor/widgets/StatusBarContainer.h"

namespace
{

void showFrom(juce::Component& from, int level, const juce::String& text)
{
    if (auto* container = from.findParentComponentOfClass<StatusBarContainer>())
        container->showStatusMessage(level, text);
}

} // namespace

void StatusBarContainer::report(juce::Component& from, int level, const juce::String& text)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        showFrom(from, level, text);
        return;
    }
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<juce::Component>(&from), level, text]
        {
            if (auto* component = safe.getComponent())
                showFrom(*component, level, text);
        });
}
