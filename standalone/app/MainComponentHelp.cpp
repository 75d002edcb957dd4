#include "standalone/app/MainComponent.h"

void MainComponent::downloadTimerTick()
{
    JUCE_ASSERT_MESSAGE_THREAD
}
