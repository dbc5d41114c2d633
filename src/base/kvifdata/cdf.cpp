// CDF descriptions and the wrappers of their lists.

#include "kvconv/build.h"
#include "kvvorl/library.h"
#include "vorl/ifdata.h"

namespace {

// The one element of an address that holds exactly one; null otherwise.
JbEntityPtr SoleAddress(const KvRoot& cdf) {
    // A description without the attribute gives a null pointer here, which has to be ruled out
    // before Size is called. With no elements or with two, the result is null as well, so no
    // address is picked out of several.
    JbConstAttributePtr addr = cdf.GetEntityPtr()->ConstAttribute(KvVorl::addr);
    return addr && addr->Size() == 1 ? addr->GetEntity(0) : JbEntityPtr();
}

bool SoleAddressIs(const KvRoot& cdf, JbSymbol kind) {
    JbEntityPtr element = SoleAddress(cdf);
    // This compares for the exact kind, where IsKindOf is used elsewhere for a looser match.
    return element && element->Kind() == kind;
}

// False means that there is no text to use, either because the attribute is missing or because
// nothing could be read at position 0.
bool ReadText(const JbEntity& entry, JbSymbol attr, std::string& text) {
    JbConstAttributePtr stored = entry.ConstAttribute(attr);
    return stored && stored->GetString(0, text);
}

// Writes position 0 of a text of an embedded entry, creating the attribute where it is missing.
void WriteText(JbEntity& entry, JbSymbol attr, const std::string& text) { entry.Attribute(attr)->SetString(0, text); }

void WriteSize(JbEntity& dim, std::int32_t size) { dim.Attribute(KvVorl::size)->SetLong(0, size); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The description

bool KvCdf::IsIntegerAddr() const { return SoleAddressIs(*this, KvVorl::integer); }

bool KvCdf::IsSymbolAddr() const { return SoleAddressIs(*this, KvVorl::path); }

// A path element holds no number; reading one as an address would hand out a number that means nothing.
bool KvCdf::GetAddr(std::uint32_t& address) const {
    JbEntityPtr element = SoleAddress(*this);
    if (!element || element->Kind() != KvVorl::integer)
        return false;
    // Reading into a local first keeps the caller's address unchanged when the integer entity has
    // no number.
    std::int32_t stored = 0;
    if (!KvRoot(element, true).GetInteger(KvVorl::value, stored))
        return false;
    // Addresses are stored as signed 32-bit integers, so the upper half of the range is held as
    // negative numbers. A stored -1 comes back as 0xFFFFFFFF, and the cast in SetAddr does the
    // reverse.
    address = static_cast<std::uint32_t>(stored);
    return true;
}

// The path overloads go straight to position 0 and do not ask SoleAddress first, unlike the
// numeric one.
bool KvCdf::GetAddr(KvBase& base) const { return GetPathEntity(KvVorl::addr, base, 0); }

bool KvCdf::GetAddr(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::addr, path, 0); }

void KvCdf::SetAddr(std::uint32_t address) {
    // Position 0 receives an integer entity, which is the kind that IsIntegerAddr and the numeric
    // GetAddr look for. The number is added to it afterwards.
    JbEntityPtr number = Alive().Attribute(KvVorl::addr)->SetEmbedded(0, {KvVorl::integer, JbSymbol()});
    KvRoot(number, true).AddInteger(KvVorl::value, static_cast<std::int32_t>(address));
}

void KvCdf::SetAddr(const KvBase& base) { SetPathEntity(KvVorl::addr, base, 0); }

KvMemberPath KvCdf::SetAddrAndGetMemberPath(const KvBase& base) {
    return SetPathEntityAndGetMemberPath(KvVorl::addr, base, 0);
}

bool KvCdf::GetMask(std::uint32_t& mask) const {
    std::int32_t stored = 0;
    // A missing mask is reported as false and leaves the argument alone, so it can be told from a
    // stored mask of 0.
    if (!GetInteger(KvVorl::mask, stored))
        return false;
    mask = static_cast<std::uint32_t>(stored);
    return true;
}

bool KvCdf::GetSConv(KvIntStringTable& table) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::sConv, table); }
bool KvCdf::GetPConv(KvIntRealTable& table) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::pConv, table); }

// The constness of the object picks the overload: on a non-const description a plain GetRef()
// takes the OwnCopy path even if the caller only reads. Read through a const reference to get the
// View form. The attr, init and dim lists follow the same pattern.
KvCdfRef KvCdf::GetRef() const { return KvCdfRef(View(KvVorl::ref)); }
KvCdfRef KvCdf::GetRef() { return KvCdfRef(OwnCopy(KvVorl::ref), true); }
bool KvCdf::GetRef(KvCdfRef& refs) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::ref, refs); }

KvCdfAttr KvCdf::GetAttr() const { return KvCdfAttr(View(KvVorl::attr)); }
KvCdfAttr KvCdf::GetAttr() { return KvCdfAttr(OwnCopy(KvVorl::attr), true); }
bool KvCdf::GetAttr(KvCdfAttr& attrs) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::attr, attrs); }

KvCdfInit KvCdf::GetInit() const { return KvCdfInit(View(KvVorl::init)); }
KvCdfInit KvCdf::GetInit() { return KvCdfInit(OwnCopy(KvVorl::init), true); }
bool KvCdf::GetInit(KvCdfInit& values) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::init, values); }

KvCdfDim KvCdf::GetDim() const { return KvCdfDim(View(KvVorl::dim)); }
KvCdfDim KvCdf::GetDim() { return KvCdfDim(OwnCopy(KvVorl::dim), true); }
bool KvCdf::GetDim(KvCdfDim& dims) const { return kvvorl::SeenList(*GetEntityPtr(), KvVorl::dim, dims); }

// The generic lookups read the tables of a conversion; a description keeps its own under other names, and reading
// those is what its types describe.
bool KvCdf::HexToString(double raw, std::string& text) const {
    // The type and the table must belong together: GetSType goes with sConv here, and GetPType
    // with pConv in HexToPhys.
    return kvconv::LookupText(*this, KvVorl::sConv, GetSType(), raw, text);
}

bool KvCdf::HexToPhys(double raw, double& phys) const {
    return kvconv::LookupPhys(*this, KvVorl::pConv, GetPType(), raw, phys);
}

// ---------------------------------------------------------------------------------------------------------------
// References

std::string KvCdfRef::Get(std::uint32_t pos) const { return std::string(Held().StringAt(pos)); }

void KvCdfRef::Set(const std::string& text, std::uint32_t pos) { Writable().SetString(pos, text); }

void KvCdfRef::Add(const std::string& text, std::uint32_t pos) { Writable().AddString(pos, text); }

// ---------------------------------------------------------------------------------------------------------------
// Dimensions

bool KvCdfDim::Get(std::int32_t& size, std::string& ref, std::uint32_t pos) const {
    // The result speaks for the reference text only. A dimension with a size of 8 and no text sets
    // size to 8 and still returns false.
    size = GetSize(pos);
    return GetRef(ref, pos);
}

std::int32_t KvCdfDim::GetSize(std::uint32_t pos) const {
    // A dimension without a stored size reads as 0, the same as one whose size is 0.
    std::int32_t size = 0;
    if (JbConstAttributePtr stored = Element(pos).ConstAttribute(KvVorl::size))
        stored->GetLong(0, size);
    return size;
}

bool KvCdfDim::GetRef(std::string& ref, std::uint32_t pos) const { return ReadText(Element(pos), KvVorl::ref, ref); }

void KvCdfDim::Set(std::int32_t size, const std::string& ref, std::uint32_t pos) {
    // The element is fetched once for writing, and both parts go into that same entity.
    JbEntity& dim = WritableElement(pos);
    WriteSize(dim, size);
    WriteText(dim, KvVorl::ref, ref);
}

// Only the size changes; a reference text already stored at the position stays.
void KvCdfDim::Set(std::int32_t size, std::uint32_t pos) { WriteSize(WritableElement(pos), size); }

void KvCdfDim::Add(std::int32_t size, const std::string& ref, std::uint32_t pos) {
    // The last argument of PutEmbedded tells adding from replacing: the Add methods pass true, and
    // the setters of the instance values pass false.
    JbEntityPtr dim = PutEmbedded(KvVorl::cdfDim, pos, true);
    WriteSize(*dim, size);
    WriteText(*dim, KvVorl::ref, ref);
}

void KvCdfDim::Add(std::int32_t size, std::uint32_t pos) { WriteSize(*PutEmbedded(KvVorl::cdfDim, pos, true), size); }

// ---------------------------------------------------------------------------------------------------------------
// Key-value entries

std::uint32_t KvKeyValueHelper::Find(const std::string& key) const {
    // The scan runs from the front and stops at the first hit. With the keys "a", "b", "b", a
    // search for "b" gives 1, so the later duplicate can be reached by position only.
    std::string stored;
    for (std::uint32_t i = 0; i < Size(); ++i) {
        JbEntityPtr entry = ElementAt(i);
        // An empty place, or an entry without a key, is passed over and does not end the search.
        if (entry && ReadText(*entry, KvVorl::key, stored) && stored == key)
            return i;
    }
    // The append position doubles as "not found", so a caller must test for it before using the
    // result as an index. An empty list ends up here at once.
    return kvAppend;
}

std::string KvKeyValueHelper::Get(std::string& key, std::uint32_t pos) const {
    const JbEntity& entry = Element(pos);
    // An entry without a key hands back an empty key, not whatever text the caller's string held
    // before.
    std::string stored;
    ReadText(entry, KvVorl::key, stored);
    key = stored;
    std::string value;
    ReadText(entry, KvVorl::value, value);
    return value;
}

bool KvKeyValueHelper::Get(const std::string& key, std::string& value) const {
    const std::uint32_t pos = Find(key);
    // The test for kvAppend has to come first, since Element must not be asked for that position.
    // False covers both an unknown key and an entry that has no value.
    return pos != kvAppend && ReadText(Element(pos), KvVorl::value, value);
}

bool KvKeyValueHelper::Set(const std::string& key, const std::string& value) {
    const std::uint32_t pos = Find(key);
    // An unknown key is refused and not added, so the list never grows through this overload.
    if (pos == kvAppend)
        return false;
    WriteText(WritableElement(pos), KvVorl::value, value);
    return true;
}

void KvKeyValueHelper::Set(const std::string& key, const std::string& value, std::uint32_t pos) {
    // This overload addresses the entry by position and rewrites its key too; no search for an
    // equal key elsewhere in the list takes place.
    JbEntity& entry = WritableElement(pos);
    WriteText(entry, KvVorl::key, key);
    WriteText(entry, KvVorl::value, value);
}

// The kind comes from the caller because the key and value attributes are written the same way
// whichever kind of entry a list holds.
void KvKeyValueHelper::InternalAdd(const std::string& key, const std::string& value, JbSymbol kind, std::uint32_t pos) {
    JbEntityPtr entry = PutEmbedded(kind, pos, true);
    WriteText(*entry, KvVorl::key, key);
    WriteText(*entry, KvVorl::value, value);
}
