// A small engine project from start to end, through the public interface: memory regions, C types, a struct
// array, conversions of four kinds, measurements, parameters, two axes, a map, a calibration function and an
// editor list. It prints what an engineer would look at, breaks one thing, lets the check find it with a
// progress display, mends it, renames a parameter, saves, reopens and compares.
//
//     vorl_example_project DIRECTORY        (DIRECTORY must not exist yet)

#include "vorl/vorl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every message on one line; the count tells whether a check found anything.
class Console : public JbNotification {
public:
    // Only ever grows: Check takes the difference of two readings, so resetting it during a check
    // would spoil the result.
    int count = 0;
    // Shared with Dots, which sets it. Whoever prints a whole line next must first end the row and
    // clear it.
    bool midLine = false; // a row of progress dots is open
    int Message(int significance, int, std::uint32_t id, const std::string& text, int) override {
        static const char* const words[] = {"info", "warning", "error"};
        // Guards the index into words: a significance outside 0 to 2 is printed as "message"
        // instead.
        const bool known = significance >= 0 && significance <= 2;
        std::printf("%s    %s %u: %s\n", midLine ? "\n" : "", known ? words[significance] : "message",
                    static_cast<unsigned>(id), text.c_str());
        midLine = false;
        ++count;
        // The significance handed back unchanged is the answer: a warning is accepted as a
        // warning, an error stays an error.
        return significance;
    }
};

// The check's progress as a row of dots, one for every ten entities checked.
class Dots : public JbProgress {
public:
    // Keeps a reference, so the console must outlive the progress object.
    explicit Dots(Console& console) : console_(console) {}
    void SetLabel(int, const std::string&) override {}
    bool IsCancelled() override { return false; }
    void SetText(int, const std::string&) override {}
    // The level indexes arrays of two, so only levels 0 and 1 are valid here, as in every other
    // method that takes one.
    void SetRange(int level, std::int32_t, std::int32_t maximum, std::int32_t) override { max_[level] = maximum; }
    void SetPos(int level, std::int32_t position) override { pos_[level] = position; }
    void Step(int level) override {
        ++pos_[level];
        // Only steps at level 1 count as entities. The test comes after the increment, so 25
        // entities draw two dots, at the 10th and the 20th; the first dot of a row also brings the
        // indent.
        if (level == 1 && ++entities_ % 10 == 0) {
            std::printf("%s.", console_.midLine ? "" : "  ");
            console_.midLine = true;
        }
    }
    void AcknowledgeCancel() override {}
    std::int32_t GetPos(int level) const override { return pos_[level]; }
    std::int32_t GetMax(int level) const override { return max_[level]; }
    int Entities() const { return entities_; }

private:
    Console& console_;
    std::int32_t pos_[2] = {}, max_[2] = {};
    int entities_ = 0;
};

// Interned names are what the library's lookups and Rename take, so plain text goes through here
// first.
JbSymbol Name(const char* text) { return JbSymbol::Intern(text); }

// A new top-level entity, filed where the project settings put its kind.
template <class Handle> Handle Make(KvManager& manager, const char* name, int extension = 0) {
    // The kind comes from the handle type, so the caller names it once, as the template argument.
    // The extension picks a variant within the kind, such as a struct for a KvCTag or a formula
    // for a KvConversion.
    KvRoot made = KvTransaction::Create(KvRoot(manager.GetEntityPtr()), Handle::Kind(), name, extension,
                                        KvTransaction::CM_DEFAULTS);
    // Failure becomes an exception so that Build can run straight through without testing each
    // handle; main catches it and reports the name.
    if (!made.IsValid())
        throw std::runtime_error(std::string("could not create ") + name);
    return made.As<Handle>();
}

// A new member of a struct, listed in the struct's members.
KvBase Member(KvCTag& tag, const char* name, const KvBase& type, std::int32_t offset) {
    // The new member is created under the tag itself, not under the project as in Make. Its offset
    // counts from the start of the struct; the navigator adds the position of the instance.
    KvBase member = KvTransaction::Create(tag, KvVorl::cBase, name, 0, KvTransaction::CM_CHECKED).As<KvBase>();
    member.SetType(type);
    member.SetByteOffset(offset);
    return member;
}

// Never gives back an empty handle: a missing name throws std::runtime_error. The kind is a
// parameter of its own because the handle type may be wider than the kind, as when main fetches a
// parameter as a KvRoot.
template <class Handle> Handle Find(const KvManager& manager, JbSymbol kind, const char* name) {
    KvRoot found;
    if (!manager.GetDefinition(found, kind, Name(name)))
        throw std::runtime_error(std::string("no ") + name);
    return found.As<Handle>();
}

KvBase Builtin(const KvManager& manager, const char* name) { return Find<KvBase>(manager, KvVorl::numberType, name); }

// A measured or tuned value: its description, C type and address.
template <class Handle>
Handle Instrument(KvManager& manager, const char* name, const char* text, const char* type, std::uint32_t address,
                  const KvMemRegion& region) {
    Handle entity = Make<Handle>(manager, name);
    entity.SetMlString(KvVorl::description, text, 0);
    entity.SetElemType(Builtin(manager, type));
    // The setter is given a signed value; the addresses passed in this program reach no higher
    // than 0xd0006, so the cast keeps them intact.
    entity.SetByteOffset(static_cast<std::int32_t>(address));
    entity.SetMemoryRegion(region);
    return entity;
}

// The physical range in which the value is valid.
void Limit(KvInstrEntity entity, double lower, double upper) {
    // The handle is taken by value, yet the limits reach the entity it refers to. Any handle that
    // converts to KvInstrEntity will do: measurement, parameter, axis or map.
    entity.SetLowerLimit(lower);
    entity.SetUpperLimit(upper);
}

// Works from the bottom up, because each step needs handles made before it: regions, then the
// record and its array, conversions and units, then the entities that use them, the axes before
// their map, and last the function and the list that group them.
void Build(KvManager& manager) {
    // Measurements may show texts: the project settings allow a verbal conversion for them.
    KvProjectSettings settings;
    // Comes before EngState is given its verbal conversion, which relies on this setting.
    if (manager.GetProjectSettings(settings))
        settings.SetStringConversionForOnline(true);

    KvMemRegion flash = Make<KvMemRegion>(manager, "CalFlash");
    flash.SetRegionType(KvVorl::romData);
    flash.SetDataFormat(KvVorl::intel);
    // The region covers 0x80000 to 0x8ffff. The parameters, axes and map below all lie in it; a
    // new one must too.
    flash.SetStartAddress(0x80000);
    flash.SetByteSize(0x10000);
    KvMemRegion ram = Make<KvMemRegion>(manager, "EcuRam");
    ram.SetRegionType(KvVorl::ramData);
    ram.SetDataFormat(KvVorl::intel);
    // Covers 0xd0000 to 0xd3fff, which holds the measurements and the cylinder array.
    ram.SetStartAddress(0xd0000);
    ram.SetByteSize(0x4000);

    // Four cylinders share one record layout: struct CylinderData Cylinder[4].
    KvCTag record = Make<KvCTag>(manager, "CylinderData", KvTransaction::TE_STRUCT);
    // The members end after byte 2; the size of 4 adds a spare byte and sets the distance between
    // array elements. Cylinder[2] thus starts at 0xd0108, and its KnockLevel lies at 0xd010a.
    record.SetByteSize(4);
    Member(record, "InjTime", Builtin(manager, "unsigned short"), 0);
    Member(record, "KnockLevel", Builtin(manager, "unsigned char"), 2);
    KvCBase cylinders = Make<KvCBase>(manager, "Cylinder");
    cylinders.SetType(record);
    cylinders.GetArraySize().AddInteger(4);
    cylinders.SetByteOffset(0xd0100);
    cylinders.SetMemoryRegion(ram);

    // Physical to internal: raw = 4 * rpm, as (0 x^2 + 4 x + 0) / (0 x^2 + 0 x + 1).
    KvConversion quarterRpm = Make<KvConversion>(manager, "QuarterRpm", KvTransaction::TE_RATIONAL_FUNCTION);
    for (double c : {0.0, 4.0, 0.0, 0.0, 0.0, 1.0})
        quarterRpm.GetCoefficients().Add(c);
    quarterRpm.SetPhysMin(0);
    // The largest unsigned short, 65535, divided by 4.
    quarterRpm.SetPhysMax(16383.75);
    KvConversion celsius = Make<KvConversion>(manager, "Celsius", KvTransaction::TE_FORMULA);
    // Raw to physical, and the inverse below must undo it exactly. Raw 0 gives -48 and raw 255
    // gives 143.25, the limits that CoolantTemp gets further down.
    celsius.SetFormula("X*0.75-48");
    celsius.SetInverseFormula("(X+48)/0.75");
    celsius.SetRangeMin(0);
    celsius.SetRangeMax(255);
    KvConversion lambda = Make<KvConversion>(manager, "LambdaSensor", KvTransaction::TE_INTERPOLATION_TABLE);
    lambda.RemoveValues(KvVorl::intRealTable); // a new table starts as the identity
    // Each row pairs a raw value with its lambda, in rising raw order. The first and last rows
    // give 0.7 and 1.5, the same as the limits of the Lambda measurement.
    const double rows[][2] = {{0, 0.7}, {400, 0.9}, {600, 1.0}, {800, 1.1}, {1023, 1.5}};
    for (const auto& row : rows)
        lambda.GetIntRealTable().Add(row[0], row[1]);
    KvConversion state = Make<KvConversion>(manager, "EngineState", KvTransaction::TE_STRING_RANGE);
    const char* const states[] = {"Off", "Cranking", "Idle", "PartLoad", "FullLoad"};
    // The two numbers bound the raw range of a text; being equal, they give each text a single
    // value. Table reads the first and the last row to show the range 0..4.
    for (int i = 0; i < 5; ++i)
        state.GetIntStringTable().Add(i, i, states[i]);

    KvPhysUnit rpm = Make<KvPhysUnit>(manager, "rpm"), degC = Make<KvPhysUnit>(manager, "degC"),
               degCrank = Make<KvPhysUnit>(manager, "degCrank"), load = Make<KvPhysUnit>(manager, "%");

    auto speed = Instrument<KvOnline>(manager, "EngSpeed", "engine speed", "unsigned short", 0xd0000, ram);
    // Limits are physical: 8000 rpm is raw 32000, which an unsigned short holds.
    Limit(speed, 0, 8000);
    speed.SetConversion(quarterRpm);
    speed.SetPhysUnit(rpm);
    auto coolant = Instrument<KvOnline>(manager, "CoolantTemp", "coolant temperature", "unsigned char", 0xd0002, ram);
    Limit(coolant, -48, 143.25);
    coolant.SetConversion(celsius);
    coolant.SetPhysUnit(degC);
    auto lam = Instrument<KvOnline>(manager, "Lambda", "lambda before the catalyst", "unsigned short", 0xd0004, ram);
    Limit(lam, 0.7, 1.5);
    lam.SetConversion(lambda);
    auto mode = Instrument<KvOnline>(manager, "EngState", "engine state", "unsigned char", 0xd0006, ram);
    // Given no limits on purpose of its texts: Table then falls back to the rows of the
    // conversion.
    mode.SetConversion(state);

    auto idle = Instrument<KvParameter>(manager, "IdleSpeed", "idle speed setpoint", "unsigned short", 0x80000, flash);
    Limit(idle, 600, 1200);
    idle.SetConversion(quarterRpm);
    idle.SetPhysUnit(rpm);
    KvIValues value;
    // Internal means raw: 3200 / 4 is 800 rpm, inside the limits of 600 to 1200.
    value.SetInternalElem(3200, 0);
    idle.SetSemIValues(value, true);
    auto hot = Instrument<KvParameter>(manager, "FanOnTemp", "coolant temperature that starts the fan", "unsigned char",
                                       0x80002, flash);
    Limit(hot, 80, 120);
    hot.SetConversion(celsius);
    hot.SetPhysUnit(degC);
    // Raw 192 is 192 * 0.75 - 48 = 96 degrees, between the limits of 80 and 120.
    value.SetInternalElem(192, 0);
    hot.SetSemIValues(value, true);

    // Spark advance over engine speed (X) and load (Y).
    auto speedPoints =
        Instrument<KvAxis>(manager, "SpeedPoints", "engine speed points", "unsigned short", 0x80010, flash);
    Limit(speedPoints, 0, 8000);
    speedPoints.SetConversion(quarterRpm);
    speedPoints.SetPhysUnit(rpm);
    auto loadPoints = Instrument<KvAxis>(manager, "LoadPoints", "engine load points", "unsigned char", 0x80020, flash);
    Limit(loadPoints, 0, 100);
    loadPoints.SetPhysUnit(load);
    // Raw values again. The speeds stand for 800, 2000, 4000 and 6000 rpm; the loads have no
    // conversion and are percentages as they stand.
    const std::vector<double> speeds = {3200, 8000, 16000, 24000}, loads = {20, 50, 80};
    // Both pairs must have the same type, an axis with a vector of double, for the braced list to
    // compile. The handles are copies that still refer to the axes made above.
    for (auto [axis, points] : {std::pair{speedPoints, speeds}, std::pair{loadPoints, loads}}) {
        axis.SetAxisSize(static_cast<std::int32_t>(points.size()));
        // One dimension, as long as the list of points. It must agree with the axis size set just
        // before.
        KvIValues block(1, static_cast<std::int32_t>(points.size()), 1, 1);
        for (std::size_t i = 0; i < points.size(); ++i)
            block.SetElem(points[i], static_cast<std::int32_t>(i));
        axis.SetSemIValues(block, true);
    }
    auto advance = Instrument<KvMap>(manager, "SparkAdvance", "spark advance over speed and load", "unsigned char",
                                     0x80100, flash);
    Limit(advance, 0, 60);
    advance.SetXAxis(speedPoints);
    advance.SetYAxis(loadPoints);
    advance.SetPhysUnit(degCrank);
    // The sizes are given X first, 4 by 3, matching the point counts of the two axes. If an axis
    // gains a point, this line and both loops must change with it.
    KvIValues grid(2, 4, 3, 1);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            grid.SetElem(10 + 8 * x - 3 * y, y, x);
    advance.SetSemIValues(grid, false);

    // The function that owns the ignition values, and the list an engineer opens to tune the idle.
    KvCalFunction ignition = Make<KvCalFunction>(manager, "Ignition");
    // The elements of a braced list must share one type, so the map and the axes are each
    // converted to KvBase.
    for (KvBase entity : {KvBase(advance), KvBase(speedPoints), KvBase(loadPoints)})
        entity.SetCalFunction(ignition);
    KvEditorList tuning = Make<KvEditorList>(manager, "IdleTuning");
    // The list takes one parameter and two measurements; Members later reads the two sorts through
    // separate calls.
    for (KvInstrEntity entity : {KvInstrEntity(idle), KvInstrEntity(speed), KvInstrEntity(coolant)})
        entity.AddSemEditorList(tuning, kvAppend);
}

std::string Number(double value) {
    if (value == 0)
        value = 0; // no "-0"
    char buffer[32];
    // Writes the shortest text that reads back as the same double, whatever the locale, so equal
    // values give equal text in the comparison after reopening. No terminator is written;
    // result.ptr marks the end. The shortest form of a double fits easily in 32 characters.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Hex(std::uint32_t value) {
    char buffer[16];
    // Pads to five digits, the length of the addresses used here; a longer address is printed in
    // full.
    std::snprintf(buffer, sizeof buffer, "0x%05x", static_cast<unsigned>(value));
    return buffer;
}

std::string Address(const KvNavigator& at) {
    std::uint32_t address = 0;
    std::int32_t bit = 0;
    // A dash stands for an address that cannot be computed, so the table keeps its columns.
    return at.CalculateAddress(address, bit) ? Hex(address) : "-";
}

// A raw value as the engineer reads it: the text of a verbal conversion, else the physical number.
std::string Physical(const KvIConversion& conv, double raw) {
    // An empty text is the sign that the conversion has none for this value. Raw 2 of EngState
    // reads "Idle", while raw 3200 of IdleSpeed reads "800".
    const std::string text = conv.HexToString(raw);
    return text.empty() ? Number(conv.HexToPhys(raw)) : text;
}

std::string UnitOf(const KvInstrEntity& entity) {
    KvPhysUnit unit;
    return entity.GetSemPhysUnit(unit) ? unit.InstanceName().Str() : "-";
}

// Name, address, raw and physical values and unit of every measurement, parameter, axis and map; a
// measurement shows the raw range that its physical limits stand for.
std::string Table(const KvManager& manager) {
    std::string out;
    auto row = [&out](const std::string& name, const std::string& address, const std::string& raw,
                      const std::string& phys, const std::string& unit) {
        char line[160];
        // The widths are minimums, so a long name pushes the later columns to the right. A row
        // beyond 159 characters is cut by snprintf instead of overrunning the buffer.
        std::snprintf(line, sizeof line, "  %-13s %-8s %-22s %-24s %s\n", name.c_str(), address.c_str(), raw.c_str(),
                      phys.c_str(), unit.c_str());
        out += line;
    };
    row("name", "address", "raw", "physical", "unit");
    for (auto it = manager.InstrEntityBegin(); it != manager.InstrEntityEnd(); it.Next()) {
        const KvInstrEntity entity = it.Get();
        KvIConversion conv;
        entity.GetSemIConversion(conv);
        std::string raw, phys;
        KvIValues values;
        if (entity.IsKindOf(KvVorl::online)) {
            // Without limits, a verbal conversion's own rows give the range.
            double lower = 0, upper = 0, low = 0, high = 0;
            // Both limits are needed; with only one, the rows of the conversion are used, and with
            // no rows either the range stays 0..0. EngSpeed, limited to 0 and 8000 rpm, shows
            // 0..32000.
            if (entity.GetSemLowerLimit(lower) && entity.GetSemUpperLimit(upper)) {
                low = conv.PhysToHex(lower, 0);
                high = conv.PhysToHex(upper, 0);
            } else if (conv.Size() > 0) {
                low = conv.GetInt1(0);
                // Takes the last row for the highest, so the rows must have been added in rising
                // order.
                high = conv.GetInt2(conv.Size() - 1);
            }
            raw = Number(low) + ".." + Number(high);
            phys = Physical(conv, low) + ".." + Physical(conv, high);
        } else if (entity.GetSemIValues(values, false) && values.GetDim() <= 1) {
            for (std::int32_t i = 0; i < values.GetSize(); ++i) {
                raw += (i ? " " : "") + Number(values.GetInternalElem(i));
                phys += (i ? " " : "") + Physical(conv, values.GetInternalElem(i));
            }
        } else {
            raw = phys = "(grid below)";
        }
        row(entity.GetRepInstanceName(false), Address(KvNavigator(entity)), raw, phys, UnitOf(entity));
    }
    return out;
}

// Where each cylinder's record lies, member by member.
std::string Cylinders(const KvManager& manager) {
    std::string out = "  Cylinder[i]  InjTime  KnockLevel\n";
    KvNavigator at(Find<KvBase>(manager, KvVorl::cBase, "Cylinder"));
    for (std::int32_t i = 0; i < 4; ++i) {
        out += "  " + std::to_string(i) + "          ";
        for (const char* member : {"InjTime", "KnockLevel"}) {
            // The previous pass left the navigator inside a member, so it must return to the array
            // before it can pick an element.
            at.GoRoot();
            at.GoArrayElem(i);
            at.GoMember(KvVorl::cBase, Name(member));
            out += "  " + Address(at);
        }
        out += "\n";
    }
    return out;
}

// The map's physical values: a row per point of its Y axis, a column per point of its X axis.
std::string Grid(const KvManager& manager) {
    const KvMap map = Find<KvMap>(manager, KvVorl::kv_map, "SparkAdvance");
    KvBase xAxis, yAxis;
    KvIValues values, xPoints, yPoints;
    // The order matters: each axis handle is filled by the first two calls before the last two
    // read its points, and || stops at the first failure.
    if (!map.GetSemXAxis(xAxis) || !map.GetSemYAxis(yAxis) || !map.GetSemIValues(values, false) ||
        !xAxis.GetSemIValues(xPoints, true) || !yAxis.GetSemIValues(yPoints, true))
        return "  (the map has no grid)\n";
    KvIConversion conv, xConv, yConv;
    map.GetSemIConversion(conv);
    xAxis.As<KvInstrEntity>().GetSemIConversion(xConv);
    yAxis.As<KvInstrEntity>().GetSemIConversion(yConv);
    char cell[16];
    // The corner names both units, that of the rows before the backslash and that of the columns
    // after it.
    std::string out = "  " + map.GetRepInstanceName(false) + " [" + UnitOf(map) + "]\n  " + UnitOf(yAxis.As<KvAxis>()) +
                      " \\ " + UnitOf(xAxis.As<KvAxis>());
    for (std::int32_t x = 0; x < xPoints.GetSize(); ++x) {
        // Column heads and cells share the width of 7, which keeps them aligned. The heads are
        // converted with the axis's own conversion, the cells with the map's.
        std::snprintf(cell, sizeof cell, "%7s", Number(xConv.HexToPhys(xPoints.GetElem(x))).c_str());
        out += cell;
    }
    // The axis points, not the grid, set the bounds of both loops, so the grid must have an
    // element for every pair of points.
    for (std::int32_t y = 0; y < yPoints.GetSize(); ++y) {
        std::snprintf(cell, sizeof cell, "\n  %7s", Number(yConv.HexToPhys(yPoints.GetElem(y))).c_str());
        out += cell;
        for (std::int32_t x = 0; x < xPoints.GetSize(); ++x) {
            std::snprintf(cell, sizeof cell, "%7s", Number(conv.HexToPhys(values.GetElem(y, x))).c_str());
            out += cell;
        }
    }
    return out + "\n";
}

// Doubles as the fingerprint of the project: main compares the text from before closing with the
// text after reopening. Anything added here must depend on stored data alone, not on the run.
std::string Describe(const KvManager& manager) {
    return Table(manager) + "\n" + Cylinders(manager) + "\n" + Grid(manager);
}

// The entries of an editor list, its measurements last.
std::string Members(const KvManager& manager, const char* name) {
    const KvEditorList list = Find<KvEditorList>(manager, KvVorl::editorList, name);
    std::string out = list.GetRepInstanceName(false) + " lists";
    KvEntity member;
    // An index that yields no member is passed over, so fewer names than the list's size may
    // appear. Names are read through the members at the time of the call, which is how a rename
    // shows up.
    for (std::uint32_t i = 0; i < list.MemberListSize(); ++i)
        if (list.GetSemMember(member, i))
            out += " " + member.GetRepInstanceName(false);
    for (std::uint32_t i = 0; i < list.OnlineMemberListSize(); ++i)
        if (list.GetSemOnlineMember(member, i))
            out += " " + member.GetRepInstanceName(false);
    return out;
}

// The whole-project check of the basic rules and the limits; answers how many messages it drew.
int Check(KvManager& manager, Console& console) {
    Dots dots(console);
    const int before = console.count;
    // The verdict only picks the word printed below; what main decides on is the number of
    // messages.
    const int verdict = manager.CheckAll(kvCheckBasic | kvCheckLimits, &dots, KvICheckOptions(), false);
    const int found = console.count - before;
    // Ends a row of dots that is still open. If the last message already ended it, midLine is
    // false and no blank line appears.
    std::printf("%s  %d entities: %s, %d message%s\n", console.midLine ? "\n" : "", dots.Entities(),
                verdict == 0 ? "passed" : "failed", found, found == 1 ? "" : "s");
    console.midLine = false;
    return found;
}

// Gives back the exit code, so that main can report and leave in one statement.
int Fail(const char* what) {
    std::printf("failed: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY (a new project is made there)\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // Declared ahead of both managers, which hold its address, so it outlives them.
    Console console;
    std::string saved;
    try {
        // Lives only inside the try block. Its end closes the project and gives up the lock,
        // without which the second manager could not open the same directory.
        KvManager manager(&console);
        if (!manager.New(path))
            return Fail("the project could not be created");
        Build(manager);
        std::printf("The engine project:\n%s\n", Describe(manager).c_str());

        std::printf("Checking the sound project:\n");
        // Every later step rests on this: messages from an unchanged project would hide whether
        // the swapped limits were really found.
        if (Check(manager, console) != 0)
            return Fail("the sound project drew messages");

        // A plain slip: the limits of the fan temperature typed the wrong way round.
        KvParameter fan = Find<KvParameter>(manager, KvVorl::parameter, "FanOnTemp");
        fan.SetLowerLimit(120);
        fan.SetUpperLimit(80);
        std::printf("\nChecking after swapping the limits of FanOnTemp:\n");
        // Here the test is turned round: silence is the failure.
        if (Check(manager, console) == 0)
            return Fail("the check missed the swapped limits");

        // Puts back the values from Build, so the next check must be as quiet as the first.
        fan.SetLowerLimit(80);
        fan.SetUpperLimit(120);
        std::printf("\nChecking after the repair:\n");
        if (Check(manager, console) != 0)
            return Fail("the repaired project drew messages");

        KvRoot idle = Find<KvRoot>(manager, KvVorl::parameter, "IdleSpeed");
        // The list was filled before the rename and is not touched here; Members printing the new
        // name shows that it refers to the entity and not to its old name.
        if (!KvTransaction::Rename(idle, Name("IdleSpeedSetpoint")))
            return Fail("the rename");
        std::printf("\nRenamed IdleSpeed; what refers to it follows: %s\n", Members(manager, "IdleTuning").c_str());
        std::printf("Saving.\n");
        if (!manager.UserSave())
            return Fail("the save");
        // Taken after the rename and the repair, since the text printed at the start still has the
        // old name. Nothing is edited between the save and this line, so it describes what was
        // written.
        saved = Describe(manager);
    } catch (const std::exception& fault) {
        // Mostly the runtime errors that Make and Find throw, with the name that failed.
        return Fail(fault.what());
    } catch (JbException* raised) { // the library's exceptions are pointers, owned by the catcher
        JbExceptionHolder owned(raised);
        return Fail(owned->Describe().c_str());
    }

    // A fresh manager knows only what is on disk, so the comparison below tests saving and loading
    // together.
    KvManager manager(&console);
    if (!manager.Open(path))
        return Fail("the project could not be opened again");
    if (Describe(manager) != saved) {
        // The new text is printed whole so that it can be held against the one shown earlier.
        std::printf("as reopened:\n%s", Describe(manager).c_str());
        return Fail("the reopened project differs");
    }
    std::printf("Reopened: the same. The project's files can be read in %s:\n ", path.c_str());
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(path))
        files.push_back(file.path().filename().string());
    // A directory iterator gives its entries in no fixed order; sorting makes the output
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        std::printf(" %s", file.c_str());
    std::printf("\n");
    return 0;
}
