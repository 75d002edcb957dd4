#pragma once
// One queued synthesis run: the singer's worker runs it, and any engine call may stop it first.

namespace hvsinger2
{

class IHVProcess
{
public:
    virtual ~IHVProcess() = default;
    virtual void Run() = 0;
    virtual void Stop() = 0;
};

} // namespace hvsinger2
