//
// MBusXml.cpp
//
// The XML text of a telegram chain, and the product names of the table in data/product-names.txt.
//

#include <mbus/mbus-protocol.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

// Renders a chain of telegrams as one XML document and finds product names in a text table.
// mbus_frame_xml parses each telegram in turn and appends to a single string: the slave's header
// from the first telegram, then the records of all of them. The helpers above it write the
// elements, and element escapes the text it is given. The table is one string of lines holding
// manufacturer letters, version, medium and name, and the first line that matches wins.
extern const char* const mbusProductNameTable;

namespace {

// ISO-8859-1 text as XML character data.
std::string escaped(const std::string& text)
{
    // One pass over the input keeps the ampersand of an inserted entity from being escaped again:
    // a<b becomes a&lt;b. Octets above 7F pass unchanged, in line with the encoding declared in
    // the XML header.
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Only the text is escaped, so name must already be a valid XML tag.
void element(std::string& xml, const char* name, const std::string& text)
{
    xml += "        <";
    xml += name;
    xml += ">";
    xml += escaped(text);
    xml += "</";
    xml += name;
    xml += ">\n";
}

// The mask keeps the result at two digits, which fill the buffer with its terminator. The product
// lookup compares these uppercase digits as text.
std::string hex2(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

void slaveInformation(std::string& xml, const mbus_data_variable_header& header)
{
    char id[17];
    char manufacturer[4];
    mbus_data_variable_secondary_address(&header, id);
    // Cuts the 16-digit secondary address down to the identification number: 876543215E920107
    // becomes 87654321.
    id[8] = 0;
    xml += "    <SlaveInformation>\n";
    element(xml, "Id", id);
    element(xml, "Manufacturer", mbus_decode_manufacturer(header.manufacturer[0], header.manufacturer[1], manufacturer));
    element(xml, "Version", std::to_string(header.version));
    element(xml, "ProductName", mbus_data_product_name(&header));
    element(xml, "Medium", mbus_data_variable_medium_lookup(header.medium));
    element(xml, "AccessNumber", std::to_string(header.access_no));
    element(xml, "Status", hex2(header.status));
    // The signature is stored low octet first, so 34 12 is written as 1234.
    element(xml, "Signature", hex2(header.signature[1]) + hex2(header.signature[0]));
    xml += "    </SlaveInformation>\n\n";
}

void dataRecord(std::string& xml, const mbus_data_record& record, std::size_t id)
{
    char text[MBUS_FRAME_DATA_LENGTH * 2 + 64];
    xml += "    <DataRecord id=\"" + std::to_string(id) + "\">\n";
    element(xml, "Function", mbus_data_record_function(&record));
    element(xml, "StorageNumber", std::to_string(mbus_data_record_storage_number(&record)));
    // Tariff and device number are carried in the DIFE octets, so a record without any has
    // neither.
    if (record.ndife > 0)
    {
        element(xml, "Tariff", std::to_string(mbus_data_record_tariff(&record)));
        element(xml, "Device", std::to_string(mbus_data_record_device(&record)));
    }
    // The buffer is used twice; element copies the unit into the XML before the value overwrites
    // it.
    mbus_data_record_unit(&record, text, sizeof text);
    element(xml, "Unit", text);
    mbus_data_record_value(&record, text, sizeof text);
    element(xml, "Value", text);
    xml += "    </DataRecord>\n\n";
}

} // namespace

char* mbus_frame_xml(mbus_frame* frame)
{
    if (!frame)
        return nullptr;
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<MBusData>\n\n";
    // Counts on across the whole chain, so record ids stay unique within the document.
    std::size_t id = 0;
    for (mbus_frame* telegram = frame; telegram; telegram = telegram->next)
    {
        mbus_frame_data data;
        // One telegram that cannot be parsed, or has no variable data, discards the whole
        // document: the caller gets null, not partial XML.
        if (mbus_frame_data_parse(telegram, &data) != 0 || data.type != MBUS_DATA_TYPE_VARIABLE)
        {
            mbus_data_record_free(data.data_var.record);
            return nullptr;
        }
        if (telegram == frame)
            slaveInformation(xml, data.data_var.header);
        for (const mbus_data_record* record = data.data_var.record; record; record = record->next)
            dataRecord(xml, *record, id++);
        // The records can go now because dataRecord has copied their text into the XML.
        mbus_data_record_free(data.data_var.record);
    }
    xml += "</MBusData>\n";
    // The caller owns this copy and releases it with free; it is null if memory runs out.
    return strdup(xml.c_str());
}

const char* mbus_data_product_name(const mbus_data_variable_header* header)
{
    char manufacturer[4];
    mbus_decode_manufacturer(header->manufacturer[0], header->manufacturer[1], manufacturer);
    const std::string version = hex2(header->version);
    const std::string medium = hex2(header->medium);
    // The table is small and read-only: a scan per telegram costs less than keeping a parsed copy in sync.
    const char* line = mbusProductNameTable;
    while (*line)
    {
        const char* end = std::strchr(line, '\n');
        const std::string entry(line, end ? static_cast<std::size_t>(end - line) : std::strlen(line));
        // After a last line without a newline this lands on the terminating zero and ends the
        // loop.
        line = end ? end + 1 : line + entry.size();
        if (entry.empty() || entry[0] == '#')
            continue;
        std::istringstream fields(entry);
        std::string letters, entryVersion, entryMedium;
        if (!(fields >> letters >> entryVersion >> entryMedium) || letters != manufacturer)
            continue;
        // An asterisk matches any value. As the scan stops at the first match, a specific line
        // must stand before a wildcard line that also covers it. Hex letters in the table must be
        // uppercase: 0a would not match 0A.
        if ((entryVersion != "*" && entryVersion != version) || (entryMedium != "*" && entryMedium != medium))
            continue;
        std::string name;
        // Takes the rest of the line, so a name may contain spaces.
        std::getline(fields >> std::ws, name);
        // The names live as long as the process: each distinct one is kept once.
        static thread_local std::string found;
        found = name;
        return found.c_str();
    }
    return "";
}
