//
// TkServiceLoRaWANDevice.cpp
//

#include "ZT_TovakWeb/Entities/TkServiceLoRaWANDevice.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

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
const int TkServiceLoRaWANDevice::_COL_ID_DEVICE = 0;
const int TkServiceLoRaWANDevice::_COL_ID_PROFILE = 1;
const int TkServiceLoRaWANDevice::_COL_DEV_ADDRESS = 2;
const int TkServiceLoRaWANDevice::_COL_DEV_EUI = 3;
const int TkServiceLoRaWANDevice::_COL_NAME = 4;
const int TkServiceLoRaWANDevice::_COL_FCNT_DOWN = 5;
const int TkServiceLoRaWANDevice::_COL_CLASS = 6;
const int TkServiceLoRaWANDevice::_COL_TYPE = 7;
const int TkServiceLoRaWANDevice::_COL_DECODER = 8;
const int TkServiceLoRaWANDevice::_COL_APPKEY = 9;
const int TkServiceLoRaWANDevice::_COL_APPSKEY = 10;
const int TkServiceLoRaWANDevice::_COL_NWKSKEY = 11;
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

TkServiceLoRaWANDevice::TkServiceLoRaWANDevice(bool isNew):
	Tk(isNew)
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

const unsigned int TkServiceLoRaWANDevice::UPDATE_INSERT_COLUMN_COUNT = 27;

void TkServiceLoRaWANDevice::setUpdateInsertColumnCount()
{
	setColumnCnt(UPDATE_INSERT_COLUMN_COUNT);
}

} } } // namespace ZT::TovakWeb::Entity
