// What the M-Bus fuzz targets check of every telegram and of the XML of a chain.
#pragma once

#include <mbus/mbus-protocol.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/Exception.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace MBusFuzzing {

// Aborting makes libFuzzer report the input and keep it. Unlike assert, this check stays active
// when NDEBUG is defined.
inline void check(bool promise, const char* what)
{
    if (promise)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Parses the telegram's data and produces every text of every record.
inline std::size_t checkTelegram(mbus_frame* frame)
{
    // Left uninitialized on purpose of the check below: the parser must set the record pointer
    // even when it refuses the telegram.
    mbus_frame_data data;
    if (mbus_frame_data_parse(frame, &data) != 0)
    {
        check(data.data_var.record == nullptr, "a refused telegram leaves no records");
        return 0;
    }
    std::size_t count = 0;
    // Two hexadecimal digits for each of 252 octets make 504, and 64 more leave room for the
    // terminator and longer texts.
    char text[MBUS_FRAME_DATA_LENGTH * 2 + 64];
    for (const mbus_data_record* record = data.data_var.record; record; record = record->next)
    {
        ++count;
        check(record->data_len <= MBUS_FRAME_DATA_LENGTH, "a record's data fits its room");
        const int unit = mbus_data_record_unit(record, text, sizeof text);
        // Comparing with strlen also catches a zero octet inside the text, not just a wrong
        // length.
        check(unit >= 0 && std::strlen(text) == static_cast<std::size_t>(unit), "a unit text is terminated");
        const int value = mbus_data_record_value(record, text, sizeof text);
        check(value >= 0 && std::strlen(text) == static_cast<std::size_t>(value), "a value text is terminated");
        // A room of 3 holds two characters and the terminator.
        check(mbus_data_record_value(record, text, 3) <= 2, "a value text stays within a small room");
        // The results are dropped; the calls let the sanitizers watch what these functions read.
        mbus_data_record_function(record);
        mbus_data_record_storage_number(record);
        mbus_data_record_tariff(record);
        mbus_data_record_device(record);
    }
    check(count == data.data_var.nrecords, "nrecords counts the record list");
    check(data.data_var.mfr_data_len <= MBUS_FRAME_DATA_LENGTH, "manufacturer data fits its room");
    // The caller owns the records, so each run must free them or be reported as a leak.
    mbus_data_record_free(data.data_var.record);
    return count;
}

// The XML of a chain is well-formed and holds one DataRecord with a Value per record of its telegrams.
inline void checkXml(mbus_frame* chain)
{
    char* xml = mbus_frame_xml(chain);
    std::size_t records = 0;
    bool parses = true;
    // Parses every telegram again to get a record count and a verdict independent of the XML
    // writer. An error report parses but is no variable data, so it counts as a failure here.
    for (mbus_frame* frame = chain; frame; frame = frame->next)
    {
        mbus_frame_data data;
        if (mbus_frame_data_parse(frame, &data) != 0 || data.type != MBUS_DATA_TYPE_VARIABLE)
            parses = false;
        records += data.data_var.nrecords;
        mbus_data_record_free(data.data_var.record);
    }
    // Fails both ways: XML for a bad chain, or none for a good one.
    check((xml != nullptr) == parses, "a chain has XML exactly when every telegram parses");
    if (!xml)
        return;
    try
    {
        Poco::XML::DOMParser parser;
        Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
        check(document->getNodeByPath("MBusData/SlaveInformation") != nullptr, "the XML has the slave information");
        Poco::AutoPtr<Poco::XML::NodeList> values = document->getElementsByTagName("Value");
        // Telegrams with 3 and 2 records must give 5 Value elements in the whole document.
        check(values->length() == records, "one Value per record");
    }
    catch (const Poco::Exception& e)
    {
        // Printed before the check, which aborts and would lose the XML.
        std::fprintf(stderr, "%s\n%s\n", e.displayText().c_str(), xml);
        check(false, "the XML of a chain is well-formed");
    }
    // The text comes from malloc, so it needs free and not delete.
    std::free(xml);
}

} // namespace MBusFuzzing
