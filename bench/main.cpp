// The speed of the entity database on the reference project, measured beside the yardstick in one run, and
// a table of every figure against its target.
//
//     vorl_bench [--objects=N] [--workdir=DIR] [--min-time=S] [--repetitions=R] [--keep] [--million]
//                [--no-instructions] [benchmark options]
//
// The reference project is written afresh at N objects (100,000 by default) and at a tenth of that, into a
// new directory under DIR (the current directory by default), which is removed at the end unless --keep.
// Each benchmark runs R times (5 by default) for at least S seconds (2 by default), the repetitions of all
// benchmarks in random order; the table takes the median, since the machine may be shared. Opening is also
// measured R times in new processes, each side in turn, and that process's memory is the memory row.
//
// With --million the reference project is also written at a million objects, and a second table shows how the
// time and memory of opening, reading every object's values and saving grow from N to it.
//
// Beside the times stand the instructions of opening, reading every object's values and the check at a tenth
// of N, each side counted by callgrind in a process of its own, which a shared machine does not disturb
// (--no-instructions leaves them out; without valgrind they are not measured).

#include "creation.h"
#include "formula.h"
#include "ifdata.h"
#include "kestrin/filesystem.h"
#include "organisation.h"
#include "ormside.h"
#include "types.h"
#include "vorl/check.h"
#include "vorl/project.h"
#include "vorl/vorl.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORL_BENCH_EMPTY_PROJECT
#error "VORL_BENCH_EMPTY_PROJECT names the empty project of the source tree"
#endif

namespace fs = JbFileSystem;
using namespace bench;

namespace {

struct Options {
    std::uint32_t objects = 100000;
    std::string workParent = ".";
    double minTime = 2.0;
    int repetitions = 5;
    bool keep = false;
    bool million = false;
    bool instructions = true;
};

constexpr std::uint32_t millionObjects = 1000000;

/// One size of the reference project, in both forms.
struct Prepared {
    std::uint32_t objects = 0;
    Content content;
    std::string project, xml, xmlCopy;
};

// ------------------------------------------------------------------------------------------------------------
// Opening in a new process, as a user opens a project: nothing freed by earlier work is handed out again, and
// neither the memory nor the time of opening hides behind it.

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytes() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

int OpenInChild(const std::string& side, const std::string& path) {
    std::size_t resident = ResidentBytes(), heap = HeapBytes();
    auto start = std::chrono::steady_clock::now();
    bool ok = false;
    std::string error;
    // Both are left open at exit on purpose: the figure is what stays in memory while they are in use.
    if (side == "ormlib") {
        auto* db = new Database;
        ok = db->Open(path);
        error = db->notification.messages;
    } else {
        auto* xml = new XmlProject;
        ok = OpenXml(path, *xml, error);
    }
    if (!ok) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%zu %zu %.9f\n", ResidentBytes() - resident, HeapBytes() - heap, took.count());
    std::fflush(stdout);
    _exit(0);
}

struct Memory {
    std::size_t resident = 0, heap = 0;
    double seconds = 0;
    bool ok = false;
};

Memory OpenInNewProcess(const std::string& side, const std::string& path) {
    Memory m;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return m;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        const char* args[] = {"vorl_bench", "--open-child", side.c_str(), path.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return m;
    m.ok = std::sscanf(out.c_str(), "%zu %zu %lf", &m.resident, &m.heap, &m.seconds) == 3;
    return m;
}

/// The opens in new processes: the median time of each side and size, and the memory of the whole.
struct FreshOpens {
    double ormlib[2] = {-1, -1}, yardstick[2] = {-1, -1}; // a tenth, the whole
    Memory ormMemory, xmlMemory;
};

double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

FreshOpens OpenInNewProcesses(const Prepared& tenth, const Prepared& whole, int repetitions) {
    FreshOpens f;
    std::vector<double> times[2][2];
    const Prepared* sizes[2] = {&tenth, &whole};
    // The two sides take turns, so that a change in the machine's load falls on both.
    for (int r = 0; r < repetitions; ++r)
        for (int s = 0; s < 2; ++s) {
            Memory orm = OpenInNewProcess("ormlib", sizes[s]->project);
            Memory xml = OpenInNewProcess("yardstick", sizes[s]->xml);
            if (orm.ok)
                times[0][s].push_back(orm.seconds);
            if (xml.ok)
                times[1][s].push_back(xml.seconds);
            if (s == 1) {
                f.ormMemory = orm;
                f.xmlMemory = xml;
            }
        }
    for (int s = 0; s < 2; ++s) {
        f.ormlib[s] = Median(times[0][s]);
        f.yardstick[s] = Median(times[1][s]);
    }
    return f;
}

// ------------------------------------------------------------------------------------------------------------
// The benchmarks

void OpenOrmlib(benchmark::State& state, const Prepared* p) {
    for (auto _ : state) {
        auto db = std::make_unique<Database>();
        if (!db->Open(p->project)) {
            state.SkipWithError(db->notification.messages.c_str());
            break;
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

void OpenYardstick(benchmark::State& state, const Prepared* p) {
    std::string error;
    for (auto _ : state) {
        auto xml = std::make_unique<XmlProject>();
        if (!OpenXml(p->xml, *xml, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        xml.reset();
        state.ResumeTiming();
    }
}

// Saves after changing one unit (`every` false) or each unit, so that the save has that much to write.
void SaveOrmlib(benchmark::State& state, const Prepared* p, bool every) {
    Database db;
    if (!db.Open(p->project)) {
        state.SkipWithError(db.notification.messages.c_str());
        return;
    }
    auto units = static_cast<std::uint32_t>(p->content.units.size());
    std::uint32_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (every)
            for (std::uint32_t u = 0; u < units; ++u)
                EditUnit(db, p->content, u);
        else
            EditUnit(db, p->content, turn++ % units);
        state.ResumeTiming();
        if (!db.Save()) {
            state.SkipWithError(db.notification.messages.c_str());
            break;
        }
    }
}

void SaveYardstick(benchmark::State& state, const Prepared* p) {
    XmlProject xml;
    std::string error;
    if (!OpenXml(p->xml, xml, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        if (!SaveXml(xml, p->xmlCopy, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
}

// A name that no configuration unit has, so that the lookup compares it with every unit of the project.
void LookUpConfUnit(benchmark::State& state, const Prepared* p) {
    Database db;
    if (!db.Open(p->project)) {
        state.SkipWithError(db.notification.messages.c_str());
        return;
    }
    const JbSymbol missing = JbSymbol::Intern("no such unit");
    for (auto _ : state) {
        KvConfigurationUnit unit = db.project.GetConfUnit(missing, false);
        benchmark::DoNotOptimize(unit);
    }
    state.counters["units"] = static_cast<double>(ConfigurationUnits(db));
}

// What an application reads of every object: its conversion, format, unit and address, and the physical value
// of each of its initial values.
void ReadEveryObject(const Database& db) {
    double sum = 0.0;
    std::size_t texts = 0;
    for (auto it = db.project.InstrEntityBegin(); it != db.project.InstrEntityEnd(); it.Next()) {
        const KvInstrEntity entity = it.Get();
        KvIConversion conv;
        entity.GetSemIConversion(conv);
        std::string format;
        entity.GetSemIFormat(format, false, KvNumFormat::FormatReal);
        KvPhysUnit unit;
        if (entity.GetSemPhysUnit(unit))
            texts += unit.InstanceName().Text().size();
        std::uint32_t address = 0;
        std::int32_t bit = 0;
        if (KvNavigator(entity).CalculateAddress(address, bit))
            sum += address;
        KvIValues values;
        if (entity.GetSemIValues(values, false))
            for (std::int32_t i = 0; i < values.GetInternalSize(); ++i)
                sum += conv.HexToPhys(values.GetInternalElem(i));
        texts += format.size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(texts);
}

void ReadPhysicalValues(benchmark::State& state, const Prepared* p) {
    Database db;
    if (!db.Open(p->project)) {
        state.SkipWithError(db.notification.messages.c_str());
        return;
    }
    for (auto _ : state)
        ReadEveryObject(db);
}

// The whole-project check at levels 1 and 2, without repair, as an application runs it before a release.
int CheckEveryObject(Database& db) {
    return db.project.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, KvICheckOptions(), false);
}

void CheckProject(benchmark::State& state, const Prepared* p) {
    Database db;
    if (!db.Open(p->project)) {
        state.SkipWithError(db.notification.messages.c_str());
        return;
    }
    // The findings are reported and counted, not refused: a check that finds something still ran whole.
    Counting counting;
    db.project.SetNotification(&counting);
    for (auto _ : state) {
        counting.findings = 0;
        int answer = CheckEveryObject(db);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["findings"] = static_cast<double>(counting.findings);
}

// ------------------------------------------------------------------------------------------------------------
// Instructions: each counted operation runs in a process of its own under callgrind, which counts only what runs
// inside vorl_bench_counted (--toggle-collect), so that the open before the values and the check is left out.

/// What one counting process does: open the project (`db` is null) or the yardstick (`xml`), or read every
/// object's values or check the project open in `db`.
struct CountJob {
    std::string row, path;
    Database* db = nullptr;
};

} // namespace

// Out of line and unmangled, so that callgrind can be told its name.
extern "C" __attribute__((noinline)) int vorl_bench_counted(const void* counted) {
    const auto& job = *static_cast<const CountJob*>(counted);
    if (job.row == "open") {
        // Left open, as OpenInChild leaves it: freeing it is not part of opening.
        auto* db = new Database;
        return db->Open(job.path) ? 0 : 1;
    }
    if (job.row == "yardstick open") {
        auto* xml = new XmlProject;
        std::string error;
        return OpenXml(job.path, *xml, error) ? 0 : 1;
    }
    if (job.row == "physical values") {
        ReadEveryObject(*job.db);
        return 0;
    }
    if (job.row == "check") {
        Counting counting;
        job.db->project.SetNotification(&counting);
        CheckEveryObject(*job.db);
        return 0;
    }
    return 2;
}

namespace {

int CountInChild(const std::string& row, const std::string& path) {
    CountJob job{row, path};
    Database db;
    if (row == "physical values" || row == "check") {
        if (!db.Open(path)) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), db.notification.messages.c_str());
            return 1;
        }
        job.db = &db;
    }
    int status = vorl_bench_counted(&job);
    std::fflush(stdout);
    _exit(status);
}

/// The instructions of `row` on `path` as callgrind counts them, its output written beside `path`; negative
/// when they could not be counted (no valgrind, or the operation failed).
double CountInstructions(const std::string& row, const std::string& path) {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';
    std::string out = path + ".callgrind";
    std::string outOption = "--callgrind-out-file=" + out;
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const char* args[] = {"valgrind",
                              "--tool=callgrind",
                              "--collect-atstart=no",
                              "--toggle-collect=vorl_bench_counted",
                              outOption.c_str(),
                              self,
                              "--count-child",
                              row.c_str(),
                              path.c_str(),
                              nullptr};
        execvp("valgrind", const_cast<char* const*>(args));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // The totals of the events, of which the first and here the only one is the instructions.
    std::ifstream in(out);
    double total = -1;
    for (std::string line; std::getline(in, line);)
        for (const char* key : {"totals: ", "summary: "})
            if (line.rfind(key, 0) == 0)
                total = std::strtod(line.c_str() + std::strlen(key), nullptr);
    fs::RemoveFile(out);
    return total;
}

/// The instruction counts of the tenth; negative where not measured.
struct Instructions {
    std::uint32_t objects = 0;
    double open = -1, values = -1, check = -1, yardstickOpen = -1;
};

Instructions CountAll(const Prepared& p) {
    Instructions n;
    n.objects = p.objects;
    n.open = CountInstructions("open", p.project);
    n.values = CountInstructions("physical values", p.project);
    n.check = CountInstructions("check", p.project);
    n.yardstickOpen = CountInstructions("yardstick open", p.xml);
    return n;
}

std::string Name(const char* row, const char* side, const Prepared& p) {
    return std::string(row) + "/" + side + "/" + std::to_string(p.objects);
}

// The rows that every size measures on both sides: opening and saving every unit.
template <class SetUp> void RegisterOpenAndSave(const Prepared& p, const SetUp& setUp) {
    setUp(benchmark::RegisterBenchmark(Name("open", "ormlib", p).c_str(), OpenOrmlib, &p));
    setUp(benchmark::RegisterBenchmark(Name("open", "yardstick", p).c_str(), OpenYardstick, &p));
    setUp(benchmark::RegisterBenchmark(Name("save every unit", "ormlib", p).c_str(), SaveOrmlib, &p, true));
    setUp(benchmark::RegisterBenchmark(Name("save every unit", "yardstick", p).c_str(), SaveYardstick, &p));
}

// At a million objects each run takes seconds, so each benchmark runs once per repetition.
void RegisterMillion(const Prepared& p, const Options& options) {
    auto setUp = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        if (options.repetitions > 1)
            b->Repetitions(options.repetitions)->DisplayAggregatesOnly(true);
    };
    RegisterOpenAndSave(p, setUp);
    setUp(benchmark::RegisterBenchmark(Name("physical values", "ormlib", p).c_str(), ReadPhysicalValues, &p));
}

void Register(const Prepared& p, const Options& options) {
    auto setUp = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(options.minTime);
        if (options.repetitions > 1)
            b->Repetitions(options.repetitions)->DisplayAggregatesOnly(true);
    };
    RegisterOpenAndSave(p, setUp);
    setUp(benchmark::RegisterBenchmark(Name("save one edit", "ormlib", p).c_str(), SaveOrmlib, &p, false));
    setUp(benchmark::RegisterBenchmark(Name("GetConfUnit", "ormlib", p).c_str(), LookUpConfUnit, &p));
    setUp(benchmark::RegisterBenchmark(Name("physical values", "ormlib", p).c_str(), ReadPhysicalValues, &p));
    setUp(benchmark::RegisterBenchmark(Name("check", "ormlib", p).c_str(), CheckProject, &p));
}

/// Passes the runs on to the console and keeps the time of each, in seconds: the median of the repetitions,
/// or the single run.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            double seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (r.run_type == Run::RT_Iteration)
                samples_[r.run_name.function_name].push_back(seconds);
            else if (r.aggregate_name == "median")
                medians_[r.run_name.function_name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// Negative when the benchmark did not run.
    double Seconds(const std::string& name) const {
        if (auto median = medians_.find(name); median != medians_.end())
            return median->second;
        auto found = samples_.find(name);
        if (found == samples_.end())
            return -1;
        std::vector<double> s = found->second;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
};

// ------------------------------------------------------------------------------------------------------------
// The table

std::string Figure(double value, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, value >= 100 ? "%.0f %s" : value >= 10 ? "%.1f %s" : "%.2f %s", value, unit);
    return buffer;
}

std::string Time(double seconds) {
    if (seconds < 0)
        return "not run";
    if (seconds < 1e-3)
        return Figure(seconds * 1e6, "us");
    if (seconds < 1)
        return Figure(seconds * 1e3, "ms");
    return Figure(seconds, "s");
}

struct Row {
    std::string label, measured, yardstick;
    double ratio;
    double target;
    std::string targetText;
    /// The ratio of the instructions, where they are counted.
    std::string instructions;
};

void PrintTable(const std::vector<Row>& rows, const std::string& heading) {
    std::printf("\n%s\n\n", heading.c_str());
    std::printf("%-40s %-22s %-22s %-10s %-22s %-8s %s\n", "row", "Ormlib", "yardstick", "ratio", "target", "",
                "instructions");
    for (const Row& r : rows) {
        bool ran = r.ratio >= 0;
        std::string ratio = ran ? Figure(r.ratio, "x") : "-";
        const char* verdict = !ran ? "not run" : r.ratio <= r.target ? "ok" : "MISS";
        std::printf("%-40s %-22s %-22s %-10s %-22s %-8s %s\n", r.label.c_str(), r.measured.c_str(), r.yardstick.c_str(),
                    ratio.c_str(), r.targetText.c_str(), verdict, r.instructions.c_str());
    }
}

double Ratio(double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; }

std::string InstructionRatio(double ours, double yardstick) {
    double ratio = Ratio(ours, yardstick);
    return ratio < 0 ? std::string("not measured") : Figure(ratio, "x");
}

std::vector<Row> Rows(const Collector& c, const Prepared& tenth, const Prepared& whole, const FreshOpens& fresh,
                      const Instructions& n) {
    auto t = [&](const char* row, const char* side, const Prepared& p) { return c.Seconds(Name(row, side, p)); };
    std::vector<Row> rows;
    // A user opens a project in a new process; opened again in the same process, the allocator hands out
    // what the last open freed, which flatters the side that keeps its memory.
    rows.push_back({"open, in a new process", Time(fresh.ormlib[1]), Time(fresh.yardstick[1]),
                    Ratio(fresh.ormlib[1], fresh.yardstick[1]), 0.8, "0.8 x yardstick open",
                    InstructionRatio(n.open, n.yardstickOpen)});
    double open = t("open", "ormlib", whole), openXml = t("open", "yardstick", whole);
    rows.push_back({"open, again in one process", Time(open), Time(openXml), Ratio(open, openXml), 1,
                    "1 x yardstick open", InstructionRatio(n.open, n.yardstickOpen)});
    const Memory& ormMemory = fresh.ormMemory;
    const Memory& xmlMemory = fresh.xmlMemory;

    double perObject = static_cast<double>(whole.objects);
    auto kib = [&](const Memory& m) {
        return m.ok ? Figure(static_cast<double>(m.resident) / perObject / 1024, "KiB/object") : std::string("failed");
    };
    // The ratio is that of the figure to its target, 1.25 KiB an object.
    rows.push_back({"memory once open (resident)", kib(ormMemory), kib(xmlMemory),
                    ormMemory.ok ? static_cast<double>(ormMemory.resident) / perObject / 1280 : -1, 1,
                    "1.25 KiB/object", ""});

    double all = t("save every unit", "ormlib", whole), saveXml = t("save every unit", "yardstick", whole);
    rows.push_back({"save of every unit", Time(all), Time(saveXml), Ratio(all, saveXml), 2, "2 x yardstick save", ""});
    double one = t("save one edit", "ormlib", whole);
    rows.push_back(
        {"save after one edit", Time(one), Time(saveXml), Ratio(one, saveXml), 0.2, "0.2 x yardstick save", ""});

    double physical = t("physical values", "ormlib", whole);
    rows.push_back({"physical values, format, unit, address", Time(physical), Time(openXml), Ratio(physical, openXml),
                    1, "1 x yardstick open", InstructionRatio(n.values, n.yardstickOpen)});
    double check = t("check", "ormlib", whole);
    rows.push_back({"whole-project check, levels 1 and 2", Time(check), Time(openXml), Ratio(check, openXml), 2.5,
                    "2.5 x yardstick open", InstructionRatio(n.check, n.yardstickOpen)});
    // The yardstick's XML holds no interface data, so that this row asks more than the one above.
    double checkIfData = t("check with interface data", "ormlib", whole);
    rows.push_back({"check, a tenth with interface data", Time(checkIfData), Time(openXml), Ratio(checkIfData, openXml),
                    2.5, "2.5 x yardstick open", ""});
    double create = t("create", "ormlib", whole);
    rows.push_back({"creating it with Create and the setters", Time(create), Time(openXml), Ratio(create, openXml), 3,
                    "3 x yardstick open", ""});
    double formula = c.Seconds("formula/nimbex"), formulaYardstick = c.Seconds("formula/yardstick");
    rows.push_back({"a formula's evaluation", Time(formula), Time(formulaYardstick), Ratio(formula, formulaYardstick),
                    1, "1 x muparser", ""});

    auto growth = [&](const char* label, const char* row, bool yardstick) {
        double small = t(row, "ormlib", tenth), large = t(row, "ormlib", whole);
        std::string xml = "-";
        if (yardstick)
            xml = Time(t(row, "yardstick", tenth)) + " -> " + Time(t(row, "yardstick", whole));
        rows.push_back({label, Time(small) + " -> " + Time(large), xml, Ratio(large, small), 15, "15 x", ""});
    };
    rows.push_back({"growth of open, in a new process", Time(fresh.ormlib[0]) + " -> " + Time(fresh.ormlib[1]),
                    Time(fresh.yardstick[0]) + " -> " + Time(fresh.yardstick[1]),
                    Ratio(fresh.ormlib[1], fresh.ormlib[0]), 15, "15 x", ""});
    growth("growth of open, again in one process", "open", true);
    growth("growth of save of every unit", "save every unit", true);
    growth("growth of save after one edit", "save one edit", false);
    growth("growth of physical values", "physical values", false);
    growth("growth of creating it", "create", false);
    growth("growth of the check", "check", false);
    growth("growth of the check with interface data", "check with interface data", false);
    growth("growth of a function's local functions", "check local functions", false);
    growth("growth of the log files of components", "check log files", false);
    growth("growth of an editor list's check", "check editor list", false);
    growth("growth of an editor list's repair", "repair editor list", false);
    growth("growth of a C file's check", "check C file", false);
    growth("growth of a C file's sort", "sort C file", false);
    growth("growth of one conversion's users", "one shared conversion", false);
    growth("growth of an enumeration's conversion", "enum conversion", false);
    growth("growth of an enum's check", "check enum", false);
    growth("growth of a type's instances' check", "check type instances", false);
    // The lookup visits the configuration units alone: it grows with their number, not with the objects'.
    growth("growth of GetConfUnit", "GetConfUnit", false);
    return rows;
}

// From the reference project to a million objects: each figure's growth beside the growth of the size, and the
// memory per object at both sizes.
std::vector<Row> MillionRows(const Collector& c, const Prepared& whole, const Prepared& million,
                             const FreshOpens& fresh, const Memory& ormMillion, const Memory& xmlMillion) {
    std::vector<Row> rows;
    const double size = static_cast<double>(million.objects) / whole.objects;
    char target[64];
    std::snprintf(target, sizeof target, "%.0f x (size %.0f x)", 1.5 * size, size);
    auto growth = [&](const std::string& label, double small, double large, double xmlSmall, double xmlLarge) {
        std::string xml = xmlSmall < 0 && xmlLarge < 0 ? "-" : Time(xmlSmall) + " -> " + Time(xmlLarge);
        rows.push_back({label, Time(small) + " -> " + Time(large), xml, Ratio(large, small), 1.5 * size, target, ""});
    };
    auto t = [&](const char* row, const char* side, const Prepared& p) { return c.Seconds(Name(row, side, p)); };
    growth("growth of open, in a new process", fresh.ormlib[1], ormMillion.ok ? ormMillion.seconds : -1,
           fresh.yardstick[1], xmlMillion.ok ? xmlMillion.seconds : -1);
    for (const char* row : {"open", "save every unit"})
        growth(std::string("growth of ") + row, t(row, "ormlib", whole), t(row, "ormlib", million),
               t(row, "yardstick", whole), t(row, "yardstick", million));
    growth("growth of physical values", t("physical values", "ormlib", whole), t("physical values", "ormlib", million),
           -1, -1);
    auto kib = [](const Memory& m, const Prepared& p) {
        return m.ok ? static_cast<double>(m.resident) / p.objects / 1024 : -1;
    };
    auto memory = [&](const Memory& small, const Memory& large) {
        return Figure(kib(small, whole), "KiB") + " -> " + Figure(kib(large, million), "KiB");
    };
    rows.push_back({"memory once open, per object (resident)", memory(fresh.ormMemory, ormMillion),
                    memory(fresh.xmlMemory, xmlMillion), Ratio(kib(ormMillion, million), kib(fresh.ormMemory, whole)),
                    1.5, "1.5 x per object", ""});
    return rows;
}

// What the rows leave out: the instructions counted, the heap behind the resident figure, and the edit's save
// beside the whole save.
void PrintNotes(const Collector& c, const Prepared& whole, const Memory& ormMemory, const Memory& xmlMemory,
                const Instructions& n) {
    auto count = [](double instructions) {
        return instructions < 0 ? std::string("not measured") : Figure(instructions / 1e6, "M");
    };
    std::printf("\ninstructions at %u objects (callgrind, one process each): open %s, physical values %s, check %s; "
                "yardstick open %s\n",
                n.objects, count(n.open).c_str(), count(n.values).c_str(), count(n.check).c_str(),
                count(n.yardstickOpen).c_str());
    auto perObject = [&](const Memory& m) {
        return Figure(static_cast<double>(m.heap) / whole.objects / 1024, "KiB/object");
    };
    if (ormMemory.ok && xmlMemory.ok)
        std::printf("heap taken from the allocator once open (its large blocks whole, touched or not): Ormlib %s, "
                    "yardstick %s\n",
                    perObject(ormMemory).c_str(), perObject(xmlMemory).c_str());
    double one = c.Seconds(Name("save one edit", "ormlib", whole));
    double all = c.Seconds(Name("save every unit", "ormlib", whole));
    if (one >= 0 && all > 0)
        std::printf("save after one edit: %.1f %% of Ormlib's save of every unit\n", 100 * one / all);
}

// ------------------------------------------------------------------------------------------------------------
// Preparing

bool Prepare(Prepared& p, std::uint32_t objects, const std::string& work) {
    p.objects = objects;
    p.content = MakeContent(objects);
    std::string stem = work + "/reference-" + std::to_string(objects);
    p.project = stem;
    p.xml = stem + ".xml";
    p.xmlCopy = stem + "-saved.xml";
    std::string error;
    if (!WriteProject(p.content, VORL_BENCH_EMPTY_PROJECT, p.project, error) || !WriteXml(p.content, p.xml, error)) {
        std::fprintf(stderr, "vorl_bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::uint64_t FileBytes(const std::string& file) {
    std::string content;
    return fs::ReadFile(file, content) ? content.size() : 0;
}

std::uint64_t FilesBytes(const std::string& directory) {
    std::vector<fs::DirectoryEntry> entries;
    std::uint64_t total = 0;
    if (fs::ListDirectory(directory, entries))
        for (const fs::DirectoryEntry& e : entries)
            if (!e.isDirectory)
                total += FileBytes(directory + "/" + e.name);
    return total;
}

double Mebibytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

bool ParseOptions(int& argc, char** argv, Options& options) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view prefix) { return std::string(a.substr(prefix.size())); };
        if (a.rfind("--objects=", 0) == 0) {
            options.objects = static_cast<std::uint32_t>(std::strtoul(value("--objects=").c_str(), nullptr, 10));
            if (options.objects < 10 * objectsPerUnit || options.objects % (10 * objectsPerUnit) != 0) {
                std::fprintf(stderr, "vorl_bench: --objects takes a multiple of %u\n", 10 * objectsPerUnit);
                return false;
            }
        } else if (a.rfind("--workdir=", 0) == 0) {
            options.workParent = value("--workdir=");
        } else if (a.rfind("--min-time=", 0) == 0) {
            options.minTime = std::strtod(value("--min-time=").c_str(), nullptr);
        } else if (a.rfind("--repetitions=", 0) == 0) {
            options.repetitions = std::max(1, std::atoi(value("--repetitions=").c_str()));
        } else if (a == "--keep") {
            options.keep = true;
        } else if (a == "--million") {
            options.million = true;
        } else if (a == "--no-instructions") {
            options.instructions = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--open-child") == 0)
        return OpenInChild(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--count-child") == 0)
        return CountInChild(argv[2], argv[3]);
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    // Unless told otherwise, the repetitions of the two sides alternate, so that a change in the machine's
    // load falls on both.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool interleaveGiven = false;
    for (char* a : args)
        interleaveGiven |= std::string_view(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!interleaveGiven)
        args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    std::string pattern = fs::Absolute(options.workParent) + "/vorl-bench.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        std::perror("vorl_bench: cannot make the working directory");
        return 1;
    }
    std::string work = buffer.data();

    Prepared tenth, whole;
    std::fprintf(stderr, "writing the reference project at %u and %u objects in %s\n", options.objects / 10,
                 options.objects, work.c_str());
    int status = 1;
    if (Prepare(tenth, options.objects / 10, work) && Prepare(whole, options.objects, work)) {
        FreshOpens fresh = OpenInNewProcesses(tenth, whole, options.repetitions);
        Instructions instructions;
        if (options.instructions) {
            std::fprintf(stderr, "counting the instructions at %u objects\n", tenth.objects);
            instructions = CountAll(tenth);
        }
        Prepared million;
        Memory ormMillion, xmlMillion;
        if (options.million) {
            std::fprintf(stderr, "writing the reference project at %u objects\n", millionObjects);
            if (!Prepare(million, millionObjects, work))
                options.million = false;
        }
        if (options.million) {
            ormMillion = OpenInNewProcess("ormlib", million.project);
            xmlMillion = OpenInNewProcess("yardstick", million.xml);
            RegisterMillion(million, options);
        }
        Register(tenth, options);
        Register(whole, options);
        RegisterOrganisation(tenth.objects, work, options.minTime, options.repetitions);
        RegisterOrganisation(whole.objects, work, options.minTime, options.repetitions);
        RegisterTypes(tenth.objects, work, options.minTime, options.repetitions);
        RegisterTypes(whole.objects, work, options.minTime, options.repetitions);
        RegisterInterfaceData(tenth.content, tenth.project, options.minTime, options.repetitions);
        RegisterInterfaceData(whole.content, whole.project, options.minTime, options.repetitions);
        RegisterCreation(&tenth.content, work, options.minTime, options.repetitions);
        RegisterCreation(&whole.content, work, options.minTime, options.repetitions);
        RegisterFormulaEvaluation(options.minTime, options.repetitions);
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);

        char heading[256];
        std::snprintf(heading, sizeof heading,
                      "The reference project: %u objects in %zu units, %.1f MiB of unit files, %.1f MiB of XML; "
                      "a tenth: %u objects",
                      whole.objects, whole.content.units.size(), Mebibytes(FilesBytes(whole.project)),
                      Mebibytes(FileBytes(whole.xml)), tenth.objects);
        PrintTable(Rows(collector, tenth, whole, fresh, instructions), heading);
        PrintNotes(collector, whole, fresh.ormMemory, fresh.xmlMemory, instructions);
        if (options.million) {
            std::snprintf(heading, sizeof heading, "From %u to %u objects (%.1f MiB of unit files)", whole.objects,
                          million.objects, Mebibytes(FilesBytes(million.project)));
            PrintTable(MillionRows(collector, whole, million, fresh, ormMillion, xmlMillion), heading);
        }
        status = 0;
    }
    if (options.keep) {
        std::fprintf(stderr, "kept %s\n", work.c_str());
    } else {
        fs::EmptyDirectory(work);
        fs::RemoveDirectory(work);
    }
    return status;
}
