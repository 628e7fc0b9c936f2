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

	static int encodeRecord(const std::string& text, DataPortValue::ValueType type, float offset, float scale,
		ZT::Utility::OctetBuffer& out);
		/// The record's value as the octets of a value of the type, unscaled: a real type takes the
		/// number as an IEEE 754 number, least significant octet first (VT_REAL a single, VT_DOUBLE
		/// a double, "," read as "."), which the read decodes whole; the integer types
		/// (VT_UNSIGNED, VT_SIGNED) take its whole part, most significant octet first, in the type's
		/// natural length; the other types take the text as it reads in them. 0, or the reliability
		/// of a value that the port cannot hold once scaled by offset and scale, out then empty: a
		/// numeric port whose record is no number (a date, a manufacturer code) or not a number
		/// (NaN) gets unreliable other (7), one whose number lies above its type's range (for a
		/// real port a REAL's, infinity included) over-range (2), below it under-range (3). A
		/// string port takes the text.

	static bool isNumberText(const std::string& text);
		/// True when the whole text, without white space at either end, is one decimal number
		/// (a "," taken as the decimal point).
};

} } } } // namespace ZT::Peripherals::Bus::MBus

#endif // ZT_Peripherals_Bus_MBus_MBusXml_INCLUDED
