/*
 * Runs the shared read thread for this object's lifetime; stopping waits up to 4 s.
 */
#include "standalone/audio/AudioEventServices.h"

AudioEventServices::AudioEventServices()
{
    readThread.startThread(juce::Thread::Priority::normal);
}

AudioEventServices::~AudioEventServices()
{
    readThread.stopThread(4000);
}
