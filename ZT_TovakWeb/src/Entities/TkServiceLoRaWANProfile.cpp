//
// TkServiceLoRaWANProfile.cpp
//

#include "Entities/TkServiceLoRaWANProfile.h"

#include "Entities/TkServiceLoRaWANRules.h"
#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Describes one profile row to the shared row code, as columns and as web properties. The
// constructor takes the row's width from the name list, the _COL_ constants index that list, and
// descriptor() builds the property table that the inherited parse methods walk. The ADR and
// receive window properties come from templates shared with the device row, which find their
// columns through this class's _COL_ constants.
const std::vector<const std::string*> TkServiceLoRaWANProfile::_colNames{
	&Names::ID_PROFILE,
	&Names::ID_PARENT,
	&Names::NAME,
	&Names::CLASS,
	&Names::TYPE,
	&Names::DECODER,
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
	&Names::MAC_VERSION};
// Positions in _colNames, which must change together with it: ID_PROFILE is 0 and MAC_VERSION, the
// last of 22, is 21. The names from _COL_MARGIN_DB to _COL_RX_WINDOW are also used as
// Row::_COL_... by the shared property templates, so renaming one here breaks their compilation;
// the numbers may differ from the device's.
const int TkServiceLoRaWANProfile::_COL_ID_PROFILE = 0;
const int TkServiceLoRaWANProfile::_COL_ID_PARENT = 1;
const int TkServiceLoRaWANProfile::_COL_NAME = 2;
const int TkServiceLoRaWANProfile::_COL_CLASS = 3;
const int TkServiceLoRaWANProfile::_COL_TYPE = 4;
const int TkServiceLoRaWANProfile::_COL_DECODER = 5;
const int TkServiceLoRaWANProfile::_COL_MARGIN_DB = 6;
const int TkServiceLoRaWANProfile::_COL_ADR_METHOD = 7;
const int TkServiceLoRaWANProfile::_COL_ADR_METHOD_FORCE = 8;
const int TkServiceLoRaWANProfile::_COL_DR_MAX = 9;
const int TkServiceLoRaWANProfile::_COL_DR_MIN = 10;
const int TkServiceLoRaWANProfile::_COL_DR_REQ = 11;
const int TkServiceLoRaWANProfile::_COL_TX_POWER_IDX_MAX = 12;
const int TkServiceLoRaWANProfile::_COL_TX_POWER_IDX_MIN = 13;
const int TkServiceLoRaWANProfile::_COL_TX_POWER_IDX_REQ = 14;
const int TkServiceLoRaWANProfile::_COL_NB_TRANS_REQ = 15;
const int TkServiceLoRaWANProfile::_COL_ENABLE_CHANNELS = 16;
const int TkServiceLoRaWANProfile::_COL_RX1_OFFSET = 17;
const int TkServiceLoRaWANProfile::_COL_RX2_DATA_RATE = 18;
const int TkServiceLoRaWANProfile::_COL_RX2_FREQ = 19;
const int TkServiceLoRaWANProfile::_COL_RX_WINDOW = 20;
const int TkServiceLoRaWANProfile::_COL_MAC_VERSION = 21;

TkServiceLoRaWANProfile::TkServiceLoRaWANProfile(bool isNew):
	TkServiceLoRaWANRow(isNew)
{
	// Gives the row 22 columns, one for each name, so that the highest index, 21, is valid.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkServiceLoRaWANProfile::~TkServiceLoRaWANProfile() = default;

const std::string& TkServiceLoRaWANProfile::getTableName() const
{
	return Names::PROFILE;
}

const std::vector<const std::string*>& TkServiceLoRaWANProfile::getColNames() const
{
	return _colNames;
}

int TkServiceLoRaWANProfile::getIdProfile() const
{
	return requiredColumn<int>(*this, _COL_ID_PROFILE);
}

// Joins four parts in markup order: 6 properties of its own, 11 for ADR, 4 for the receive windows
// and the MAC version, which makes 22, one for each column. The joined list is a static local, so
// the copying in spliced() happens on the first call only.
const RowDescriptor& TkServiceLoRaWANProfile::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// name, class, decoder and mac-version have no emptyIsNull, so their hooks see the empty text
	// and store it as it is. A JSON null differs: the class hook throws on it, while the other
	// three store NULL.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_PROFILE},
		.displayNameColumn = _COL_ID_PROFILE, .type = C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_PROFILE,
		.properties = LoRaWANRules::spliced({
			{
				{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PROFILE, .shown = P::SHOWN_INT,
					.read = P::READ_KEY, .uses = P::USE_BODIES},
				{.name = C::PROPERTY_PARENT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PARENT, .shown = P::SHOWN_INT,
					.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL},
				{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::LINE_TEXT},
				{.name = C::PROPERTY_CLASS, .baseType = M::BASE_STRING, .column = _COL_CLASS, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::DEVICE_CLASS},
				{.name = C::PROPERTY_TYPE, .baseType = M::BASE_STRING, .column = _COL_TYPE, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL},
				{.name = C::PROPERTY_DECODER, .baseType = M::BASE_STRING, .column = _COL_DECODER, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::DECODER},
			},
			LoRaWANRules::adrProperties<TkServiceLoRaWANProfile>(),
			LoRaWANRules::receiveWindowProperties<TkServiceLoRaWANProfile>(),
			{
				{.name = C::PROPERTY_MAC_VERSION, .baseType = M::BASE_STRING, .column = _COL_MAC_VERSION, .shown = P::SHOWN_TEXT,
					.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::MAC_VERSION},
			},
		}), .policy = &LoRaWANRules::FAMILY};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
