// voxtrel_crash_helper MODE DATABASE DSN CAFILE: starts the standalone program's reporter over
// DATABASE, leaves two breadcrumbs once reporting runs, then crashes: MODE "segv" writes through a null
// pointer, "abort" calls abort(). Exits 3 when reporting never started, 4 when it did not crash.

#include "services/diagnostics/SentryWrapper.h"
#include "services/reporting/HttpsEnvelopeTransport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
// Out of the optimiser's sight, so the write really happens.
int* volatile nowhere = nullptr;

// A real fault, not the sanitizer's report of one.
__attribute__((noinline, no_sanitize("undefined", "address"))) void writeThroughNull()
{
    *nowhere = 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    SentryWrapper::Setup setup;
    setup.deliverable = CrashReportDeliverable::standalone;
    setup.transport = std::make_shared<HttpsEnvelopeTransport>(juce::File(argv[4]));
    setup.crashDatabase = juce::File(argv[2]);
    SentryWrapper sentry(argv[3], CrashReportSettings::releaseOf(CrashReportDeliverable::standalone), {}, false, {},
                         setup);
    for (int i = 0; i < 4000 && !sentry.isInitialised(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!sentry.isInitialised() || sentry.getClient() == nullptr)
        return 3;
    sentry.setUser("helper-user");
    sentry.addBreadcrumb(SentryWrapper::Normal, "before the crash");
    sentry.addBreadcrumb(SentryWrapper::Problem, std::string("crashing by ") + argv[1]);
    if (std::strcmp(argv[1], "abort") == 0)
        std::abort();
    writeThroughNull();
    return 4;
}
