//
// TkServiceLoRaWANRules.h
//
// What the row classes of the LoRaWAN network server's tables share: their family policy, the ADR rule of
// the requested values, the write-only device keys and the property rows a device and a profile share.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

#include <initializer_list>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {
namespace LoRaWANRules {

extern const FamilyPolicy FAMILY;
	/// A null JSON body is refused; a NULL column is shown as a Null element, so that a row the network
	/// server left partly empty still renders and never fails its list.

extern const PropertyHook ADR_METHOD;
	/// "adr-method": an unsigned value, NULL for the empty text; a body remembers the low 8 bits of a
	/// non-empty value for the requested values that follow it.

extern const PropertyHook ADR_REQUESTED;
	/// "dr-req", "tx-power-idx-req", "nb-trans-req": a four-bit field of LinkADRReq (0 to 15), NULL for the empty text. A body
	/// stores them only after an "adr-method" whose low 8 bits are 3 (ADR method 3 is the one that takes
	/// requested values); a single-property write stores them always.

extern const PropertyHook WRITE_ONLY_KEY;
	/// A device key: never shown, and the empty text (what a row read back carries) keeps the stored key;
	/// any other is 32 hexadecimal digits (16 bytes), as the network server reads it.

extern const PropertyHook EUI;
	/// An EUI-64: 16 hexadecimal digits (the empty text is NULL before the hook is asked).

extern const PropertyHook MAC;
	/// A gateway's MAC, by which devices name it: 16 hexadecimal digits, never empty.

extern const PropertyHook DEVICE_CLASS;
	/// A LoRaWAN device class: A, B or C, or the empty text (NULL where the column takes it).

extern const PropertyHook LINE_TEXT;
	/// A name on one line: no control characters (C0, DEL, C1) and no Unicode line or paragraph separator.

extern const PropertyHook DECODER;
	/// The file name of a payload decoder in the network server's decoders' directory: no path (no "/" or
	/// "\\"), not "." or "..", no control characters; or the empty text.

extern const PropertyHook CHANNELS;
	/// The channels a device may use: channel numbers (0 to 95) and rising ranges of them ("0-7"), separated by ",".

extern const PropertyHook MAC_VERSION;

extern const PropertyHook OCTETS;
	/// Octets in pairs of hexadecimal digits (none: NULL), as a settable's prepend and append.
	/// The LoRaWAN version a profile's devices speak: 1.0, 1.0.1 to 1.0.4 or 1.1, or the empty text.

const double FIRST_APPLICATION_PORT = 1;
const double LAST_APPLICATION_PORT = 223;
	///< FPort 0 carries MAC commands and 224 to 255 are reserved: an application's frames use 1 to 223.
const double LONGEST_PAYLOAD = 242;
	///< The longest application payload LoRaWAN carries, in octets.
const double LAST_INDEX_OF_4_BITS = 15;
	///< Data rates and transmit power indexes travel in four bits of LinkADRReq.
const double LARGEST_STORED_UNSIGNED = 2147483647;
	///< The network server reads the ADR method (its low 8 bits the method, the bits above its flags) as a
	///< signed 32-bit integer: a larger number would be read back negative.
const double LAST_RX_WINDOW = 2;
	///< The receive windows a downlink may use: 0 both, 1 the first, 2 the second.
const double LARGEST_ANTENNA_GAIN_DBI = 100;
const double LOWEST_ALTITUDE_M = -1000;
const double HIGHEST_ALTITUDE_M = 10000;

class BodyScope
	/// Lives for one body parse: the requested values are held to the ADR rule while it does.
{
public:
	BodyScope();
	~BodyScope();
	BodyScope(const BodyScope&) = delete;
	BodyScope& operator = (const BodyScope&) = delete;

	static bool inBody();
		/// A body is being parsed on this thread (not a single-property write).
};

const double RX2_FREQUENCY_MIN_MHZ = 137.0;
const double RX2_FREQUENCY_MAX_MHZ = 1020.0;
	/// The RX2 frequency in MHz: the band a LoRa radio tunes (137 to 1020 MHz), which holds every
	/// regional plan's sub-GHz channels.

std::vector<PropertyDescriptor> spliced(std::initializer_list<std::vector<PropertyDescriptor>> parts);
	/// The parts joined in their order: a table's own rows around the lists it shares.

template <class Row>
std::vector<PropertyDescriptor> adrProperties()
	/// The ADR settings that a device and a profile both carry, in markup order: the link margin, the ADR
	/// method, the limits and requested values of data rate, transmit power and repetitions, and the
	/// enabled channels.
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	return {
		{.name = C::PROPERTY_MARGIN_DB, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_MARGIN_DB, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .emptyIsNull = true},
		{.name = C::PROPERTY_ADR_METHOD, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_ADR_METHOD, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &LoRaWANRules::ADR_METHOD,
			.kind = P::KIND_INTEGER, .minimum = 0, .maximum = LARGEST_STORED_UNSIGNED, .emptyIsNull = true},
		{.name = C::PROPERTY_ADR_METHOD_FORCE, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_ADR_METHOD_FORCE, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .emptyIsNull = true},
		{.name = C::PROPERTY_DR_MAX, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_DR_MAX, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_DR_MIN, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_DR_MIN, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_DR_REQ, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_DR_REQ, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &LoRaWANRules::ADR_REQUESTED,
			.kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_TX_POWER_IDX_MAX, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_TX_POWER_IDX_MAX, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_TX_POWER_IDX_MIN, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_TX_POWER_IDX_MIN, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_TX_POWER_IDX_REQ, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_TX_POWER_IDX_REQ, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &LoRaWANRules::ADR_REQUESTED,
			.kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_NB_TRANS_REQ, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_NB_TRANS_REQ, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &LoRaWANRules::ADR_REQUESTED,
			.kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_INDEX_OF_4_BITS, .emptyIsNull = true},
		{.name = C::PROPERTY_ENABLE_CHANNELS, .baseType = M::BASE_STRING, .column = Row::_COL_ENABLE_CHANNELS, .shown = P::SHOWN_TEXT,
			.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::CHANNELS, .emptyIsNull = true},
	};
}

template <class Row>
std::vector<PropertyDescriptor> receiveWindowProperties()
	/// The receive windows that a device and a profile both carry: the RX1 offset, the RX2 data rate and
	/// frequency, and the window.
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	return {
		{.name = C::PROPERTY_RX1_OFFSET, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_RX1_OFFSET, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .emptyIsNull = true},
		{.name = C::PROPERTY_RX2_DATA_RATE, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_RX2_DATA_RATE, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .emptyIsNull = true},
		{.name = C::PROPERTY_RX2_FREQ, .baseType = M::BASE_REAL, .column = Row::_COL_RX2_FREQ, .shown = P::SHOWN_REAL,
			.read = P::READ_REAL_LENIENT, .uses = P::USE_ALL, .kind = P::KIND_REAL, .minimum = RX2_FREQUENCY_MIN_MHZ,
			.maximum = RX2_FREQUENCY_MAX_MHZ, .emptyIsNull = true},
		{.name = C::PROPERTY_RX_WINDOW, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_RX_WINDOW, .shown = P::SHOWN_UNSIGNED,
			.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = LAST_RX_WINDOW, .emptyIsNull = true},
	};
}

} } } } // namespace ZT::TovakWeb::Entity::LoRaWANRules

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED
