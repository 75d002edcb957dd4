#include "standalone/app/MainComponent.h"

void MainComponent::performOwnCommand(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::ignoreUnused(info);
}
