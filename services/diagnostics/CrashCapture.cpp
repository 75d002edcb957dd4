/*
 * Records a fatal signal as a small text file and later turns such files into event objects for a
 * crash-reporting service. install fills one static State with the record directory, the release
 * and a table of loaded modules, then registers the signal handler; noteBreadcrumb and noteScope
 * keep that state current while the program runs. On a crash the handler collects a backtrace, and
 * writeRecord writes it out from the prepared state, one "key value" pair a line. storedRecords
 * finds the finished files and eventOfRecord parses one, so the two sides must agree on the line
 * format. install clears crumbs and scope, so notes made before it are lost.
 */
#include "services/diagnostics/CrashCapture.h"

#include "services/diagnostics/CrashReportEnvelope.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The position of a signal here is also its position in State::previous, so install, uninstall and
// the handler must all walk this order.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Must equal the number of entries in kSignals, since it bounds each loop over them and sizes
// State::previous.
constexpr int kSignalCount = 5;
constexpr int kCrumbs = 32;
constexpr int kCrumbBytes = 200;
constexpr int kScopeBytes = 2048;
constexpr int kModules = 256;
constexpr int kModuleName = 256;
constexpr int kFrames = 64;

// One entry of the crumb ring. A write raises sequence twice, so a reader that sees the same even
// value before and after its copy takes the text as complete.
struct CrumbSlot
{
    // Odd while a writer fills the slot.
    std::atomic<std::uint32_t> sequence{0};
    std::int64_t seconds = 0;
    char text[kCrumbBytes] = {};
};

struct Module
{
    // The module covers start up to but not including end. Subtracting bias from a run-time
    // address gives an offset that stays the same wherever the module is loaded.
    std::uintptr_t start = 0, end = 0, bias = 0;
    char name[kModuleName] = {};
};

// Everything the handler reads, set aside before any crash.
struct State
{
    char database[PATH_MAX] = {};
    char release[256] = {};
    CrumbSlot crumbs[kCrumbs];
    // Counts crumbs since install and does not wrap at the ring size; the slot is this number
    // modulo kCrumbs.
    std::atomic<std::uint32_t> nextCrumb{0};
    // The low bit of currentScope picks the buffer the handler reads; noteScope fills the other
    // one.
    char scopes[2][kScopeBytes] = {};
    std::atomic<int> currentScope{0};
    Module modules[kModules];
    int moduleCount = 0;
    // The actions in force before install, needed to hand a signal on and to undo the
    // registration.
    struct sigaction previous[kSignalCount] = {};
    std::atomic<bool> installed{false};
    // Set to 1 by the first fatal signal and put back to 0 by install, so later signals in between
    // write no record.
    std::atomic<int> handling{0};
    // Keeps file names apart when one process writes several records within a second.
    std::atomic<std::uint32_t> recordNumber{0};
};

// The static is built on the first call. install makes that call before it registers the handler,
// so no construction happens during a crash.
State& state()
{
    static State instance;
    return instance;
}

// Serialises install, uninstall and noteScope. The handler must not take it: the interrupted
// thread could be holding it, and the process would hang.
std::mutex& writerLock()
{
    static std::mutex lock;
    return lock;
}

// Appends to a fixed buffer; async-signal-safe.
struct Writer
{
    // The buffer belongs to the caller and needs room for at least the closing zero. Setting
    // length to 0 starts a new text in the same buffer.
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;

    void text(const char* s)
    {
        // Keeps one byte for the terminator; text that does not fit is cut silently.
        while (*s != 0 && length + 1 < capacity)
            buffer[length++] = *s++;
        buffer[length] = 0;
    }
    void number(std::uint64_t value, int base = 10)
    {
        char digits[24];
        int count = 0;
        // Digits come out lowest first and are reversed below: 26 in base 16 gives "a1", then
        // "1a". Testing at the end of the loop makes 0 print as "0".
        do
        {
            const int digit = static_cast<int>(value % static_cast<std::uint64_t>(base));
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= static_cast<std::uint64_t>(base);
        } while (value != 0 && count < 24);
        char reversed[25];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = 0;
        text(reversed);
    }
};

// Cuts by bytes to capacity - 1 and always terminates, so capacity must be at least 1. It builds
// temporary strings, which allocate, so it has no place in the handler.
void copyCut(char* target, std::size_t capacity, const juce::String& text)
{
    // No line ends inside a field: one field a line.
    const auto flat = text.replaceCharacters("\r\n", "  ").toStdString();
    const auto length = std::min(flat.size(), capacity - 1);
    std::memcpy(target, flat.data(), length);
    target[length] = 0;
}

// Called by dl_iterate_phdr for each loaded object; returning 0 goes on to the next and any other
// value ends the walk.
int collectModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto& s = *static_cast<State*>(data);
    // With the table full the remaining modules are left out, and frames inside them are recorded
    // with absolute addresses.
    if (s.moduleCount >= kModules)
        return 1;
    auto& module = s.modules[s.moduleCount];
    // Spans all loadable segments: with base 0x1000, segments at 0 of size 0x200 and at 0x400 of
    // size 0x100 give 0x1000 to 0x1500.
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
        {
            low = std::min<std::uintptr_t>(low, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            high = std::max<std::uintptr_t>(high,
                                            info->dlpi_addr + info->dlpi_phdr[i].p_vaddr + info->dlpi_phdr[i].p_memsz);
        }
    // An object without a loadable segment takes up no table entry.
    if (high <= low)
        return 0;
    module.start = low;
    module.end = high;
    module.bias = info->dlpi_addr;
    juce::String name(info->dlpi_name);
    // The main program is reported first and without a name, so its file path stands in.
    // findLoaded makes the same substitution, which lets the names match later.
    if (name.isEmpty() && s.moduleCount == 0)
        name = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    copyCut(module.name, kModuleName, name);
    ++s.moduleCount;
    return 0;
}

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0)
    {
        const auto written = ::write(fd, data, length);
        // A write cut short by a signal is tried again; any other failure ends the output quietly,
        // as a crashing process has nobody to report to.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// eventOfRecord splits at the first space, so a key must hold no space and a value no line end.
void writeLine(int fd, const char* key, const char* value)
{
    writeAll(fd, key, std::strlen(key));
    writeAll(fd, " ", 1);
    writeAll(fd, value, std::strlen(value));
    writeAll(fd, "\n", 1);
}

// Async-signal-safe: stack memory, write(2), rename(2) and the tables above only.
void writeRecord(int signal, void* const* frames, int frameCount)
{
    auto& s = state();
    // The path is empty until install has set it. uninstall leaves it in place, so writeRecordNow
    // still writes after that.
    if (s.database[0] == 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char path[PATH_MAX + 64];
    Writer name{path, sizeof(path)};
    name.text(s.database);
    name.text("/crash-");
    name.number(static_cast<std::uint64_t>(now.tv_sec));
    name.text("-");
    name.number(static_cast<std::uint64_t>(getpid()));
    name.text("-");
    name.number(s.recordNumber.fetch_add(1));
    // The length up to the extension, kept so that the final name can reuse the same stem, such as
    // "crash-1700000000-4242-0".
    const std::size_t stem = name.length;
    name.text(".tmp");
    // O_EXCL refuses a name that already exists instead of overwriting it, and the mode gives
    // access to the owner alone.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    char line[512];
    Writer w{line, sizeof(line)};
    w.number(static_cast<std::uint64_t>(signal));
    writeLine(fd, "signal", line);
    w.length = 0;
    w.number(static_cast<std::uint64_t>(now.tv_sec));
    writeLine(fd, "time", line);
    writeLine(fd, "release", s.release);
    // noteScope has already laid this out as whole "tag" and "user" lines, so it is copied as it
    // stands.
    const char* scope = s.scopes[s.currentScope.load() & 1];
    writeAll(fd, scope, strnlen(scope, kScopeBytes));

    const std::uint32_t end = s.nextCrumb.load();
    // Goes from the oldest crumb still held to the newest: with end at 40, i runs from 8 to 39,
    // which reads slots 8 to 31 and then 0 to 7.
    for (std::uint32_t i = end > kCrumbs ? end - kCrumbs : 0; i < end; ++i)
    {
        auto& slot = s.crumbs[i % kCrumbs];
        const auto before = slot.sequence.load();
        // Skips a slot that is being filled, perhaps by the very thread that crashed, and one that
        // has no text.
        if ((before & 1) != 0 || slot.text[0] == 0)
            continue;
        w.length = 0;
        w.number(static_cast<std::uint64_t>(slot.seconds));
        w.text(" ");
        w.text(slot.text);
        // A changed sequence means a writer got in during the copy, so the line is dropped.
        if (slot.sequence.load() == before)
            writeLine(fd, "crumb", line);
    }
    for (int m = 0; m < s.moduleCount; ++m)
    {
        w.length = 0;
        w.number(static_cast<std::uint64_t>(m));
        w.text(" ");
        w.text(s.modules[m].name);
        writeLine(fd, "module", line);
    }
    for (int f = 0; f < frameCount; ++f)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[f]);
        int found = -1;
        // The first module whose range holds the address wins; found stays -1 if none does.
        for (int m = 0; m < s.moduleCount && found < 0; ++m)
            if (address >= s.modules[m].start && address < s.modules[m].end)
                found = m;
        w.length = 0;
        if (found < 0)
        {
            // A dash in place of the module number tells eventOfRecord that the address is
            // absolute.
            w.text("- ");
            w.number(address, 16);
        }
        else
        {
            w.number(static_cast<std::uint64_t>(found));
            w.text(" ");
            // An address of 0x7f0000001234 in a module with bias 0x7f0000000000 is written as
            // "1234".
            w.number(address - s.modules[found].bias, 16);
        }
        writeLine(fd, "frame", line);
    }
    ::fsync(fd);
    ::close(fd);
    char finalPath[PATH_MAX + 64];
    std::memcpy(finalPath, path, stem);
    // Five bytes take in the terminating zero. The rename comes after the sync and close, so
    // storedRecords, which looks for ".rec", does not pick up a file still being written.
    std::memcpy(finalPath + stem, ".rec", 5);
    ::rename(path, finalPath);
}

int indexOfSignal(int signal)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            return i;
    return -1;
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    auto& s = state();
    const int index = indexOfSignal(signal);
    // The exchange lets exactly one caller see 0, so a crash in a second thread, or inside
    // writeRecord, goes straight to the hand-over.
    if (s.handling.exchange(1) == 0)
    {
        void* frames[kFrames];
        const int count = backtrace(frames, kFrames);
        writeRecord(signal, frames, count);
    }
    if (index < 0)
        return;
    // Hand over: the earlier handler runs as if ours were not there; with none, the default action
    // ends the process once this handler returns (the signal stays blocked until then).
    const struct sigaction& previous = s.previous[index];
    // Put back before the hand-over, so that a further signal of this kind meets the earlier
    // action and does not come back here.
    sigaction(signal, &previous, nullptr);
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        previous.sa_sigaction(signal, info, context);
    else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
        previous.sa_handler(signal);
    else
        raise(signal);
}

juce::String signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal " + juce::String(signal);
    }
}

// Carries the wanted name into findLoaded and the bias back out; bias means something only when
// found is true.
struct LoadedModule
{
    juce::String name;
    std::uintptr_t bias = 0;
    bool found = false;
};

int findLoaded(dl_phdr_info* info, std::size_t, void* data)
{
    auto& wanted = *static_cast<LoadedModule*>(data);
    juce::String name(info->dlpi_name);
    if (name.isEmpty())
        name = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    if (name != wanted.name)
        return 0;
    wanted.bias = info->dlpi_addr;
    wanted.found = true;
    return 1;
}

// Looks the name up in the running process, where the module may sit at another address than in
// the one that crashed. Offset 0x1234 with a present bias of 0x555500000000 is looked up at
// 0x555500001234. The result is empty if the module is not loaded or no symbol fits.
juce::String symbolAt(const juce::String& module, std::uintptr_t offset)
{
    LoadedModule loaded{module};
    dl_iterate_phdr(&findLoaded, &loaded);
    if (!loaded.found)
        return {};
    Dl_info symbol{};
    if (dladdr(reinterpret_cast<void*>(loaded.bias + offset), &symbol) == 0 || symbol.dli_sname == nullptr)
        return {};
    int status = 0;
    // The demangled name is allocated with malloc and must be freed here. For a name that is not a
    // C++ one the call fails with null, the raw name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(symbol.dli_sname, nullptr, nullptr, &status);
    juce::String name = status == 0 && demangled != nullptr ? juce::String(demangled) : juce::String(symbol.dli_sname);
    std::free(demangled);
    return name;
}
} // namespace

namespace CrashCapture
{
// Returns false, changing no state, if already installed or if the directory cannot be created and
// restricted to its owner. The state is filled before the handlers are registered, so a crash
// right after registration finds complete tables.
bool install(const juce::File& database, const juce::String& release)
{
    const std::lock_guard lock(writerLock());
    auto& s = state();
    if (s.installed.load())
        return false;
    if (!database.createDirectory() || ::chmod(database.getFullPathName().toRawUTF8(), 0700) != 0)
        return false;
    copyCut(s.database, sizeof(s.database), database.getFullPathName());
    copyCut(s.release, sizeof(s.release), release);
    // A fresh start: nothing of an earlier client in this process.
    for (auto& slot : s.crumbs)
        slot.text[0] = 0;
    s.nextCrumb = 0;
    s.scopes[0][0] = s.scopes[1][0] = 0;
    // The table is a snapshot of this moment. Libraries loaded later are not in it, and their
    // frames are recorded with absolute addresses.
    s.moduleCount = 0;
    dl_iterate_phdr(&collectModule, &s);
    // The first backtrace loads the unwinder; it must not happen inside the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);
    s.handling = 0;
    for (int i = 0; i < kSignalCount; ++i)
    {
        struct sigaction action
        {
        };
        action.sa_sigaction = &onFatalSignal;
        // SA_SIGINFO selects the three-argument handler. SA_ONSTACK uses an alternate stack where
        // the thread has set one up, which a stack overflow needs because the normal stack is then
        // full.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &s.previous[i]);
    }
    s.installed = true;
    return true;
}

// Restores the earlier actions and does nothing when not installed. The collected state stays
// until the next install clears it.
void uninstall()
{
    const std::lock_guard lock(writerLock());
    auto& s = state();
    if (!s.installed.load())
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s.previous[i], nullptr);
    s.installed = false;
}

bool isInstalled()
{
    return state().installed.load();
}

// Takes no lock: the atomic counter hands out the slot, and the oldest crumb is overwritten once
// the ring is full. Type and text share one field of at most 199 bytes, with a tab between them
// for eventOfRecord to split at.
void noteBreadcrumb(const juce::String& type, const juce::String& text)
{
    auto& s = state();
    auto& slot = s.crumbs[s.nextCrumb.fetch_add(1) % kCrumbs];
    slot.sequence.fetch_add(1);
    slot.seconds = juce::Time::currentTimeMillis() / 1000;
    copyCut(slot.text, kCrumbBytes, type + "\t" + text);
    slot.sequence.fetch_add(1);
}

// Replaces the whole scope rather than adding to it, so an empty list with an empty user id clears
// it.
void noteScope(const std::vector<std::pair<juce::String, juce::String>>& tags, const juce::String& userId)
{
    const std::lock_guard lock(writerLock());
    auto& s = state();
    const int next = 1 - (s.currentScope.load() & 1);
    juce::String text;
    // An equals sign is blanked in the key but kept in the value, because the reader splits at the
    // first one.
    for (const auto& [key, value] : tags)
        text << "tag " << key.replaceCharacters("\r\n=", "   ") << "=" << value.replaceCharacters("\r\n", "  ") << "\n";
    if (userId.isNotEmpty())
        text << "user " << userId.replaceCharacters("\r\n", "  ") << "\n";
    // Whole lines only: a cut one would run into the next field.
    auto bytes = text.toStdString();
    // Searching back from byte 2046 leaves at most 2047 bytes including the line end, plus the
    // terminator. The user line comes last, so it is the first to be dropped.
    if (bytes.size() >= kScopeBytes)
        bytes = bytes.substr(0, bytes.rfind('\n', kScopeBytes - 2) + 1);
    std::memcpy(s.scopes[next], bytes.c_str(), bytes.size() + 1);
    // Switched after the copy is finished, so a crash during the copy still reads the previous
    // scope.
    s.currentScope = next;
}

// Records the caller's own stack without a crash. It leaves the handling flag alone, so a real
// signal afterwards still writes its record.
void writeRecordNow(int signal)
{
    void* frames[kFrames];
    const int count = backtrace(frames, kFrames);
    writeRecord(signal, frames, count);
}

juce::Array<juce::File> storedRecords(const juce::File& database)
{
    auto files = database.findChildFiles(juce::File::findFiles, false, "crash-*.rec");
    // By the time in the name, then the rest.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  // Number parsing stops at the first dash, so "1700000000-4242-0.rec" compares as
                  // 1700000000.
                  const auto ta = a.getFileName().fromFirstOccurrenceOf("crash-", false, false).getLargeIntValue();
                  const auto tb = b.getFileName().fromFirstOccurrenceOf("crash-", false, false).getLargeIntValue();
                  return ta != tb ? ta < tb : a.getFileName() < b.getFileName();
              });
    return files;
}

// Records are sorted oldest first, so the front goes: five records with keep at 3 lose the first
// two. If there are no more than keep, none is deleted.
void trimStoredRecords(const juce::File& database, int keep)
{
    auto records = storedRecords(database);
    for (int i = 0; i < records.size() - keep; ++i)
        records.getReference(i).deleteFile();
    // Half-written ones of a crash inside the handler itself.
    for (const auto& partial : database.findChildFiles(juce::File::findFiles, false, "crash-*.tmp"))
        partial.deleteFile();
}

// Returns a void var for a file over 1 MiB and for a record without a signal or release. Lines
// with an unknown key are ignored.
juce::var eventOfRecord(const juce::File& record)
{
    if (record.getSize() > (1 << 20))
        return {};
    juce::StringArray lines;
    lines.addLines(record.loadFileAsString());
    int signal = 0;
    juce::int64 seconds = 0;
    juce::String release, userId;
    auto* tags = new juce::DynamicObject();
    // Holds a reference from the start, so the tags object is also released on the early return
    // below.
    const juce::var tagsVar(tags);
    juce::Array<juce::var> crumbs, frames;
    juce::StringArray modules;
    for (const auto& line : lines)
    {
        const auto key = line.upToFirstOccurrenceOf(" ", false, false);
        const auto value = line.fromFirstOccurrenceOf(" ", false, false);
        if (key == "signal")
            signal = value.getIntValue();
        else if (key == "time")
            seconds = value.getLargeIntValue();
        else if (key == "release")
            release = value;
        else if (key == "user")
            userId = value;
        else if (key == "tag" && value.containsChar('='))
            tags->setProperty(value.upToFirstOccurrenceOf("=", false, false),
                              value.fromFirstOccurrenceOf("=", false, false));
        else if (key == "crumb")
        {
            auto* crumb = new juce::DynamicObject();
            // "1700000000 nav\topened" splits into the time, the type "nav" and the message
            // "opened".
            const auto rest = value.fromFirstOccurrenceOf(" ", false, false);
            crumb->setProperty("timestamp", value.upToFirstOccurrenceOf(" ", false, false).getLargeIntValue());
            crumb->setProperty("type", rest.upToFirstOccurrenceOf("\t", false, false));
            crumb->setProperty("message", rest.fromFirstOccurrenceOf("\t", false, false));
            crumbs.add(juce::var(crumb));
        }
        else if (key == "module")
        {
            const int index = value.getIntValue();
            // Pads with empty names so that the list position equals the recorded number even when
            // lines are missing. The kModules limit keeps a damaged number from growing the list
            // without end.
            while (modules.size() <= index && index < kModules)
                modules.add({});
            if (index >= 0 && index < kModules)
                modules.set(index, value.fromFirstOccurrenceOf(" ", false, false));
        }
        else if (key == "frame")
            frames.add(value);
    }
    // A record written with an empty release ends here too, so install needs a non-empty one for
    // its records to become events.
    if (signal == 0 || release.isEmpty())
        return {};

    // The service wants the outermost frame first.
    juce::Array<juce::var> stack;
    // backtrace lists the innermost frame first, so the loop runs backwards; with no frames it
    // does not run at all.
    for (int i = frames.size(); --i >= 0;)
    {
        const auto text = frames[i].toString();
        auto* frame = new juce::DynamicObject();
        const auto moduleText = text.upToFirstOccurrenceOf(" ", false, false);
        const auto offset = static_cast<std::uintptr_t>(text.fromFirstOccurrenceOf(" ", false, false).getHexValue64());
        if (moduleText == "-")
            frame->setProperty("instruction_addr", "0x" + juce::String::toHexString(static_cast<juce::int64>(offset)));
        else
        {
            // A number outside the list yields an empty name, which matches no loaded module, so
            // the frame goes without a function name.
            const auto module = modules[moduleText.getIntValue()];
            frame->setProperty("package", module);
            frame->setProperty("instruction_addr", "0x" + juce::String::toHexString(static_cast<juce::int64>(offset)));
            frame->setProperty("addr_mode", "rel:" + moduleText);
            const auto name = symbolAt(module, offset);
            if (name.isNotEmpty())
                frame->setProperty("function", name);
        }
        stack.add(juce::var(frame));
    }

    auto* event = new juce::DynamicObject();
    const juce::var eventVar(event);
    event->setProperty("event_id", CrashReportEnvelope::newEventId());
    // The record holds whole seconds, while juce::Time counts milliseconds.
    event->setProperty("timestamp", CrashReportEnvelope::timestamp(juce::Time(seconds * 1000)));
    event->setProperty("platform", "native");
    event->setProperty("level", "fatal");
    event->setProperty("release", release);
    event->setProperty("tags", tagsVar);
    if (userId.isNotEmpty())
    {
        auto* user = new juce::DynamicObject();
        user->setProperty("id", userId);
        event->setProperty("user", juce::var(user));
    }
    auto* breadcrumbs = new juce::DynamicObject();
    breadcrumbs->setProperty("values", crumbs);
    event->setProperty("breadcrumbs", juce::var(breadcrumbs));

    auto* mechanism = new juce::DynamicObject();
    mechanism->setProperty("type", "signalhandler");
    mechanism->setProperty("handled", false);
    auto* stacktrace = new juce::DynamicObject();
    stacktrace->setProperty("frames", stack);
    auto* exception = new juce::DynamicObject();
    exception->setProperty("type", signalName(signal));
    exception->setProperty("value", "Fatal signal " + juce::String(signal) + " (" + signalName(signal) + ")");
    exception->setProperty("mechanism", juce::var(mechanism));
    exception->setProperty("stacktrace", juce::var(stacktrace));
    auto* exceptions = new juce::DynamicObject();
    // Like the breadcrumbs, the exception list is wrapped in an object under "values", here with a
    // single entry.
    exceptions->setProperty("values", juce::Array<juce::var>{juce::var(exception)});
    event->setProperty("exception", juce::var(exceptions));
    return eventVar;
}
} // namespace CrashCapture
