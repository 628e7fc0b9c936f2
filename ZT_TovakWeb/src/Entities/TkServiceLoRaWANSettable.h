//
// TkServiceLoRaWANSettable.h
//
// A row of settable.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANSettable_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANSettable_INCLUDED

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

class TkServiceLoRaWANSettable: public RowClass<TkServiceLoRaWANSettable, Tk, TkServiceLoRaWANSettable>
	/// A row of the LoRaWAN network server's table settable: a named downlink value of a profile.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_SETTABLE;
	static const int _COL_ID_PROFILE;
	static const int _COL_NAME;
	static const int _COL_PORT;
	static const int _COL_PREPEND;
	static const int _COL_APPEND;
	static const int _COL_DEFAULT_VALUE;
	static const int _COL_VALUE_LENGTH;

	explicit TkServiceLoRaWANSettable(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkServiceLoRaWANSettable() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdSettable() const;
		/// The key column; throws Poco::InvalidAccessException ("Can not convert empty value.") when empty.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkServiceLoRaWANSettable)

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANSettable_INCLUDED
