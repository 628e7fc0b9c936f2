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

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class TkServiceLoRaWANGateway: public Tk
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

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML. A NULL column is written
		/// as a Null element.

	using Keys = std::vector<ZT::TovakWeb::BACnetWS::BaseHandlerHelper::ClientServerKeyRelation>;

	static bool parseJSON(const std::string& body, TkServiceLoRaWANGateway& row, Keys& keys);
	static bool parseXML(const std::string& body, TkServiceLoRaWANGateway& row, Keys& keys);
	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, TkServiceLoRaWANGateway& row, Keys& keys);
	static bool parseXML(Poco::XML::NodeIterator& it, TkServiceLoRaWANGateway& row, Keys& keys);
		/// Read the row's columns from a request body; "object-identifier" adds the pair of the client's key
		/// and the row's key to keys. False (log 3042) when the body does not parse or a number does not convert.

	static bool propertyMapper(TkServiceLoRaWANGateway& row, const std::string& property, std::string text);
		/// Sets one column from its text; false for the key, a name the row does not take or a number that
		/// does not convert.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkServiceLoRaWANGateway)

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANGateway_INCLUDED
