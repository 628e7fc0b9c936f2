//
// DvMBusDiscover.h
//
// The REST form of a row of dv_mbus_discover: a device that an M-Bus scan found.
//

#ifndef ZT_TovakWeb_Entity_DvMBusDiscover_INCLUDED
#define ZT_TovakWeb_Entity_DvMBusDiscover_INCLUDED

#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvMBusDiscover: public RowClass<DvMBusDiscover, ZT::Peripherals::Entity::DvMBusDiscover>
	/// A scan result as the REST service shows and takes it: node type "4242-PERIPHERIAL-MBUS-DISCOVER", named by its
	/// key. The scanner writes these rows in parts: a NULL column is shown as a Null element, never a failure; the
	/// scan data itself is never shown (an empty value marked truncated).
{
public:
	DvMBusDiscover();
		/// An empty row, not marked new, with a temporary key.

	~DvMBusDiscover() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvMBusDiscover_INCLUDED
