#pragma once
// The common core of the process-wide maps keyed by a track's 16-byte id (`AllTrackNotesMap`,
// `AllSelectedVoicesMap`): entries under a lock, listeners told the id of each changed entry.
// Entries are set, removed and copied on any thread; listeners are added, removed and called on the
// message thread only, always after the lock is released. A change made on the message thread
// calls them directly; one made on another thread posts the calls to the message thread, where they
// run while the map is still alive. The map must be owned by a std::shared_ptr.

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

// Ids compare byte by byte as unsigned bytes, the first byte most significant.
struct TrackIdOrder
{
    bool operator()(const juce::Uuid& a, const juce::Uuid& b) const
    {
        return std::memcmp(a.getRawData(), b.getRawData(), 16) < 0;
    }
};

template <typename Value, typename Listener, void (Listener::*Callback)(juce::Uuid)>
class TrackKeyedMap : public std::enable_shared_from_this<TrackKeyedMap<Value, Listener, Callback>>
{
public:
    using Entries = std::map<juce::Uuid, Value, TrackIdOrder>;

    TrackKeyedMap() = default;
    TrackKeyedMap(const TrackKeyedMap&) = delete;
    TrackKeyedMap& operator=(const TrackKeyedMap&) = delete;
    virtual ~TrackKeyedMap() = default;

    // Any thread: a copy of every entry, taken under the lock.
    Entries GetAll() const
    {
        const juce::ScopedLock lock(lock_);
        return entries_;
    }

    // Message thread. Adding a listener that is already there does nothing.
    void addListener(Listener* listener) { listeners_.add(listener); }
    void removeListener(Listener* listener) { listeners_.remove(listener); }

protected:
    // Any thread. On the message thread the first value of an id is stored as given and later ones
    // as copies; off it, always as a copy, so that nothing another thread still holds is shared.
    template <typename CopyFunction>
    void SetEntry(const juce::Uuid& id, const Value& value, CopyFunction copy)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            {
                const juce::ScopedLock lock(lock_);
                auto found = entries_.find(id);
                if (found == entries_.end())
                    entries_.emplace(id, value);
                else
                    found->second = copy(value);
            }
            CallListeners(id);
            return;
        }
        Value stored = copy(value);
        {
            const juce::ScopedLock lock(lock_);
            entries_.insert_or_assign(id, std::move(stored));
        }
        PostToMessageThread(id);
    }

    // Any thread. Notifies also when there was no such entry.
    void RemoveEntry(const juce::Uuid& id)
    {
        {
            const juce::ScopedLock lock(lock_);
            entries_.erase(id);
        }
        if (juce::MessageManager::existsAndIsCurrentThread())
            CallListeners(id);
        else
            PostToMessageThread(id);
    }

    // The process-wide instance: the live one, or a new empty one. The holder's spin lock guards only
    // the creation.
    template <typename Derived>
    static std::shared_ptr<Derived> GetSharedInstanceOf(std::weak_ptr<Derived>& holder, std::atomic<bool>& busy)
    {
        for (int attempt = 0;; ++attempt)
        {
            bool expected = false;
            if (busy.compare_exchange_weak(expected, true, std::memory_order_acquire))
                break;
            if (attempt >= 20)
                std::this_thread::yield();
        }
        std::shared_ptr<Derived> live = holder.lock();
        if (live == nullptr)
        {
            live = std::shared_ptr<Derived>(new Derived());
            holder = live;
        }
        busy.store(false, std::memory_order_release);
        return live;
    }

private:
    void CallListeners(juce::Uuid id)
    {
        listeners_.call([id](Listener& listener) { (listener.*Callback)(id); });
    }

    void PostToMessageThread(juce::Uuid id)
    {
        // Without a message manager there is no message thread to tell.
        std::weak_ptr<TrackKeyedMap> weak = this->weak_from_this();
        juce::MessageManager::callAsync(
            [weak, id]
            {
                if (auto self = weak.lock())
                    self->CallListeners(id);
            });
    }

    juce::CriticalSection lock_;
    Entries entries_;
    juce::ListenerList<Listener> listeners_;
};
