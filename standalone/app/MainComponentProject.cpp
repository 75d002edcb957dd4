#include "standalone/app/MainComponent.h"

void MainComponent::performProjectCommand(juce::CommandID commandId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::ignoreUnused(commandId);
}
