#include "songtrack/ProcessorCommandRelay.h"

#include <array>

namespace
{

// The commands raised once per audio block, in the order a drain delivers them: a transport change
// before a failure before the position it moved to.
constexpr std::array<int, 3> kBlockCommands{5, 12, 1};

unsigned BitOf(int commandId)
{
    for (size_t i = 0; i < kBlockCommands.size(); ++i)
        if (kBlockCommands[i] == commandId)
            return 1u << i;
    return 0;
}

} // namespace

ProcessorCommandRelay::ProcessorCommandRelay(std::function<void(int)> messageThreadHandler)
    : handler(std::make_shared<const std::function<void(int)>>(std::move(messageThreadHandler))),
      alive(std::make_shared<std::atomic<bool>>(true)),
      timer(drainIntervalMs, [this] { return drainPendingCommands(); })
{
}

ProcessorCommandRelay::~ProcessorCommandRelay()
{
    alive->store(false);
}

void ProcessorCommandRelay::processorCommandIDReceived(int commandId)
{
    if (const unsigned bit = BitOf(commandId); bit != 0)
    {
        pending.fetch_or(bit);
        timer.Poke();
        return;
    }
    juce::MessageManager::callAsync(
        [call = handler, guard = alive, commandId]
        {
            if (guard->load() && *call)
                (*call)(commandId);
        });
}

bool ProcessorCommandRelay::drainPendingCommands()
{
    const unsigned raised = pending.exchange(0);
    for (size_t i = 0; i < kBlockCommands.size(); ++i)
    {
        if ((raised & (1u << i)) == 0)
            continue;
        // The handler may delete this relay (closing its editor): the handler and the flag are held
        // here, and nothing of the relay is touched after that.
        const auto guard = alive;
        const auto call = handler;
        if (*call)
            (*call)(kBlockCommands[i]);
        if (!guard->load())
            return true;
    }
    return raised != 0;
}
