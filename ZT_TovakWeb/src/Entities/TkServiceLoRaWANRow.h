//
// TkServiceLoRaWANRow.h
//
// The members that the row classes of the LoRaWAN network server's tables share.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANRow_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANRow_INCLUDED

#include "ZT_TovakWeb/Entities/RowClass.h"
#include "ZT_TovakWeb/Entities/Tk.h"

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

template <class Row>
class TkServiceLoRaWANRow: public RowClass<Row, Tk, Row>
	/// Base of a row of the LoRaWAN network server's tables (Row, which names its property table with a
	/// static descriptor()): markup and propertyMapper as every row class has them; a body is read under
	/// the family's ADR rule.
{
public:
	using Keys = RowWrapper::Keys;

	static bool parseJSON(const std::string& body, Row& row, Keys& keys);
	static bool parseXML(const std::string& body, Row& row, Keys& keys);
	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, Row& row, Keys& keys);
	static bool parseXML(Poco::XML::NodeIterator& it, Row& row, Keys& keys);
		/// Read the row's columns from a request body; "object-identifier" adds the pair of the client's key
		/// and the row's key to keys. False (log 3042) when the body does not parse or a number does not convert.

protected:
	explicit TkServiceLoRaWANRow(bool isNew):
		RowClass<Row, Tk, Row>(isNew)
	{
	}
};

class TkServiceLoRaWANDevice;
class TkServiceLoRaWANProfile;
extern template class TkServiceLoRaWANRow<TkServiceLoRaWANDevice>;
extern template class TkServiceLoRaWANRow<TkServiceLoRaWANProfile>;

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANRow_INCLUDED
