//
// TkServiceLoRaWANGateway.cpp
//

#include "ZT_TovakWeb/Entities/TkServiceLoRaWANGateway.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkServiceLoRaWANGateway::_colNames{
	&Names::ID_GATEWAY,
	&Names::MAC_ADDRESS,
	&Names::NAME,
	&Names::ANTENNA_GAIN,
	&Names::LOC_X,
	&Names::LOC_Y,
	&Names::ALTITUDE};
const int TkServiceLoRaWANGateway::_COL_ID_GATEWAY = 0;
const int TkServiceLoRaWANGateway::_COL_MAC_ADDRESS = 1;
const int TkServiceLoRaWANGateway::_COL_NAME = 2;
const int TkServiceLoRaWANGateway::_COL_ANTENNA_GAIN = 3;
const int TkServiceLoRaWANGateway::_COL_LOC_X = 4;
const int TkServiceLoRaWANGateway::_COL_LOC_Y = 5;
const int TkServiceLoRaWANGateway::_COL_ALTITUDE = 6;

TkServiceLoRaWANGateway::TkServiceLoRaWANGateway(bool isNew):
	Tk(isNew)
{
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

} } } // namespace ZT::TovakWeb::Entity
