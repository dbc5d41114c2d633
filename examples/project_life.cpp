// The life of a project, as an application lives it: create a project, open it under a lock, fill it, walk and
// edit it through typed handles, print physical values, units, formats and addresses, save it with backups, and
// find it the same on reopening.
//
//     vorl_example_project DIRECTORY        (DIRECTORY must not exist yet)

#include "vorl/vorl.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The application's side of the messages: each is shown on one line, and every one is accepted.
class Console : public JbNotification {
public:
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int) override {
        static const char* const words[] = {"info", "warning", "error"};
        const char* word = significance >= 0 && significance <= 2 ? words[significance] : "message";
        std::printf("  [%s %d/%u] %s\n", word, module, static_cast<unsigned>(id), text.c_str());
        return jbInformation;
    }
};

JbSymbol Name(const char* text) { return JbSymbol::Intern(text); }

// A new top-level entity of the class's kind, stored in `unit`.
template <class Handle> Handle Add(KvManager& manager, const char* name, JbUnit* unit) {
    JbEntityPtr entity = manager.GetJbManager().AddEntity({Handle::Kind(), Name(name)});
    entity->RecursiveSetToUnit(unit, false);
    return Handle(entity);
}

// A conversion by a straight line through two points of internal and physical values.
KvConversion Line(KvManager& manager, const char* name, JbUnit* unit, double internal, double physical) {
    KvConversion conversion = Add<KvConversion>(manager, name, unit);
    conversion.SetKind(KvVorl::interpolationTable);
    KvIntRealTable table = conversion.GetIntRealTable();
    table.Add(0, 0);
    table.Add(internal, physical);
    return conversion;
}

void Fill(KvManager& manager) {
    JbUnit* engine = manager.GetJbManager().AddUnit(Name("Engine"));
    // The number type says how its values are shown; what is measured or tuned in it inherits that.
    KvNumberType word = Add<KvNumberType>(manager, "UWORD", engine);
    word.SetBoolean(KvVorl::builtin, true);
    word.SetByteSize(2);
    word.SetSigned(false);
    word.SetReal(KvVorl::lowerLimit, 0);
    word.SetReal(KvVorl::upperLimit, 16383.75);
    word.SetConversion(Line(manager, "Quarter", engine, 65535, 16383.75));
    word.SetNumFormat(Add<KvNumFormat>(manager, "%8.2f", engine));
    word.SetPhysUnit(Add<KvPhysUnit>(manager, "rpm", engine));

    const struct {
        const char* name;
        const char* text;
        double upper;
    } measurements[] = {{"Speed", "engine speed in 1/min", 8000}, {"Torque", "engine torque in Nm", 600}};
    for (const auto& m : measurements) {
        KvOnline online = Add<KvOnline>(manager, m.name, engine);
        online.SetMlString(KvVorl::description, m.text, 0);
        online.SetEntity(KvVorl::elemType, word.GetEntityPtr());
        online.SetReal(KvVorl::lowerLimit, 0);
        online.SetReal(KvVorl::upperLimit, m.upper);
    }
    // The torque has a scale and a unit of its own.
    KvOnline torque(manager.GetJbManager().Entity({KvVorl::online, Name("Torque")}));
    torque.SetConversion(Line(manager, "Tenth", engine, 10, 1));
    torque.SetPhysUnit(Add<KvPhysUnit>(manager, "Nm", engine));

    // Where they lie in the ECU's memory: a byte offset each, in the region of the calibration data.
    std::int32_t offset = 0x4000;
    for (const char* name : {"Speed", "Torque"}) {
        KvOnline online(manager.GetJbManager().Entity({KvVorl::online, Name(name)}));
        online.SetByteOffset(offset);
        offset += 2;
    }

    KvParameter idle = Add<KvParameter>(manager, "IdleSpeed", engine);
    idle.SetMlString(KvVorl::description, "target speed when idling", 0);
    idle.SetEntity(KvVorl::elemType, word.GetEntityPtr());
    idle.SetInteger(KvVorl::maxDelta, 10);
    idle.SetReal(KvVorl::lowerLimit, 500);
    idle.SetReal(KvVorl::upperLimit, 1500);
    idle.SetByteOffset(0x8000);
    KvIValues value;
    value.SetInternalElem(3200, 0);
    idle.SetSemIValues(value, true);

    // A map of the spark advance over speed and load, with its two axes of points.
    KvNumberType byte = Add<KvNumberType>(manager, "UBYTE", engine);
    byte.SetBoolean(KvVorl::builtin, true);
    byte.SetByteSize(1);
    byte.SetSigned(false);
    byte.SetConversion(Line(manager, "HalfDegree", engine, 2, 1));
    byte.SetPhysUnit(Add<KvPhysUnit>(manager, "deg", engine));
    const struct {
        const char* name;
        const char* text;
        std::int32_t offset;
        std::vector<double> points;
    } axes[] = {{"SpeedPoints", "engine speed points", 0x8010, {3200, 8000, 12800, 17600}},
                {"LoadPoints", "engine load points", 0x8020, {80, 160, 240}}};
    KvMap advance = Add<KvMap>(manager, "SparkAdvance", engine);
    advance.SetMlString(KvVorl::description, "spark advance over speed and load", 0);
    for (const auto& a : axes) {
        KvAxis axis = Add<KvAxis>(manager, a.name, engine);
        axis.SetMlString(KvVorl::description, a.text, 0);
        axis.SetEntity(KvVorl::elemType, word.GetEntityPtr());
        axis.SetAxisSize(static_cast<std::int32_t>(a.points.size()));
        axis.SetByteOffset(a.offset);
        KvIValues points(1, static_cast<std::int32_t>(a.points.size()), 1, 1);
        for (std::size_t i = 0; i < a.points.size(); ++i)
            points.SetElem(a.points[i], static_cast<std::int32_t>(i));
        axis.SetSemIValues(points, true);
        advance.SetAxis(axis, advance.GetNumberOfAxes());
    }
    // The load is counted in quarter percent: the type's scale, with a unit of its own.
    KvAxis(manager.GetJbManager().Entity({KvVorl::axis, Name("LoadPoints")}))
        .SetPhysUnit(Add<KvPhysUnit>(manager, "%", engine));
    advance.SetEntity(KvVorl::elemType, byte.GetEntityPtr());
    advance.SetByteOffset(0x8100);
    // The block holds the first axis fastest; an element is named by its row (load) first.
    KvIValues grid(2, 4, 3, 1);
    for (std::int32_t load = 0; load < 3; ++load)
        for (std::int32_t speed = 0; speed < 4; ++speed)
            grid.SetElem(20 + 6 * speed + 4 * load, load, speed);
    advance.SetSemIValues(grid, false);
}

// The shortest text that reads back as the same number.
std::string Number(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// How the entity shows its values, as it holds or inherits it: the unit, the format, the physical value of its
// initial value, and the internal values that its physical limits stand for. Where no conversion serves, the library
// reports why and the identity over the type's range takes its place.
std::string Display(const KvInstrEntity& entity) {
    KvIConversion conv;
    bool usable = true;
    entity.GetSemIConversion(conv, &usable);
    std::string format;
    entity.GetSemIFormat(format, true, KvNumFormat::FormatReal);
    KvPhysUnit unit;
    const std::string unitName = entity.GetSemPhysUnit(unit) ? " " + unit.InstanceName().Str() : "";
    std::string out = "    shown as " + format + unitName + (usable ? "" : " (default conversion)");
    KvIValues values;
    if (entity.GetSemIValues(values, false) && !values.IsString() && values.GetDim() == 0) {
        const double internal = values.GetInternalElem(0);
        out += "; value " + Number(conv.HexToPhys(internal)) + unitName + " (internal " + Number(internal) + ")";
    } else if (values.GetDim() == 1) {
        out += "; points";
        for (std::int32_t i = 0; i < values.GetSize(); ++i)
            out += (i ? ", " : " ") + Number(conv.HexToPhys(values.GetElem(i)));
        out += unitName;
    }
    double lower = 0, upper = 0;
    if (entity.GetSemLowerLimit(lower) && entity.GetSemUpperLimit(upper)) {
        const double low = conv.PhysToHex(lower, 0), high = conv.PhysToHex(upper, 0);
        out += "; internal " + Number(low) + " to " + Number(high) + " are " + Number(conv.HexToPhys(low)) + unitName +
               " to " + Number(conv.HexToPhys(high)) + unitName;
    }
    return out + "\n";
}

// Where the entity lies in the ECU's memory, when it has an address.
std::string Address(const KvInstrEntity& entity) {
    std::uint32_t address = 0;
    std::int32_t bit = 0;
    if (!KvNavigator(entity).CalculateAddress(address, bit))
        return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " at 0x%04x", static_cast<unsigned>(address));
    return buffer;
}

// A map's physical values as a grid: a row for each point of its second axis, a column for each of its first.
std::string Grid(const KvMap& map) {
    KvBase xAxis, yAxis;
    KvIValues values, xPoints, yPoints;
    if (!map.GetSemXAxis(xAxis) || !map.GetSemYAxis(yAxis) || !map.GetSemIValues(values, false) ||
        !xAxis.GetSemIValues(xPoints, true) || !yAxis.GetSemIValues(yPoints, true))
        return "";
    KvIConversion conv, xConv, yConv;
    map.GetSemIConversion(conv);
    xAxis.As<KvInstrEntity>().GetSemIConversion(xConv);
    yAxis.As<KvInstrEntity>().GetSemIConversion(yConv);
    std::string out = "    " + yAxis.InstanceName().Str() + " \\ " + xAxis.InstanceName().Str() + ":";
    for (std::int32_t x = 0; x < xPoints.GetSize(); ++x)
        out += "\t" + Number(xConv.HexToPhys(xPoints.GetElem(x)));
    out += "\n";
    for (std::int32_t y = 0; y < yPoints.GetSize(); ++y) {
        out += "    " + Number(yConv.HexToPhys(yPoints.GetElem(y)));
        for (std::int32_t x = 0; x < xPoints.GetSize(); ++x)
            out += "\t" + Number(conv.HexToPhys(values.GetElem(y, x)));
        out += "\n";
    }
    return out;
}

// Every measurement, parameter, axis and map, read through typed handles.
std::string Describe(const KvManager& manager) {
    std::string out;
    for (auto it = manager.InstrEntityBegin(); it != manager.InstrEntityEnd(); it.Next()) {
        const KvInstrEntity entity = it.Get();
        std::string text;
        entity.GetMlString(KvVorl::description, text, 0);
        KvBase type;
        const std::string typeName = entity.GetSemElemType(type) ? type.InstanceName().Str() : "-";
        out += "  " + entity.GetRepName() + Address(entity) + ": \"" + text + "\", " + typeName;
        double lower = 0, upper = 0;
        if (entity.GetSemLowerLimit(lower) && entity.GetSemUpperLimit(upper))
            out += ", from " + Number(lower) + " to " + Number(upper);
        std::int32_t percent = 0;
        if (entity.IsKindOf(KvVorl::calEntity) && KvCalEntity(entity.GetEntityPtr()).GetSemMaxDelta(percent))
            out += ", changes by at most " + std::to_string(percent) + "%";
        out += "\n" + Display(entity);
        if (entity.IsKindOf(KvVorl::kv_map))
            out += Grid(entity.As<KvMap>());
    }
    return out;
}

// An edit of every measurement: the upper limit is raised by a tenth.
void RaiseLimits(KvManager& manager) {
    for (auto it = manager.OnlineBegin(); it != manager.OnlineEnd(); it.Next()) {
        KvOnline online = it.Get();
        online.SetReal(KvVorl::upperLimit, online.GetReal(KvVorl::upperLimit) * 1.1);
    }
}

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
    Console console;
    std::string saved;
    {
        KvManager manager(&console);
        std::printf("creating %s under a lock\n", path.c_str());
        if (!manager.New(path))
            return Fail("the project could not be created");

        std::printf("a second manager is kept out:\n");
        KvManager second(&console);
        if (second.Open(path))
            return Fail("the lock did not hold");

        Fill(manager);
        std::printf("saving with a backup\n");
        if (!manager.UserSave())
            return Fail("the first save");
        RaiseLimits(manager);
        std::printf("saving again: the first backup moves on\n");
        if (!manager.UserSave())
            return Fail("the second save");
        saved = Describe(manager);
        std::printf("the project as saved:\n%s", saved.c_str());
    }
    KvManager manager(&console);
    std::printf("reopening\n");
    if (!manager.Open(path))
        return Fail("the project could not be opened again");
    const std::string reopened = Describe(manager);
    if (reopened != saved) {
        std::printf("the project as reopened:\n%s", reopened.c_str());
        return Fail("the reopened project differs");
    }
    std::printf("reopened, it is the same; the backups lie in %s@backup and %s@backup@old\n", path.c_str(),
                path.c_str());
    return 0;
}
