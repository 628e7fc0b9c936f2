//
// TkServiceLoRaWANDevice.h
//
// A row of device.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANDevice_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANDevice_INCLUDED

#include "Entities/TkServiceLoRaWANRow.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class TkServiceLoRaWANDevice: public TkServiceLoRaWANRow<TkServiceLoRaWANDevice>
	/// A row of the LoRaWAN network server's table device: one end device. The columns from fcnt_up
	/// on are kept up to date by the network server itself; an insert or update writes only the first
	/// 27 (see setUpdateInsertColumnCount).
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DEVICE;
	static const int _COL_ID_PROFILE;
	static const int _COL_DEV_ADDRESS;
	static const int _COL_DEV_EUI;
	static const int _COL_NAME;
	static const int _COL_FCNT_DOWN;
	static const int _COL_CLASS;
	static const int _COL_TYPE;
	static const int _COL_DECODER;
	static const int _COL_APPKEY;
	static const int _COL_APPSKEY;
	static const int _COL_NWKSKEY;
	static const int _COL_MARGIN_DB;
	static const int _COL_ADR_METHOD;
	static const int _COL_ADR_METHOD_FORCE;
	static const int _COL_DR_MAX;
	static const int _COL_DR_MIN;
	static const int _COL_DR_REQ;
	static const int _COL_TX_POWER_IDX_MAX;
	static const int _COL_TX_POWER_IDX_MIN;
	static const int _COL_TX_POWER_IDX_REQ;
	static const int _COL_NB_TRANS_REQ;
	static const int _COL_ENABLE_CHANNELS;
	static const int _COL_RX1_OFFSET;
	static const int _COL_RX2_DATA_RATE;
	static const int _COL_RX2_FREQ;
	static const int _COL_RX_WINDOW;
	static const int _COL_FCNT_UP;
	static const int _COL_FCNT_UP_LAST_TIMESTAMP;
	static const int _COL_FCNT_DOWN_LAST_TIMESTAMP;
	static const int _COL_FCNT_UP_AT_LAST_ADR;
	static const int _COL_DL_BATTERY;
	static const int _COL_DL_SNR;
	static const int _COL_DL_PKT_LOSS;
	static const int _COL_DL_PKT_LOSS_TIMESTAMP;
	static const int _COL_UL_DR;
	static const int _COL_UL_SNR;
	static const int _COL_UL_RSSI;
	static const int _COL_UL_PKT_LOSS;
	static const int _COL_DEV_NONCE;
	static const int _COL_APP_NONCE;
	static const int _COL_GWS;

	explicit TkServiceLoRaWANDevice(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkServiceLoRaWANDevice() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const unsigned int UPDATE_INSERT_COLUMN_COUNT;
		/// The columns that the web service may write: id_device to rx_window (27).

	int resetNonceFields;
		/// Not a column: a PUT body's request to reset the device's join nonces (any value but 0) after the
		/// update.

	void setUpdateInsertColumnCount();
		/// Cuts the row to its first UPDATE_INSERT_COLUMN_COUNT columns, dropping the values of the
		/// columns that the network server keeps up to date, so that no write can touch them.

	int getIdDevice() const;
		/// The key column; throws Poco::InvalidAccessException ("Can not convert empty value.") when empty.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkServiceLoRaWANDevice)

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANDevice_INCLUDED
