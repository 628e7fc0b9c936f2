//
// BnGw.h
//
// The REST form of a row of bn_gw.
//

#ifndef ZT_TovakWeb_Entity_BnGw_INCLUDED
#define ZT_TovakWeb_Entity_BnGw_INCLUDED

#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnGw: public RowClass<BnGw, ZT::BACnet::Entity::BnGw>
	/// A BACnet gateway as the REST service shows and takes it: node type "4242-BACNET-GATEWAY", named
	/// by its key, shown with its name. A body may carry the devices behind it under "devices".
{
public:
	BnGw();
		/// An empty row, not marked new, with a temporary key.

	~BnGw() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnGw_INCLUDED
