//
// TkServiceLoRaWANGateway.cpp
//

#include "Entities/TkServiceLoRaWANGateway.h"

#include "Entities/TkServiceLoRaWANRules.h"
#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Describes one gateway row to the shared row code: its table, its column names and the web
// properties that show and fill it. The constructor sizes the row from the name list, and the
// _COL_ constants index that list. descriptor() then ties each column to a property with its read
// mode, its limits and, for the texts, a hook that checks and stores the value.
const std::vector<const std::string*> TkServiceLoRaWANGateway::_colNames{
	&Names::ID_GATEWAY,
	&Names::MAC_ADDRESS,
	&Names::NAME,
	&Names::ANTENNA_GAIN,
	&Names::LOC_X,
	&Names::LOC_Y,
	&Names::ALTITUDE};
// Each constant is the position of its name in _colNames: LOC_Y is the sixth entry, so its index
// is 5. Insert or move a column in both places together, or a property reads and writes its
// neighbour's value.
const int TkServiceLoRaWANGateway::_COL_ID_GATEWAY = 0;
const int TkServiceLoRaWANGateway::_COL_MAC_ADDRESS = 1;
const int TkServiceLoRaWANGateway::_COL_NAME = 2;
const int TkServiceLoRaWANGateway::_COL_ANTENNA_GAIN = 3;
const int TkServiceLoRaWANGateway::_COL_LOC_X = 4;
const int TkServiceLoRaWANGateway::_COL_LOC_Y = 5;
const int TkServiceLoRaWANGateway::_COL_ALTITUDE = 6;

TkServiceLoRaWANGateway::TkServiceLoRaWANGateway(bool isNew):
	RowClass(isNew)
{
	// Taken from the list, so that a name added there widens the row without a change here.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkServiceLoRaWANGateway::~TkServiceLoRaWANGateway() = default;

const std::string& TkServiceLoRaWANGateway::getTableName() const
{
	return Names::GATEWAY;
}

const std::vector<const std::string*>& TkServiceLoRaWANGateway::getColNames() const
{
	return _colNames;
}

int TkServiceLoRaWANGateway::getIdGateway() const
{
	return requiredColumn<int>(*this, _COL_ID_GATEWAY);
}

const RowDescriptor& TkServiceLoRaWANGateway::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built once, on the first call, and shared by every later caller. mac-address has no
	// emptyIsNull: an empty text reaches the MAC hook, which wants 16 hexadecimal digits and
	// throws. An empty name, gain or coordinate becomes NULL instead. The key alone is limited to
	// USE_BODIES.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_GATEWAY},
		.displayNameColumn = _COL_ID_GATEWAY, .type = C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_GATEWAY,
		.properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_GATEWAY, .shown = P::SHOWN_INT,
				.read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_MAC_ADDRESS, .baseType = M::BASE_STRING, .column = _COL_MAC_ADDRESS, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::MAC},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::LINE_TEXT, .emptyIsNull = true},
			{.name = C::PROPERTY_ANTENNA_GAIN, .baseType = M::BASE_UNSIGNED, .column = _COL_ANTENNA_GAIN, .shown = P::SHOWN_UNSIGNED,
				.read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0,
				.maximum = LoRaWANRules::LARGEST_ANTENNA_GAIN_DBI, .emptyIsNull = true},
			// The gateway's place: latitude and longitude in degrees, altitude in metres.
			{.name = C::PROPERTY_LOC_X, .baseType = M::BASE_REAL, .column = _COL_LOC_X, .shown = P::SHOWN_REAL,
				.read = P::READ_REAL_LENIENT, .uses = P::USE_ALL, .kind = P::KIND_REAL, .minimum = -90, .maximum = 90,
				.emptyIsNull = true},
			{.name = C::PROPERTY_LOC_Y, .baseType = M::BASE_REAL, .column = _COL_LOC_Y, .shown = P::SHOWN_REAL,
				.read = P::READ_REAL_LENIENT, .uses = P::USE_ALL, .kind = P::KIND_REAL, .minimum = -180, .maximum = 180,
				.emptyIsNull = true},
			{.name = C::PROPERTY_ALTITUDE, .baseType = M::BASE_REAL, .column = _COL_ALTITUDE, .shown = P::SHOWN_REAL,
				.read = P::READ_REAL_LENIENT, .uses = P::USE_ALL, .kind = P::KIND_REAL, .minimum = LoRaWANRules::LOWEST_ALTITUDE_M,
				.maximum = LoRaWANRules::HIGHEST_ALTITUDE_M, .emptyIsNull = true},
		}, .policy = &LoRaWANRules::FAMILY, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
