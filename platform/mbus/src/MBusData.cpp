//
// MBusData.cpp
//
// The EN 13757-3 variable data structure: the 12-octet header after CI 0x72 and the data records that follow
// it (DIF and DIFEs, VIF and VIFEs with the extension tables 0xFB and 0xFD and plain-text units, the data
// field), and the texts of records, media and manufacturers.
//

#include <mbus/mbus-protocol.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Turns the user data of a received long frame into a header plus a linked list of records, and
// turns single records into text. mbus_frame_data_parse() checks the frame, copies the header and
// lets parseRecords() walk the octets behind it, each record being allocated and owned by the list
// until mbus_data_record_free(). The other public functions read a parsed record or header on
// demand: the unit comes from the VIF tables through unitFrom(), the value from the DIF through
// valueText(). Parsing has to come first, because the text functions rely on the field lengths
// that it has checked.
constexpr unsigned char EXTENSION_BIT = 0x80;

// Texts of a meter (units, values) go into XML and logs: control characters become blanks.
char printable(unsigned char c)
{
    // The cast keeps octets from 0x80 up unchanged; only the codes below 0x20 and 0x7F are
    // replaced, one for one, so a text keeps its length.
    return c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
}

// Octets of the data field of a DIF (-1: variable length, -2: special function).
int dataFieldLength(unsigned char dif)
{
    // Indexed by the low four bits alone, so function, storage and extension bits do not matter:
    // DIF 0x04 and 0x84 both give 4. Entries 4 and 5 are both four octets, an integer and a real;
    // 0x0D stands for a length given by LVAR, 0x0F for the special functions.
    static const int lengths[16] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, -1, 6, -2};
    return lengths[dif & 0x0F];
}

// Octets of a variable-length data field after its LVAR octet, or -1 for a reserved LVAR.
int variableLength(unsigned char lvar)
{
    if (lvar <= 0xBF)
        return lvar;                    // ASCII text
    // The low digit counts octets, not decimal digits: LVAR 0xC4 announces 4 octets and so 8 BCD
    // digits. The ranges here must agree with those by which valueText() picks the format.
    if (lvar >= 0xC0 && lvar <= 0xC9)
        return lvar - 0xC0;             // positive BCD, 2 digits an octet
    if (lvar >= 0xD0 && lvar <= 0xD9)
        return lvar - 0xD0;             // negative BCD
    if (lvar >= 0xE0 && lvar <= 0xEF)
        return lvar - 0xE0;             // binary number
    if (lvar >= 0xF0 && lvar <= 0xFA)
        return lvar - 0xF0;             // floating point
    // Reached for the gaps between the ranges, such as 0xCA to 0xCF, and for 0xFB and above. The
    // length of such a field is unknown, so the parser cannot find the next record and gives up.
    return -1;
}

// Parses the records from data[at] to data[size]; false when a record ends beyond the data.
bool parseRecords(const unsigned char* data, std::size_t size, std::size_t at, mbus_data_variable* variable)
{
    // Points at the link to be filled next, first the list head and then the next field of the
    // newest record, so records keep the order of the telegram without a search for the end. Needs
    // a zeroed variable from the caller.
    mbus_data_record** tail = &variable->record;
    while (at < size)
    {
        // From here at is the first octet not yet consumed, and each later read is preceded by a
        // check against size. Example: 0C 13 78 56 34 12 is DIF 0x0C (4 octets of BCD), VIF 0x13
        // and the data, which read as 12345678 in units of 1e-3 m^3.
        const unsigned char dif = data[at++];
        // Fillers may stand between records; they take one octet and create no record, so they do
        // not count in nrecords.
        if (dif == MBUS_DIB_DIF_IDLE_FILLER)
            continue;
        // Both codes end the record list: whatever follows has no DIF and VIF structure and is
        // kept as raw octets. Nothing may follow at all, in which case the length is 0.
        if (dif == MBUS_DIB_DIF_MANUFACTURER_SPECIFIC || dif == MBUS_DIB_DIF_MORE_RECORDS_FOLLOW)
        {
            variable->more_records_follow = dif == MBUS_DIB_DIF_MORE_RECORDS_FOLLOW ? 1 : 0;
            variable->mfr_data_len = size - at;
            std::memcpy(variable->mfr_data, data + at, size - at);
            return true;
        }
        // Must come before the length is used further down, where -2 would turn into a huge
        // unsigned size. It also catches special functions with the extension bit set, such as
        // 0x8F.
        if (dataFieldLength(dif) == -2)
            return false;   // the other special functions (0x3F to 0x7F) are no records of an answer

        mbus_data_record* record = new (std::nothrow) mbus_data_record;
        if (!record)
            return false;
        // Zeroing also makes next null, so the list is properly ended as soon as the record is
        // linked. Linking happens before the rest is parsed: when a later check returns false, the
        // half-filled record hangs in the list and the caller frees it with the others.
        std::memset(record, 0, sizeof *record);
        *tail = record;
        tail = &record->next;
        ++variable->nrecords;

        record->dif = dif;
        unsigned char last = dif;
        // Each octet announces by its top bit whether another one follows; the DIF starts the
        // chain. With DIF 0x84 and DIFEs 0x80 0x01 two DIFEs are stored, since 0x01 ends it.
        while (last & EXTENSION_BIT)
        {
            // A chain that still continues after MBUS_DIFE_MAX entries is refused rather than cut,
            // since the array is full and the position of the VIF would be lost.
            if (at >= size || record->ndife == MBUS_DIFE_MAX)
                return false;
            last = record->dife[record->ndife++] = data[at++];
        }
        if (at >= size)
            return false;
        // last is set anew from the VIF, so the loop below follows the VIFE chain in the same way,
        // with its own limit.
        record->vif = last = data[at++];
        while (last & EXTENSION_BIT)
        {
            if (at >= size || record->nvife == MBUS_VIFE_MAX)
                return false;
            last = record->vife[record->nvife++] = data[at++];
        }
        // The mask lets 0x7C and 0xFC through alike, the second being the same code with VIFEs
        // attached.
        if ((record->vif & 0x7F) == 0x7C)
        {
            // A plain-text unit: its length and its characters, the last character first.
            if (at >= size)
                return false;
            const std::size_t length = data[at++];
            if (at + length > size)
                return false;
            // Example: the octets 03 68 57 6B give length 3 and the unit "kWh". A length of 0
            // leaves an empty unit.
            for (std::size_t i = 0; i < length; ++i)
                record->custom_vif[i] = printable(data[at + length - 1 - i]);
            record->custom_vif[length] = 0;
            at += length;
        }
        // The data field has a length fixed by the DIF or, for -1, one more octet (LVAR) that
        // tells it. LVAR is stored because valueText() needs it later to choose the format.
        int length = dataFieldLength(dif);
        if (length == -1)
        {
            if (at >= size)
                return false;
            record->lvar = data[at++];
            length = variableLength(record->lvar);
            if (length < 0)
                return false;
        }
        // Checked before the copy, so a record cut off by the end of the telegram fails the whole
        // parse instead of yielding a short value. This is what lets dateG(), dateTimeF() and
        // realText() read their 2 or 4 octets without a length argument.
        if (at + static_cast<std::size_t>(length) > size)
            return false;
        std::memcpy(record->data, data + at, static_cast<std::size_t>(length));
        record->data_len = static_cast<std::size_t>(length);
        at += static_cast<std::size_t>(length);
    }
    // Data without any record, or with fillers alone, is a success with an empty list.
    return true;
}

// --- Texts ----------------------------------------------------------------------------------------------------

// Value-information codes by table. A code matches an entry when (code & mask) == value; the bits outside the
// mask are the entry's exponent (plus its offset) for a quantity, or pick the time unit for a duration.
struct Quantity
{
    // The bits that identify the quantity. A mask of 0x7F leaves no free bits, so the entry stands
    // for a single code and its exponent is the offset alone.
    unsigned char mask;
    unsigned char value;
    const char* name;
    // The power of ten when the free bits are all 0. Volume has -6, so VIF 0x10 means 1e-6 m^3 and
    // 0x16 means 1 m^3.
    int offset;
    const char* unit;   // null: a duration; the low two bits pick the unit
    bool longTimes;     // durations in hours, days, months, years instead of seconds to days
};

// Primary VIF (EN 13757-3, table 10).
const Quantity PRIMARY[] = {
    {0x78, 0x00, "Energy", -3, "Wh", false},
    {0x78, 0x08, "Energy", 0, "J", false},
    {0x78, 0x10, "Volume", -6, "m^3", false},
    {0x78, 0x18, "Mass", -3, "kg", false},
    {0x7C, 0x20, "On time", 0, nullptr, false},
    {0x7C, 0x24, "Operating time", 0, nullptr, false},
    {0x78, 0x28, "Power", -3, "W", false},
    {0x78, 0x30, "Power", 0, "J/h", false},
    {0x78, 0x38, "Volume flow", -6, "m^3/h", false},
    {0x78, 0x40, "Volume flow", -7, "m^3/min", false},
    {0x78, 0x48, "Volume flow", -9, "m^3/s", false},
    {0x78, 0x50, "Mass flow", -3, "kg/h", false},
    {0x7C, 0x58, "Flow temperature", -3, "deg C", false},
    {0x7C, 0x5C, "Return temperature", -3, "deg C", false},
    {0x7C, 0x60, "Temperature difference", -3, "K", false},
    {0x7C, 0x64, "External temperature", -3, "deg C", false},
    {0x7C, 0x68, "Pressure", -3, "bar", false},
    {0x7C, 0x70, "Averaging duration", 0, nullptr, false},
    {0x7C, 0x74, "Actuality duration", 0, nullptr, false},
};

// Extension table behind VIF 0xFD (EN 13757-3, table 14): the scaled and timed codes.
const Quantity EXTENSION_FD[] = {
    {0x7C, 0x00, "Credit", -3, "currency units", false},
    {0x7C, 0x04, "Debit", -3, "currency units", false},
    {0x7C, 0x24, "Storage interval", 0, nullptr, false},
    {0x7C, 0x2C, "Duration since last readout", 0, nullptr, false},
    {0x7F, 0x31, "Duration of tariff", 0, nullptr, false},
    {0x7F, 0x32, "Duration of tariff", 0, nullptr, false},
    {0x7F, 0x33, "Duration of tariff", 0, nullptr, false},
    {0x7C, 0x34, "Period of tariff", 0, nullptr, false},
    {0x70, 0x40, "Voltage", -9, "V", false},
    {0x70, 0x50, "Current", -12, "A", false},
    {0x7C, 0x68, "Duration since last cumulation", 0, nullptr, true},
    {0x7C, 0x6C, "Operating time battery", 0, nullptr, true},
};

// Extension table behind VIF 0xFB (EN 13757-3, table 12).
const Quantity EXTENSION_FB[] = {
    {0x7E, 0x00, "Energy", -1, "MWh", false},
    {0x7E, 0x08, "Energy", -1, "GJ", false},
    {0x7E, 0x10, "Volume", 2, "m^3", false},
    {0x7E, 0x18, "Mass", 2, "t", false},
    {0x7F, 0x21, "Volume", -1, "feet^3", false},
    {0x7F, 0x22, "Volume", -1, "american gallon", false},
    {0x7F, 0x23, "Volume", 0, "american gallon", false},
    {0x7F, 0x24, "Volume flow", -3, "american gallon/min", false},
    {0x7F, 0x25, "Volume flow", 0, "american gallon/min", false},
    {0x7F, 0x26, "Volume flow", 0, "american gallon/h", false},
    {0x7E, 0x28, "Power", -1, "MW", false},
    {0x7E, 0x30, "Power", -1, "GJ/h", false},
    {0x7C, 0x58, "Flow temperature", -3, "deg F", false},
    {0x7C, 0x5C, "Return temperature", -3, "deg F", false},
    {0x7C, 0x60, "Temperature difference", -3, "deg F", false},
    {0x7C, 0x64, "External temperature", -3, "deg F", false},
    {0x7C, 0x70, "Cold / Warm Temperature Limit", -3, "deg F", false},
    {0x7C, 0x74, "Cold / Warm Temperature Limit", -3, "deg C", false},
    {0x78, 0x78, "Cumul count max power", -3, "W", false},
};

// Codes with a name and no scale.
struct Named
{
    // Compared with a code whose top bit has been removed, so an entry is written as a seven-bit
    // value.
    unsigned char code;
    const char* name;
};

// These are looked up by the VIF itself. The two time points are more than labels: valueText()
// decodes 0x6C and 0x6D as dates when the data field has the matching length.
const Named PRIMARY_NAMED[] = {
    {0x6C, "Time point (date)"}, {0x6D, "Time point (date & time)"}, {0x6E, "Units for H.C.A."},
    {0x78, "Fabrication No"}, {0x79, "(Enhanced) identification"}, {0x7A, "Bus Address"}, {0x7E, "Any VIF"},
    {0x7F, "Manufacturer specific"},
};

// These are codes of the first VIFE after 0xFD, not of the VIF, so the same number means something
// else than in the primary table: 0x78 there is a fabrication number, while 0x08 here is an access
// number.
const Named EXTENSION_FD_NAMED[] = {
    {0x08, "Access Number (transmission count)"}, {0x09, "Medium (as in fixed header)"},
    {0x0A, "Manufacturer (as in fixed header)"}, {0x0B, "Parameter set identification"}, {0x0C, "Model / Version"},
    {0x0D, "Hardware version"}, {0x0E, "Firmware version"}, {0x0F, "Software version"},
    {0x10, "Customer location"}, {0x11, "Customer"}, {0x12, "Access Code User"}, {0x13, "Access Code Operator"},
    {0x14, "Access Code System Operator"}, {0x15, "Access Code Developer"}, {0x16, "Password"},
    {0x17, "Error flags (binary)"}, {0x18, "Error mask"}, {0x1A, "Digital output (binary)"},
    {0x1B, "Digital input (binary)"}, {0x1C, "Baudrate (Baud)"}, {0x1D, "Response delay time (bit times)"},
    {0x1E, "Retry"}, {0x1F, "Remote control (device specific)"}, {0x20, "First storage # for cyclic storage"},
    {0x21, "Last storage # for cyclic storage"}, {0x22, "Size of storage block"},
    {0x28, "Storage interval (months)"}, {0x29, "Storage interval (years)"}, {0x30, "Start (date/time) of tariff"},
    {0x38, "Period of tariff (months)"}, {0x39, "Period of tariff (years)"}, {0x3A, "Dimensionless"},
    {0x60, "Reset counter"}, {0x61, "Cumulation counter"}, {0x62, "Control signal"}, {0x63, "Day of week"},
    {0x64, "Week number"}, {0x65, "Time point of day change"}, {0x66, "State of parameter activation"},
    {0x67, "Special supplier information"}, {0x70, "Date and time of battery change"},
};

// The array bounds are template parameters, so tables of different sizes can be passed without a
// count and the loops cannot run past their ends.
template <std::size_t N, std::size_t M>
std::string unitFrom(const Quantity (&quantities)[N], const Named (&named)[M], unsigned char field)
{
    // The top bit only says that a VIFE follows, so 0x93 finds the same entry as 0x13.
    const int code = field & 0x7F;
    for (const Named& entry : named)
        if (entry.code == code)
            return entry.name;
    for (const Quantity& entry : quantities)
    {
        // The first match wins, so entries with overlapping masks would depend on their order in
        // the table.
        if ((code & entry.mask) != entry.value)
            continue;
        // Durations use the two low bits as an index, not as an exponent: VIF 0x22 matches "On
        // time" with index 2 and gives "On time (hours)". The single tariff codes 0x31 to 0x33
        // work the same way and give minutes, hours and days.
        if (!entry.unit)
        {
            static const char* const shortTimes[4] = {"seconds", "minutes", "hours", "days"};
            static const char* const longTimes[4] = {"hours", "days", "months", "years"};
            return std::string(entry.name) + " (" + (entry.longTimes ? longTimes : shortTimes)[code & 0x03] + ")";
        }
        // The complement keeps the bits that the mask leaves free. VIF 0x13 has the free value 3,
        // and 3 - 6 = -3 gives "Volume (1e-3 m^3)"; VIF 0x03 comes to 0, where the factor is left
        // out: "Energy (Wh)".
        const int exponent = (code & ~entry.mask & 0x7F) + entry.offset;
        return std::string(entry.name) + " (" + (exponent == 0 ? "" : "1e" + std::to_string(exponent) + " ")
            + entry.unit + ")";
    }
    return "Reserved";
}

// Stands in for an empty table, since an array needs at least one element. 0xFF cannot match
// because unitFrom() compares seven-bit codes.
const Named NO_NAMES[] = {{0xFF, ""}};

int copyText(const std::string& text, char* out, std::size_t size)
{
    // A missing buffer or size 0 is refused first; with size 0 the subtraction below would wrap
    // around to a huge limit.
    if (!out || size == 0)
        return -1;
    // One character is kept for the terminating zero. A longer text is cut without an error, and
    // the return value is the length written: "Energy (Wh)" into 7 characters gives "Energy" and
    // 6.
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = 0;
    return static_cast<int>(length);
}

// With mostSignificantFirst the octets are taken from the end, but the two digits of an octet keep
// their order: 34 12 becomes "1234", otherwise "3412". No octets give an empty string.
std::string hexOf(const unsigned char* data, std::size_t length, bool mostSignificantFirst)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned char octet = data[mostSignificantFirst ? length - 1 - i : i];
        text += digits[octet >> 4];
        text += digits[octet & 0x0F];
    }
    return text;
}

// BCD digits, least significant octet first: a leading F nibble is a minus sign; other nibbles above 9 (error
// displays of a meter) give the digits in hexadecimal.
std::string bcdText(const unsigned char* data, std::size_t length, bool negative)
{
    // The octets F0 12 in descending order show the sign: data 12 F0 reads "F012", loses the F and
    // its leading zero and becomes "-12".
    std::string digits = hexOf(data, length, true);
    if (!digits.empty() && digits[0] == 'F')
    {
        negative = true;
        digits.erase(0, 1);
    }
    // When a digit is not decimal, the hexadecimal text is made again from the whole field, so
    // that an F removed above is shown too.
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return hexOf(data, length, true);
    // Leading zeros are dropped, but a field of zeros, or an empty one, still gives "0", and a
    // zero carries no minus sign.
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return negative && digits != "0" ? "-" + digits : digits;
}

std::string integerText(const unsigned char* data, std::size_t length)
{
    if (length == 0)
        return "";
    // More than 8 octets do not fit the 64-bit value. LVAR can announce up to 15 for a binary
    // number, which is then shown in hexadecimal.
    if (length > 8)
        return hexOf(data, length, true);
    unsigned long long value = 0;
    // Goes from the last octet to the first, since the least significant one comes first on the
    // line. The decrement inside the condition ends the unsigned count at 0 without wrapping.
    for (std::size_t i = length; i-- > 0;)
        value = (value << 8) | data[i];
    // Fills the octets above the field with ones when its top bit is set: FE FF gives 0xFFFE and,
    // extended, -2. Eight octets need no filling, and a shift by 64 bits would be undefined.
    if (length < 8 && (data[length - 1] & 0x80))
        value |= ~0ULL << (8 * length);   // sign extension
    return std::to_string(static_cast<long long>(value));
}

int fullYear(int year)
{
    // Two-digit years turn over after 80: 80 is 2080 and 81 is 1981.
    return year <= 80 ? 2000 + year : 1900 + year;
}

// Type G: day in bits 0-4, month in bits 8-11, year in bits 5-7 (low) and 12-15 (high).
std::string dateG(const unsigned char* d)
{
    char text[16];
    // The low three bits of the year come from the first octet and the upper four from the second.
    // Example: 6F 26 gives 16 + 3 = 19, month 6 and day 15, hence "2019-06-15". The fields are not
    // checked for a real calendar date.
    const int year = ((d[1] & 0xF0) >> 1) | ((d[0] & 0xE0) >> 5);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fullYear(year), d[1] & 0x0F, d[0] & 0x1F);
    return text;
}

// Type F: minute bits 0-5, hour bits 8-12, then a type G date in the upper two octets. Bit 7 is the
// meter's own mark that the time is invalid (its clock not set, or failed): the fields then hold no time,
// and a date made of them would pass for a real one.
const char* const INVALID_TIME = "invalid";

std::string dateTimeF(const unsigned char* d)
{
    if (d[0] & 0x80)
        return INVALID_TIME;
    char text[24];
    // The same date layout as in dateG(), two octets further on: 1E 0C 6F 26 gives
    // "2019-06-15T12:30:00". The format carries no seconds, so they are written as 00.
    const int year = ((d[3] & 0xF0) >> 1) | ((d[2] & 0xE0) >> 5);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", fullYear(year), d[3] & 0x0F, d[2] & 0x1F,
                  d[1] & 0x1F, d[0] & 0x3F);
    return text;
}

std::string realText(const unsigned char* data)
{
    // Built from single octets, least significant first, so the result does not depend on the byte
    // order of the host. Each octet is widened before the shift, since 24 places could otherwise
    // run into the sign bit of an int.
    std::uint32_t bits = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8
        | static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    float value;
    // Copies the bit pattern instead of converting the number; reading it through a float pointer
    // would break the aliasing rules. 00 00 80 3F is 0x3F800000 and gives "1".
    std::memcpy(&value, &bits, sizeof value);
    char text[32];
    // Writes the shortest text that reads back as the same float, independent of the locale. It
    // adds no terminating zero, which is why the string is built up to result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string valueText(const mbus_data_record* record)
{
    const unsigned char* data = record->data;
    const std::size_t length = record->data_len;
    const int vif = record->vif & 0x7F;
    // The low four bits of the DIF fix the coding of the data; the VIF matters only where a date
    // shares its field length with an integer.
    switch (record->dif & 0x0F)
    {
    case 0x00:
    case 0x08:
        // No data and selection for readout: the record carries no octets, so the value is empty
        // rather than 0.
        return "";
    case 0x02:
        return vif == 0x6C ? dateG(data) : integerText(data, length);
    case 0x04:
        return vif == 0x6D ? dateTimeF(data) : integerText(data, length);
    case 0x01:
    case 0x03:
    case 0x07:
        return integerText(data, length);
    case 0x06:
        // A date and time in six octets is not taken apart but shown in hexadecimal, as an integer
        // made of it would look like a measured value.
        return vif == 0x6D ? hexOf(data, length, true) : integerText(data, length);
    case 0x05:
        return realText(data);
    case 0x0D:
        // The tests run upwards, each relying on the ones before it. Reserved values in between
        // need no branch, as the parser has already refused them.
        if (record->lvar <= 0xBF)
        {
            // The text comes last character first.
            std::string text;
            for (std::size_t i = length; i-- > 0;)
                text += printable(data[i]);
            return text;
        }
        if (record->lvar <= 0xC9)
            return bcdText(data, length, false);
        if (record->lvar <= 0xD9)
            return bcdText(data, length, true);
        if (record->lvar <= 0xEF)
            return integerText(data, length);
        return hexOf(data, length, true);
    default:
        // The BCD codings 0x09 to 0x0C and 0x0E end here; a sign can then come only from a leading
        // F digit.
        return bcdText(data, length, false);
    }
}

} // namespace

int mbus_frame_data_parse(mbus_frame* frame, mbus_frame_data* data)
{
    if (!data)
        return -1;
    // Overwrites the result without freeing anything, so records from an earlier parse into the
    // same structure must be freed first. After success the caller owns the list; after a failure
    // the structure is all zero and holds nothing to free.
    std::memset(data, 0, sizeof *data);
    if (!frame || frame->type != MBUS_FRAME_TYPE_LONG || frame->data_size > MBUS_FRAME_DATA_LENGTH)
        return -1;
    switch (frame->control_information)
    {
    case MBUS_CONTROL_INFO_RESP_ERROR:
        data->type = MBUS_DATA_TYPE_ERROR;
        // An error answer without data is accepted and reported as error 0.
        data->error = frame->data_size > 0 ? frame->data[0] : 0;
        return 0;
    case MBUS_CONTROL_INFO_RESP_VARIABLE:
    {
        // Checked before the fixed offsets below are read; a frame holding the header and no
        // records is valid.
        if (frame->data_size < sizeof(mbus_data_variable_header))
            return -1;
        mbus_data_variable& variable = data->data_var;
        const unsigned char* d = frame->data;
        std::memcpy(variable.header.id_bcd, d, 4);
        std::memcpy(variable.header.manufacturer, d + 4, 2);
        variable.header.version = d[6];
        variable.header.medium = d[7];
        variable.header.access_no = d[8];
        variable.header.status = d[9];
        std::memcpy(variable.header.signature, d + 10, 2);
        // The records start at octet 12, behind the header, and positions stay relative to the
        // start of the frame data, as does the size.
        if (!parseRecords(d, frame->data_size, 12, &variable))
        {
            // Gives back the records built before the failure, including the unfinished last one.
            // The zeroing that follows removes the pointer to them, so a caller that frees anyway
            // passes null.
            mbus_data_record_free(variable.record);
            std::memset(data, 0, sizeof *data);
            return -1;
        }
        data->type = MBUS_DATA_TYPE_VARIABLE;
        return 0;
    }
    default:
        return -1;
    }
}

void mbus_data_record_free(mbus_data_record* record)
{
    while (record)
    {
        // Read before the delete, as the record may not be touched afterwards. A null list is
        // allowed and does nothing.
        mbus_data_record* next = record->next;
        delete record;
        record = next;
    }
}

char* mbus_decode_manufacturer(unsigned char byte1, unsigned char byte2, char* text)
{
    // Three letters of five bits each, A being 1, with the least significant octet first. The
    // octets 43 04 form 0x0443, that is 1, 2 and 3, and give "ABC". The buffer must hold 4
    // characters.
    const unsigned code = byte1 | (byte2 << 8);
    text[0] = static_cast<char>(((code >> 10) & 0x1F) + 64);
    text[1] = static_cast<char>(((code >> 5) & 0x1F) + 64);
    text[2] = static_cast<char>((code & 0x1F) + 64);
    text[3] = 0;
    return text;
}

const char* mbus_data_variable_medium_lookup(unsigned char medium)
{
    static const char* const first[] = {
        "Other", "Oil", "Electricity", "Gas", "Heat: Outlet", "Steam", "Warm water (30-90 deg C)", "Water",
        "Heat Cost Allocator", "Compressed Air", "Cooling load meter: Outlet", "Cooling load meter: Inlet",
        "Heat: Inlet", "Heat / Cooling load meter", "Bus / System", "Unknown Medium", "Reserved", "Reserved",
        "Reserved", "Reserved", "Calorific value", "Hot water (>= 90 deg C)", "Cold water",
        "Dual register (hot/cold) water meter", "Pressure", "A/D Converter", "Smoke detector", "Room sensor",
        "Gas detector"};
    // The position in the table is the code, so the "Reserved" entries have to stay to keep the
    // later names in place: cold water is 0x16. Codes beyond the table are sparse and go to the
    // switch.
    if (medium < sizeof first / sizeof first[0])
        return first[medium];
    switch (medium)
    {
    case 0x20: return "Breaker (electricity)";
    case 0x21: return "Valve (gas or water)";
    case 0x25: return "Customer unit (display device)";
    case 0x28: return "Waste water";
    case 0x29: return "Garbage";
    case 0x2A: return "Carbon dioxide";
    case 0x31: return "Communication controller";
    case 0x32: return "Unidirectional repeater";
    case 0x33: return "Bidirectional repeater";
    case 0x36: return "Radio converter (system side)";
    case 0x37: return "Radio converter (meter side)";
    default: return "Reserved";
    }
}

long long mbus_data_bcd_decode(const unsigned char* bcd, std::size_t len)
{
    long long value = 0;
    // Starts at the most significant octet, the last one: 78 56 34 12 gives 12345678. Up to 9
    // octets, or 18 digits, fit the result.
    for (std::size_t i = len; i-- > 0;)
        value = value * 100 + ((bcd[i] >> 4) & 0x0F) * 10 + (bcd[i] & 0x0F);
    return value;
}

char* mbus_data_variable_secondary_address(const mbus_data_variable_header* header, char* text)
{
    // 8 digits of identification number, 4 of manufacturer and 2 each of version and medium make
    // 16 characters; with the terminating zero the buffer needs 17.
    const std::string address = hexOf(header->id_bcd, 4, true) + hexOf(header->manufacturer, 2, true)
        + hexOf(&header->version, 1, true) + hexOf(&header->medium, 1, true);
    std::memcpy(text, address.c_str(), address.size() + 1);
    return text;
}

const char* mbus_data_record_function(const mbus_data_record* record)
{
    static const char* const functions[4] = {"Instantaneous value", "Maximum value", "Minimum value",
                                             "Value during error state"};
    // Bits 4 and 5 of the DIF; masked to two bits, the index cannot leave the table. DIF 0x14 is a
    // maximum value.
    return functions[(record->dif >> 4) & 0x03];
}

long mbus_data_record_storage_number(const mbus_data_record* record)
{
    long number = (record->dif >> 6) & 0x01;
    // The DIF gives bit 0 and each DIFE four more bits above those before: DIF 0xC4 with DIFEs
    // 0x82 0x01 is 1 + 4 + 32 = 37. Later DIFEs than the eighth are ignored, which bounds the
    // shift at 29.
    for (std::size_t i = 0; i < record->ndife && i < 8; ++i)
        number |= static_cast<long>(record->dife[i] & 0x0F) << (1 + 4 * i);
    return number;
}

long mbus_data_record_tariff(const mbus_data_record* record)
{
    long tariff = 0;
    // Two bits from each DIFE, the first one lowest: 0x90 0x20 gives 1 + 8 = 9. Without DIFEs the
    // tariff is 0.
    for (std::size_t i = 0; i < record->ndife; ++i)
        tariff |= static_cast<long>((record->dife[i] >> 4) & 0x03) << (2 * i);
    return tariff;
}

int mbus_data_record_device(const mbus_data_record* record)
{
    int device = 0;
    // One bit from each DIFE, bit 6, the first one lowest: 0xC0 0x40 gives 1 + 2 = 3.
    for (std::size_t i = 0; i < record->ndife; ++i)
        device |= ((record->dife[i] >> 6) & 0x01) << i;
    return device;
}

int mbus_data_record_unit(const mbus_data_record* record, char* text, std::size_t size)
{
    std::string unit;
    // Compares the whole octet, since 0xFD and 0xFB lead to an extension table only with their top
    // bit set. The code proper is then the first VIFE; further VIFEs do not enter the text.
    switch (record->vif)
    {
    case 0xFD:
    case 0xFB:
        // The parser stores at least one VIFE behind these codes, so this covers records filled in
        // by other means.
        if (record->nvife == 0)
            unit = "Reserved";
        else if (record->vif == 0xFD)
            unit = unitFrom(EXTENSION_FD, EXTENSION_FD_NAMED, record->vife[0]);
        else
            unit = unitFrom(EXTENSION_FB, NO_NAMES, record->vife[0]);
        break;
    case 0x7C:
    case 0xFC:
        unit = record->custom_vif;
        break;
    default:
        unit = unitFrom(PRIMARY, PRIMARY_NAMED, record->vif);
        break;
    }
    return copyText(unit, text, size);
}

int mbus_data_record_value(const mbus_data_record* record, char* text, std::size_t size)
{
    // Same contract as for the unit: the length written, with a long text cut, or -1 without a
    // buffer. A record without data gives an empty text and 0.
    return copyText(valueText(record), text, size);
}
