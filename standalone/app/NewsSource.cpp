#include "standalone/app/NewsSource.h"

#include <juce_events/juce_events.h>

NewsRequest::NewsRequest(std::shared_ptr<NewsSource> given, std::function<void(const NewsList&)> onArrival)
    : source(std::move(given))
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (source == nullptr)
        return;
    thread = std::thread(
        [this, deliver = std::move(onArrival)]() mutable
        {
            juce::Thread::setCurrentThreadName("news");
            auto list = std::make_shared<NewsList>(source->fetchNews());
            if (cancelled.load())
                return;
            juce::MessageManager::callAsync([deliver = std::move(deliver), list] { deliver(*list); });
        });
}

NewsRequest::~NewsRequest()
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelled.store(true);
    if (source != nullptr)
        source->cancel();
    if (thread.joinable())
        thread.join();
}
