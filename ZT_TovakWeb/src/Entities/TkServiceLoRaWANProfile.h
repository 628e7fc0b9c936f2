//
// TkServiceLoRaWANProfile.h
//
// A row of profile.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANProfile_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANProfile_INCLUDED

#include "Entities/TkServiceLoRaWANRow.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class TkServiceLoRaWANProfile: public TkServiceLoRaWANRow<TkServiceLoRaWANProfile>
	/// A row of the LoRaWAN network server's table profile: the settings shared by the devices of one
	/// kind.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_PROFILE;
	static const int _COL_ID_PARENT;
	static const int _COL_NAME;
	static const int _COL_CLASS;
	static const int _COL_TYPE;
	static const int _COL_DECODER;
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
	static const int _COL_MAC_VERSION;

	explicit TkServiceLoRaWANProfile(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkServiceLoRaWANProfile() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdProfile() const;
		/// The key column; throws Poco::InvalidAccessException ("Can not convert empty value.") when empty.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkServiceLoRaWANProfile)

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANProfile_INCLUDED
