//
// MBusXml.h
//
// What the M-Bus bus reads from the XML text of a meter's telegrams.
//

#ifndef ZT_Peripherals_Bus_MBus_MBusXml_INCLUDED
#define ZT_Peripherals_Bus_MBus_MBusXml_INCLUDED

#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/OctetBuffer.h"

#include <string>
#include <utility>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

class MBusXml
	/// Reads the XML text of a telegram chain ("MBusData" with one "SlaveInformation" and the
	/// "DataRecord" elements of all telegrams) and encodes record values for ports. Malformed text
	/// throws the XML parser's exception.
{
public:
	static void recordValues(const std::string& xml, std::vector<std::string>& values);
		/// The text of the "Value" child of every data record, in document order ("0" for an empty
		/// one): the records are "MBusData/DataRecord" and every following sibling with a "Value".

	static std::vector<std::pair<std::string, std::string>> slaveInformation(const std::string& xml,
		const std::vector<std::string>& names);
		/// The text of each child of "MBusData/SlaveInformation" that is named, in the order of
		/// names, leaving out those that are missing.

	static void encodeRecord(const std::string& text, DataPortValue::ValueType type, ZT::Utility::OctetBuffer& out);
		/// The record's value as the octets of a value of the type, most significant first, in
		/// the type's natural length, unscaled. A real type (VT_REAL, VT_DOUBLE) takes a number
		/// as its text ("," becomes "."), to be read in text-register mode; the other numeric types
		/// take only a text that is a number as a whole; any other text (a date, a manufacturer
		/// code) becomes a character string.

	static bool isNumberText(const std::string& text);
		/// True when the whole text, without white space at either end, is one decimal number
		/// (a "," taken as the decimal point).
};

} } } } // namespace ZT::Peripherals::Bus::MBus

#endif // ZT_Peripherals_Bus_MBus_MBusXml_INCLUDED
