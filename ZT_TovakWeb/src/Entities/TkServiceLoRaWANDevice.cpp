//
// TkServiceLoRaWANDevice.cpp
//

#include "Entities/TkServiceLoRaWANDevice.h"

#include "Entities/TkServiceLoRaWANRules.h"
#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"


namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps a LoRaWAN device row to its columns and properties, and separates what clients configure
// from what is only reported. The column order matters beyond the indexes: the first 27 columns
// form the part used for updates and inserts, and the counters, link measurements and nonces come
// after them. descriptor() joins the device's own properties with two groups supplied by
// LoRaWANRules. A request to reset the nonces isn't a column at all: its hook stores it in the
// member resetNonceFields, for other code to act on.
const std::vector<const std::string*> TkServiceLoRaWANDevice::_colNames{
	&Names::ID_DEVICE,
	&Names::ID_PROFILE,
	&Names::DEV_ADDRESS,
	&Names::DEV_EUI,
	&Names::NAME,
	&Names::FCNT_DOWN,
	&Names::CLASS,
	&Names::TYPE,
	&Names::DECODER,
	&Names::APPKEY,
	&Names::APPSKEY,
	&Names::NWKSKEY,
	&Names::MARGIN_DB,
	&Names::ADR_METHOD,
	&Names::ADR_METHOD_FORCE,
	&Names::DR_MAX,
	&Names::DR_MIN,
	&Names::DR_REQ,
	&Names::TX_POWER_IDX_MAX,
	&Names::TX_POWER_IDX_MIN,
	&Names::TX_POWER_IDX_REQ,
	&Names::NB_TRANS_REQ,
	&Names::ENABLE_CHANNELS,
	&Names::RX1_OFFSET,
	&Names::RX2_DATA_RATE,
	&Names::RX2_FREQ,
	&Names::RX_WINDOW,
	&Names::FCNT_UP,
	&Names::FCNT_UP_LAST_TIMESTAMP,
	&Names::FCNT_DOWN_LAST_TIMESTAMP,
	&Names::FCNT_UP_AT_LAST_ADR,
	&Names::DL_BATTERY,
	&Names::DL_SNR,
	&Names::DL_PKT_LOSS,
	&Names::DL_PKT_LOSS_TIMESTAMP,
	&Names::UL_DR,
	&Names::UL_SNR,
	&Names::UL_RSSI,
	&Names::UL_PKT_LOSS,
	&Names::DEV_NONCE,
	&Names::APP_NONCE,
	&Names::GWS};
// Indexes into _colNames. Besides matching that list, the order must keep the columns 0 to 26
// together at the front, because setUpdateInsertColumnCount() cuts the row off by count and not by
// name.
const int TkServiceLoRaWANDevice::_COL_ID_DEVICE = 0;
const int TkServiceLoRaWANDevice::_COL_ID_PROFILE = 1;
const int TkServiceLoRaWANDevice::_COL_DEV_ADDRESS = 2;
const int TkServiceLoRaWANDevice::_COL_DEV_EUI = 3;
const int TkServiceLoRaWANDevice::_COL_NAME = 4;
// Lies within the first 27 columns, so the downlink counter can be written, unlike the uplink
// counter at position 27.
const int TkServiceLoRaWANDevice::_COL_FCNT_DOWN = 5;
const int TkServiceLoRaWANDevice::_COL_CLASS = 6;
const int TkServiceLoRaWANDevice::_COL_TYPE = 7;
const int TkServiceLoRaWANDevice::_COL_DECODER = 8;
const int TkServiceLoRaWANDevice::_COL_APPKEY = 9;
const int TkServiceLoRaWANDevice::_COL_APPSKEY = 10;
const int TkServiceLoRaWANDevice::_COL_NWKSKEY = 11;
// Positions 12 to 26 aren't named in descriptor(); the two LoRaWANRules templates there are given
// this class for the remaining properties.
const int TkServiceLoRaWANDevice::_COL_MARGIN_DB = 12;
const int TkServiceLoRaWANDevice::_COL_ADR_METHOD = 13;
const int TkServiceLoRaWANDevice::_COL_ADR_METHOD_FORCE = 14;
const int TkServiceLoRaWANDevice::_COL_DR_MAX = 15;
const int TkServiceLoRaWANDevice::_COL_DR_MIN = 16;
const int TkServiceLoRaWANDevice::_COL_DR_REQ = 17;
const int TkServiceLoRaWANDevice::_COL_TX_POWER_IDX_MAX = 18;
const int TkServiceLoRaWANDevice::_COL_TX_POWER_IDX_MIN = 19;
const int TkServiceLoRaWANDevice::_COL_TX_POWER_IDX_REQ = 20;
const int TkServiceLoRaWANDevice::_COL_NB_TRANS_REQ = 21;
const int TkServiceLoRaWANDevice::_COL_ENABLE_CHANNELS = 22;
const int TkServiceLoRaWANDevice::_COL_RX1_OFFSET = 23;
const int TkServiceLoRaWANDevice::_COL_RX2_DATA_RATE = 24;
const int TkServiceLoRaWANDevice::_COL_RX2_FREQ = 25;
const int TkServiceLoRaWANDevice::_COL_RX_WINDOW = 26;
// The first position beyond UPDATE_INSERT_COLUMN_COUNT. A column that clients may write has to be
// placed before this one, and the count raised with it.
const int TkServiceLoRaWANDevice::_COL_FCNT_UP = 27;
const int TkServiceLoRaWANDevice::_COL_FCNT_UP_LAST_TIMESTAMP = 28;
const int TkServiceLoRaWANDevice::_COL_FCNT_DOWN_LAST_TIMESTAMP = 29;
const int TkServiceLoRaWANDevice::_COL_FCNT_UP_AT_LAST_ADR = 30;
const int TkServiceLoRaWANDevice::_COL_DL_BATTERY = 31;
const int TkServiceLoRaWANDevice::_COL_DL_SNR = 32;
const int TkServiceLoRaWANDevice::_COL_DL_PKT_LOSS = 33;
const int TkServiceLoRaWANDevice::_COL_DL_PKT_LOSS_TIMESTAMP = 34;
const int TkServiceLoRaWANDevice::_COL_UL_DR = 35;
const int TkServiceLoRaWANDevice::_COL_UL_SNR = 36;
const int TkServiceLoRaWANDevice::_COL_UL_RSSI = 37;
const int TkServiceLoRaWANDevice::_COL_UL_PKT_LOSS = 38;
const int TkServiceLoRaWANDevice::_COL_DEV_NONCE = 39;
const int TkServiceLoRaWANDevice::_COL_APP_NONCE = 40;
const int TkServiceLoRaWANDevice::_COL_GWS = 41;

// A row starts with no reset requested, and with its full width of 42 columns until
// setUpdateInsertColumnCount() narrows it.
TkServiceLoRaWANDevice::TkServiceLoRaWANDevice(bool isNew):
	TkServiceLoRaWANRow(isNew),
	resetNonceFields(0)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkServiceLoRaWANDevice::~TkServiceLoRaWANDevice() = default;

const std::string& TkServiceLoRaWANDevice::getTableName() const
{
	return Names::DEVICE;
}

const std::vector<const std::string*>& TkServiceLoRaWANDevice::getColNames() const
{
	return _colNames;
}

// Covers positions 0 to 26, from the device id to the receive window. The other 15 of the 42
// columns are those that descriptor() marks READ_NOT, so values reported for a device stay out of
// a client's write. The number must be adjusted by hand when a column is added to the front part.
const unsigned int TkServiceLoRaWANDevice::UPDATE_INSERT_COLUMN_COUNT = 27;

// Narrows this row object from 42 to 27 columns. Call it before the row is used for an update or
// insert; a row meant to carry the reported columns as well should be a separate one, since the
// smaller count stays in place.
void TkServiceLoRaWANDevice::setUpdateInsertColumnCount()
{
	setColumnCnt(UPDATE_INSERT_COLUMN_COUNT);
}

namespace
{
	/// "reset-nonce-fields" is a request, not a state: it always reads "0".
	void markupResetRequest(const PropertyDescriptor& property, const ZT::Utility::Data::Entity&,
		ZT::BACnet::WS::MarkupFactory& factory, bool top)
	{
		// The member resetNonceFields isn't looked at, so a request just stored isn't echoed back.
		RowWrapper::markupValue(property, factory, top, "0");
	}

	/// A body's empty value leaves the request as it was; a single-property write needs a number.
	void storeResetRequest(const PropertyDescriptor&, ZT::Utility::Data::Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		// The hook's arguments don't tell a body from a single-property write, so the surrounding
		// BodyScope is asked. An empty value in a body returns here and leaves the member at its
		// earlier value, 0 for a fresh row; outside a body the empty text goes on to integerOf.
		if (text.empty() && LoRaWANRules::BodyScope::inBody())
			return;
		// The cast is unchecked and needs the row to be a TkServiceLoRaWANDevice. That holds while
		// the hook is used in this class's table alone; in another class's table it would be
		// undefined behaviour. The limits passed to integerOf are those of int, so the narrowing
		// afterwards loses nothing.
		static_cast<TkServiceLoRaWANDevice&>(row).resetNonceFields = static_cast<int>(RowWrapper::integerOf(text,
			std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
	}

	// Has a store function although its property is READ_NOT: there is no column to read into, and
	// the hook puts the value in a member instead.
	const PropertyHook RESET_NONCE_FIELDS{markupResetRequest, storeResetRequest};
}

// Needs a row whose key column is filled, since it reads through requiredColumn.
int TkServiceLoRaWANDevice::getIdDevice() const
{
	return requiredColumn<int>(*this, _COL_ID_DEVICE);
}

// spliced() is given five groups: the device's own settings, the ADR properties, the uplink count
// at the last ADR, the receive window and the reported values. The order of properties is
// independent of the column order, as each entry names its column: the uplink counter, column 27,
// comes before the downlink counter, column 5. The profile is marked required. The device address
// is handled as a 64-bit number but limited to 4294967295, the 32 bits of a LoRaWAN address. The
// three keys can be written but are hidden when the row is shown.
const RowDescriptor& TkServiceLoRaWANDevice::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DEVICE},
		.displayNameColumn = _COL_ID_DEVICE, .type = C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_DEVICE, .properties = LoRaWANRules::spliced({
			{
				{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DEVICE, .shown = P::SHOWN_INT,
					.read = P::READ_KEY, .uses = P::USE_BODIES},
				{.name = C::PROPERTY_PROFILE_IDENTIFIER, .baseType = M::BASE_INTEGER, .column = _COL_ID_PROFILE, .shown = P::SHOWN_INT,
					.read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .required = true},
				{.name = C::PROPERTY_DEV_ADDRESS, .baseType = M::BASE_UNSIGNED, .column = _COL_DEV_ADDRESS, .shown = P::SHOWN_UNSIGNED_64,
					.read = P::READ_UNSIGNED_64_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0, .maximum = 4294967295.0, .emptyIsNull = true},
				{.name = C::PROPERTY_DEV_EUI, .baseType = M::BASE_STRING, .column = _COL_DEV_EUI, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::EUI, .emptyIsNull = true},
				{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::LINE_TEXT},
				{.name = C::PROPERTY_FCNT_UP, .baseType = M::BASE_UNSIGNED, .column = _COL_FCNT_UP, .shown = P::SHOWN_INT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_FCNT_UP_LAST_TIMESTAMP, .baseType = M::BASE_STRING, .column = _COL_FCNT_UP_LAST_TIMESTAMP, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_FCNT_DOWN, .baseType = M::BASE_UNSIGNED, .column = _COL_FCNT_DOWN, .shown = P::SHOWN_UNSIGNED,
					.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
				{.name = C::PROPERTY_FCNT_DOWN_LAST_TIMESTAMP, .baseType = M::BASE_STRING, .column = _COL_FCNT_DOWN_LAST_TIMESTAMP, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_CLASS, .baseType = M::BASE_STRING, .column = _COL_CLASS, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::DEVICE_CLASS, .emptyIsNull = true},
				{.name = C::PROPERTY_TYPE, .baseType = M::BASE_STRING, .column = _COL_TYPE, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .emptyIsNull = true},
				{.name = C::PROPERTY_DECODER, .baseType = M::BASE_STRING, .column = _COL_DECODER, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::DECODER, .emptyIsNull = true},
				{.name = C::PROPERTY_APPKEY, .baseType = M::BASE_STRING, .column = _COL_APPKEY, .shown = P::SHOWN_HIDDEN,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::WRITE_ONLY_KEY},
				{.name = C::PROPERTY_APPSKEY, .baseType = M::BASE_STRING, .column = _COL_APPSKEY, .shown = P::SHOWN_HIDDEN,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::WRITE_ONLY_KEY},
				{.name = C::PROPERTY_NWKSKEY, .baseType = M::BASE_STRING, .column = _COL_NWKSKEY, .shown = P::SHOWN_HIDDEN,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::WRITE_ONLY_KEY},
			},
			LoRaWANRules::adrProperties<TkServiceLoRaWANDevice>(),
			{
				{.name = C::PROPERTY_FCNT_UP_AT_LAST_ADR, .baseType = M::BASE_UNSIGNED, .column = _COL_FCNT_UP_AT_LAST_ADR, .shown = P::SHOWN_UNSIGNED,
					.read = P::READ_NOT, .uses = 0},
			},
			LoRaWANRules::receiveWindowProperties<TkServiceLoRaWANDevice>(),
			{
				{.name = C::PROPERTY_DL_BATTERY, .baseType = M::BASE_UNSIGNED, .column = _COL_DL_BATTERY, .shown = P::SHOWN_UNSIGNED,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_DL_SNR, .baseType = M::BASE_REAL, .column = _COL_DL_SNR, .shown = P::SHOWN_REAL,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_DL_PKT_LOSS, .baseType = M::BASE_UNSIGNED, .column = _COL_DL_PKT_LOSS, .shown = P::SHOWN_UNSIGNED,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_DL_PKT_LOSS_TIMESTAMP, .baseType = M::BASE_STRING, .column = _COL_DL_PKT_LOSS_TIMESTAMP, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_UL_DR, .baseType = M::BASE_STRING, .column = _COL_UL_DR, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_UL_SNR, .baseType = M::BASE_REAL, .column = _COL_UL_SNR, .shown = P::SHOWN_REAL,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_UL_RSSI, .baseType = M::BASE_INTEGER, .column = _COL_UL_RSSI, .shown = P::SHOWN_INT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_UL_PKT_LOSS, .baseType = M::BASE_REAL, .column = _COL_UL_PKT_LOSS, .shown = P::SHOWN_REAL,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_DEV_NONCE, .baseType = M::BASE_STRING, .column = _COL_DEV_NONCE, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_APP_NONCE, .baseType = M::BASE_UNSIGNED, .column = _COL_APP_NONCE, .shown = P::SHOWN_INT,
					.read = P::READ_NOT, .uses = 0},
				{.name = C::PROPERTY_RESET_NONCE_FIELDS, .baseType = M::BASE_UNSIGNED, .column = -1, .shown = P::SHOWN_DERIVED,
					.read = P::READ_NOT, .uses = P::USE_ALL, .hook = &RESET_NONCE_FIELDS},
				{.name = C::PROPERTY_GWS, .baseType = M::BASE_STRING, .column = _COL_GWS, .shown = P::SHOWN_TEXT,
					.read = P::READ_NOT, .uses = 0},
			},
		}), .policy = &LoRaWANRules::FAMILY};
	// The splicing happens once, on the first call; later calls return the same table, so the
	// reference stays valid.
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
