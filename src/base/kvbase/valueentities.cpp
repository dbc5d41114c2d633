// Value entities and the typed lists of their content.

#include "vorl/cdesc.h"

// Reads and writes the typed content of value entities: integers and reals by position, nested
// values as embedded entities, and the text of a single value. Number readers go through Held and
// writers through Writable. A reader starts from zero and reports no failure, so a result of 0
// does not prove that a number is stored.
std::int32_t KvValInt::Get(std::uint32_t pos) const {
    std::int32_t value = 0;
    Held().GetLong(pos, value);
    return value;
}

void KvValInt::Set(std::int32_t value, std::uint32_t pos) { Writable().SetLong(pos, value); }
void KvValInt::Add(std::int32_t value, std::uint32_t pos) { Writable().AddLong(pos, value); }

double KvValReal::Get(std::uint32_t pos) const {
    double value = 0.0;
    Held().GetDouble(pos, value);
    return value;
}

void KvValReal::Set(double value, std::uint32_t pos) { Writable().SetDouble(pos, value); }
void KvValReal::Add(double value, std::uint32_t pos) { Writable().AddDouble(pos, value); }

KvVal KvValArray::GetVal(std::uint32_t pos) const { return KvVal(ElementAt(pos), true); }
KvVal KvValArray::SetVal(JbSymbol kind, std::uint32_t pos) { return KvVal(PutEmbedded(kind, pos, false), true); }
// Differs from SetVal only in the last flag to PutEmbedded.
KvVal KvValArray::AddVal(JbSymbol kind, std::uint32_t pos) { return KvVal(PutEmbedded(kind, pos, true), true); }

std::string KvVal::GetString() const {
    JbConstAttributePtr text = Alive().ConstAttribute(KvVorl::value);
    return std::string(text->StringAt(0));
}

void KvVal::SetString(const std::string& text) { Alive().Attribute(KvVorl::value)->SetString(0, text); }
