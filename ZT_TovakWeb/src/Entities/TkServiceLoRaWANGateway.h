//
// TkServiceLoRaWANGateway.h
//
// A row of gateway.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANGateway_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANGateway_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/NodeIterator.h>
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

class TkServiceLoRaWANGateway: public RowClass<TkServiceLoRaWANGateway, Tk, TkServiceLoRaWANGateway>
	/// A row of the LoRaWAN network server's table gateway: one radio gateway.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_GATEWAY;
	static const int _COL_MAC_ADDRESS;
	static const int _COL_NAME;
	static const int _COL_ANTENNA_GAIN;
	static const int _COL_LOC_X;
	static const int _COL_LOC_Y;
	static const int _COL_ALTITUDE;

	explicit TkServiceLoRaWANGateway(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkServiceLoRaWANGateway() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdGateway() const;
		/// The key column; throws Poco::InvalidAccessException ("Can not convert empty value.") when empty.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkServiceLoRaWANGateway)

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANGateway_INCLUDED
